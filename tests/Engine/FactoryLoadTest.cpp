// Building objects from archive entries, good and bad.

#include "FactoryFixture.h"

using namespace TestSupport;

namespace
{
    // Meant for sizes below the entry's own length; a larger one would pad with zeros instead of
    // cutting.
    std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t size)
    {
        bytes.resize(size);
        return bytes;
    }
}

TEST_F(FactoryFixture, ArchiveEntriesTable)
{
    Builder::RecordWriter badHead;
    badHead.Float(1); // right.x fine, right.y stored with size 8
    // A stored value is its size followed by its bytes. This field is complete in itself, eight
    // announced and eight present, but the reader wants a float of four.
    badHead.U32(8);
    badHead.U32(0);
    badHead.U32(0);

    Builder::RecordWriter sizeEight; // the test record's float stored with size 8
    sizeEight.U32(8);
    sizeEight.U32(0);
    sizeEight.U32(0);

    // `line` is what the level lists and `entry` the name in the archive, null for no entry at
    // all. `registered` counts the components the object ends up with, so "Twin" has two in its
    // entry but 1 here.
    struct Case { const char* line; const char* entry; std::vector<uint8_t> bytes; bool built; int registered; };
    // The CutRecord size is built from parts: 120 for the head, 4 and 13 for the length and
    // letters of "TestComponent", 8 for the float with its size, then 6 of the int's 8. The cut
    // therefore falls inside a value, after one field was read properly. CutHead stops halfway
    // through the head.
    const std::vector<Case> cases = {
        {"HeadOnly", "HeadOnly", Entry(At(1, 2, 3)), true, 0},
        {"Unknown", "Unknown", Entry(At(0, 0, 0), {{"NoSuchCreator", {}}}), false, 0},
        {"SizeEight", "SizeEight", Entry(At(0, 0, 0), {{"Particle", {}}, {"TestComponent", sizeEight.Bytes()}}), false, 0},
        {"Empty", "Empty", {}, false, 0},
        {"CutRecord", "CutRecord", Truncated(Entry(At(0, 0, 0), {{"TestComponent", TestRecord(1, 2, "label", true)}}), 120 + 4 + 13 + 8 + 6), false, 0},
        {"CutHead", "CutHead", Truncated(Entry(At(0, 0, 0)), 60), false, 0},
        {"BadHead", "BadHead", badHead.Bytes(), false, 0},
        {"crate", "Crate", Entry(At(4, 5, 6), {{"Particle", {}}}), true, 1},
        {"Good", "Good", Entry(At(7, 8, 9), {{"TestComponent", TestRecord(2.5f, -3, "hello", true)}, {"Body", {}}}), true, 2},
        {"Twin", "Twin", Entry(At(0, 0, 0), {{"Body", {}}, {"Body", {}}}), true, 1},
        {"NotInArchive", nullptr, {}, false, 0},
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
    for (const Case& c : cases)
        if (c.entry)
            entries.emplace_back(c.entry, c.bytes);
    WriteArchive(entries);
    std::string level;
    for (const Case& c : cases)
        level += std::string(c.line) + "\n";
    level += "Good\n"; // listed twice
    WriteLevel("Table.level", level);

    RecordingAsserts asserts;
    ASSERT_TRUE(Load("Table.level"));
    // One refresh for each level line, whether its object was built or not: 11 cases and the
    // repeated "Good" make 12.
    EXPECT_EQ(refreshes, int(cases.size()) + 1);
    EXPECT_EQ(states, std::vector<int32_t>{2});

    size_t registered = 0;
    for (const Case& c : cases)
    {
        Engine::Object* object = Find(c.line);
        EXPECT_EQ(object != nullptr, c.built) << c.line;
        if (!object)
            continue;
        // The name is taken from the level line, not from the archive, which the "crate" row
        // shows.
        EXPECT_STREQ(object->m_name.GetText(), c.line);
        EXPECT_FALSE(object->m_inactive) << c.line;
        EXPECT_EQ(int(object->m_components.size()), c.registered) << c.line;
        registered += size_t(c.registered);
    }
    // HeadOnly, crate, Good and Twin. An object without components is still filed, while one bad
    // component is enough to drop the whole object.
    EXPECT_EQ(factory->GetObjects().size(), 4u);
    EXPECT_EQ(system.m_registered.size(), registered);
    // Together with the line before, this rules out a repeat that a later removal could have
    // hidden: the sum is 0 + 1 + 2 + 1 = 4 calls and 4 held.
    EXPECT_EQ(system.m_adds, int(registered)) << "each component registered once";

    // Transform, record and creator of the good object.
    Engine::Object* good = Find("Good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->m_position.x, 7.0f);
    EXPECT_EQ(good->m_position.z, 9.0f);
    EXPECT_EQ(good->m_right.x, 1.0f);
    EXPECT_EQ(good->m_up.y, 1.0f);
    EXPECT_EQ(good->m_scale.y, 1.0f);
    auto* record = good->GetComponentAs<RecordComponent>(Engine::Hash("Test::Component"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_value, 2.5f);
    EXPECT_EQ(record->m_count, -3);
    EXPECT_EQ(record->m_label, "hello");
    EXPECT_TRUE(record->m_flag);
    // The component remembers the creator that made it as well as its family, and the two hashes
    // differ.
    EXPECT_EQ(record->GetCreator(), Engine::Hash("TestComponent"));
    EXPECT_EQ(record->GetFamily(), Engine::Hash("Test::Component"));
    EXPECT_EQ(Find("crate")->m_position.y, 5.0f);

    // Components of dropped objects were deleted, never initialised; the refused twin was deleted.
    EXPECT_EQ(Count("Delete:SizeEight:Particle"), 1);
    EXPECT_EQ(Count("Initialize:SizeEight:Particle"), 0);
    EXPECT_EQ(Count("Delete:Twin:Physics::Body"), 1);
    EXPECT_FALSE(system.m_filedDuringRegister) << "an object is filed only after its components registered";

    EXPECT_TRUE(asserts.Saw("Component Already exists in object"));
    EXPECT_TRUE(asserts.Saw("Object listed twice in the level: Good"));
    // No more than these two: broken or absent entries drop their object without an assertion.
    EXPECT_EQ(asserts.Reports().size(), 2u);
}

TEST_F(FactoryFixture, ComponentCallsFollowTheFamilyHashOrder)
{
    // The entry lists Body, Player, Particle, but the calls below run Particle, AI:Player,
    // Physics::Body. The order comes from the family hashes, so renaming a family can change it.
    WriteArchive({{"Hero", Entry(At(0, 0, 0), {{"Body", {}}, {"Player", {}}, {"Particle", {}}})}});
    WriteLevel("Hero.level", "Hero\n");
    ASSERT_TRUE(Load("Hero.level"));
    factory->QueueRemoval(Engine::Hash("Hero"));
    // QueueRemoval just notes the id; the Shutdown calls happen in this Update.
    factory->Update();
    Engine::FactoryCleanEvent restart("", 0);
    // The handler is called directly with an event on the stack, and the restart waits for the
    // next Update.
    factory->OnClean(&restart);
    factory->Update();
    // Each component is reset, initialised and registered before the next one is touched. There is
    // no "Delete" line, because a removed object is kept and brought back.
    const Log expected = {
        "Initialize:Hero:Particle", "Register:Hero", "Initialize:Hero:AI:Player", "Register:Hero",
        "Initialize:Hero:Physics::Body", "Register:Hero",
        "Shutdown:Hero:Particle", "Shutdown:Hero:AI:Player", "Shutdown:Hero:Physics::Body",
        "Reset:Hero:Particle", "Initialize:Hero:Particle", "Register:Hero",
        "Reset:Hero:AI:Player", "Initialize:Hero:AI:Player", "Register:Hero",
        "Reset:Hero:Physics::Body", "Initialize:Hero:Physics::Body", "Register:Hero"};
    EXPECT_EQ(log, expected);
}

TEST_F(FactoryFixture, CreatorsAndContainersKeepTheirFirstFiling)
{
    auto* second = new LoggingCreator(&system, "Body", "Particle", &log);
    factory->AddComponentCreator(second, nullptr);
    // Both creators carry the name "Body"; the one from SetUp, filed first, stays in place.
    EXPECT_NE(factory->GetCreator(Engine::Hash("Body")), second);
    EXPECT_EQ(second->GetContainer(), nullptr);

    RecordingAsserts asserts;
    // Put aside so that GetFactory can be watched without a factory, where it asserts and returns
    // null. It is put back for the last check.
    Engine::Factory* kept = Engine::g_factory;
    Engine::g_factory = nullptr;
    EXPECT_EQ(Engine::GetFactory(), nullptr);
    ASSERT_EQ(asserts.Reports().size(), 1u);
    EXPECT_EQ(asserts.Reports()[0].text, "0 && \"Factory engine is currently not available\"");
    EXPECT_EQ(asserts.Reports()[0].line, 347);
    Engine::g_factory = kept;
    EXPECT_EQ(Engine::GetFactory(), kept);
}
