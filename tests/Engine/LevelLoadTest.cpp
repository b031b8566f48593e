// Reading level files: lines, line ends, the loading-screen refresh and a missing file.

#include "FactoryFixture.h"

#include "Platform/System.h"

using namespace TestSupport;

TEST_F(FactoryFixture, LevelFileTable)
{
    // The third name differs from the second only by its leading space, so trimming names while
    // loading would make the lookup of " Crate" fail.
    WriteArchive({{"Floor", Entry(At(0, 0, 0))}, {"Crate", Entry(At(1, 0, 0))}, {" Crate", Entry(At(2, 0, 0))}});
    // Refreshes count lines, not objects: "Floor\n\n\r\n\nCrate\n" holds five lines but builds two
    // objects.
    struct Case { const char* what; std::string text; std::vector<std::string> built; int refreshes; } cases[] = {
        {"LF", "Floor\nCrate\n", {"Floor", "Crate"}, 2},
        {"CR LF", "Floor\r\nCrate\r\n", {"Floor", "Crate"}, 2},
        {"blank lines", "Floor\n\n\r\n\nCrate\n", {"Floor", "Crate"}, 5},
        {"no last line feed", "Floor\nCrate", {"Floor", "Crate"}, 2},
        {"a missing name", "Floor\nMissing\nCrate\n", {"Floor", "Crate"}, 3},
        {"spaces belong to the name", " Crate\n", {" Crate"}, 1},
        {"empty file", "", {}, 0},
        {"only empty lines", "\n\n\n", {}, 3},
    };
    for (const Case& c : cases)
    {
        factory->ClearAll();
        states.clear();
        refreshes = 0;
        WriteLevel("Case.level", c.text);
        EXPECT_TRUE(Load("Case.level")) << c.what;
        EXPECT_EQ(refreshes, c.refreshes) << c.what;
        EXPECT_EQ(states, std::vector<int32_t>{2}) << c.what;
        // The count catches extra objects, which the name lookups below would miss.
        EXPECT_EQ(factory->GetObjects().size(), c.built.size()) << c.what;
        for (const std::string& name : c.built)
            EXPECT_NE(Find(name), nullptr) << c.what << ": " << name;
    }
}

TEST_F(FactoryFixture, LinesPresentOncePerFrameTimeFromTheStartOfTheLoad)
{
    // A counter of 60,000 ticks a second (a frame is 1000), moved on 250 ticks by every line's
    // refresh. A frame's time counts from the start of the load, then from the end of the last
    // present.
    int64_t now = 9'000'000;
    Platform::SetCounterSource({[&] { return now; }, [] { return int64_t{60'000}; }});
    // Declared after now, so it is destroyed first, even when an ASSERT returns early: the counter
    // source must not outlive the variable it reads.
    struct Restore { ~Restore() { Platform::SetCounterSource({}); } } restore;
    Engine::SetLevelLineHook([&](bool present) {
        presents.push_back(present);
        now += 250;
    });
    WriteArchive({{"Floor", Entry(At(0, 0, 0))}});
    WriteLevel("Nine.level", "Floor\n\n\n\n\n\n\n\n\n");
    ASSERT_TRUE(Load("Nine.level"));
    // Lines one to four see 0, 250, 500 and 750 ticks; the fifth sees 1000 and presents. Counting
    // restarts after that present's own 250 ticks, so the ninth line sees 750; counted from the
    // present's start it would see 1000 and present too.
    EXPECT_EQ(presents, (std::vector<bool>{false, false, false, false, true, false, false, false, false}));

    // A load of its own counts from its own start; a line after a long stall presents.
    presents.clear();
    Engine::SetLevelLineHook([&](bool present) {
        presents.push_back(present);
        // The size already includes the current line, so the second line stalls and the third sees
        // 5010 ticks. The load before ended 1000 ticks after its last present, so a carried-over
        // count would make the first line present.
        now += presents.size() == 2 ? 5000 : 10;
    });
    ASSERT_TRUE(Load("Nine.level"));
    EXPECT_EQ(presents, (std::vector<bool>{false, false, true, false, false, false, false, false, false}));

    // A load shorter than a frame presents nothing.
    presents.clear();
    Engine::SetLevelLineHook([&](bool present) {
        presents.push_back(present);
        // Even the ninth line sees only 800 ticks.
        now += 100;
    });
    ASSERT_TRUE(Load("Nine.level"));
    EXPECT_EQ(presents, std::vector<bool>(9, false));
}

TEST_F(FactoryFixture, MissingLevelFileLeavesTheLoadPending)
{
    RecordingAsserts asserts;
    EXPECT_FALSE(Load("Nowhere.level"));
    // Must stop on a wrong count, since the lines below index the first report.
    ASSERT_EQ(asserts.Reports().size(), 1u);
    EXPECT_EQ(asserts.Reports()[0].text, "0 && level");
    EXPECT_EQ(asserts.Reports()[0].file, "LevelManager");
    EXPECT_EQ(asserts.Reports()[0].line, 148);
    EXPECT_TRUE(GetLevelInfo()->m_loadPending);
    EXPECT_EQ(GetLevelInfo()->m_levelFile, "");
    EXPECT_TRUE(states.empty());
}

TEST_F(FactoryFixture, SecondLoadDoesNothingUntilALoadIsPendingAgain)
{
    WriteArchive({{"Floor", Entry(At(0, 0, 0))}});
    WriteLevel("One.level", "Floor\n");
    ASSERT_TRUE(Load("One.level"));
    refreshes = 0;
    // Called directly with the info the first load left, so nothing is pending: it returns true
    // without reading a line or adding a state.
    EXPECT_TRUE(LoadLevel("One.level", GetLevelInfo()));
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(states, std::vector<int32_t>{2});
}

TEST_F(FactoryFixture, MissingArchiveAssertsAndBuildsNothing)
{
    RecordingAsserts asserts;
    WriteLevel("Lonely.level", "Floor\n");
    // A missing archive does not fail the load, unlike a missing level file: the one line is still
    // read and refreshed.
    EXPECT_TRUE(Load("Lonely.level"));
    EXPECT_TRUE(asserts.Saw("failed To open zipFile"));
    EXPECT_TRUE(factory->GetObjects().empty());
    EXPECT_EQ(refreshes, 1);
}
