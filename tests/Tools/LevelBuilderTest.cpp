/*
 * Checks the path from a level's JSON source to the bytes the game loads. ParseLevel turns JSON
 * into a level source, BuildObjectEntry writes each object through a RecordWriter with the help of
 * a record registry, and WriteLevels puts out the level file and the archive. Faults along the way
 * are thrown as BuildError, whose text the tests search for the place and the cause. Expected
 * sizes and offsets are counted by hand from the record format.
 */
#include "builder/BuildError.h"
#include "builder/LevelBuilder.h"
#include "builder/RecordWriter.h"
#include "records/Records.h"

#include "Engine/ZipReader.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using nlohmann::json;

namespace
{
    using Bytes = std::vector<uint8_t>;

    // Registers the full set of records and the test ones together, so a level can mix components
    // from both.
    Builder::RecordRegistry AllAndTest()
    {
        Builder::RecordRegistry records;
        Builder::RegisterAllRecords(records);
        Builder::RegisterTestRecords(records);
        return records;
    }

    // Runs the callback and returns the text of the BuildError it throws. Other exception types
    // pass through and fail the test. The fallback text contains none of the fragments searched
    // for, so a build that wrongly succeeds fails too.
    std::string ErrorOf(const std::function<void()>& build)
    {
        try
        {
            build();
        }
        catch (const Builder::BuildError& e)
        {
            return e.what();
        }
        return "(no error)";
    }
}

TEST(RecordWriter, WritesTheFormatsLittleEndian)
{
    Builder::RecordWriter w;
    w.String("ab");
    w.Float(1.0f);
    w.Int(-2);
    w.Bool(true);
    w.Block({9, 8, 7});
    // Each value is a four-byte size followed by its bytes, lowest byte first. 1.0f is 0x3F800000
    // and so ends in 0x80, 0x3F; -2 is 0xFFFFFFFE and so starts with 0xFE; a bool takes a single
    // byte.
    const Bytes expected = {2, 0, 0, 0, 'a', 'b',
                            4, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F,
                            4, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF,
                            1, 0, 0, 0, 1,
                            3, 0, 0, 0, 9, 8, 7};
    EXPECT_EQ(w.Bytes(), expected);
}

TEST(LevelBuilder, ObjectEntryIsTheHeadThenCreatorAndRecord)
{
    const json source = json::parse(R"({"objects": [
        {"name": "Box", "transform": {"position": [0, 2, 0]},
         "components": [{"creator": "InputComponent"},
                        {"creator": "TestComponent", "fields": {"value": 0.5, "count": 3, "label": "x", "flag": false}}]}]})");
    const Builder::LevelSource level = Builder::ParseLevel(source, "Box", "Box.json");
    const Bytes entry = Builder::BuildObjectEntry(level.objects[0], AllAndTest());

    // The head is 15 floats of 8 bytes each, size included, which makes 120. Then come the two
    // creator names, and the fields of TestComponent: float 8, int 8, one-letter string 5, bool 5.
    // The total is 181. InputComponent has no fields and adds nothing after its name.
    ASSERT_EQ(entry.size(), 120u + (4 + 14) + (4 + 13) + 8 + 8 + (4 + 1) + 5);
    // right (1, 0, 0), up (0, 1, 0), position (0, 2, 0), velocity 0, scale (1, 1, 1): size 4 then value.
    const float head[15] = {1, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 15; ++i)
    {
        const uint8_t* at = entry.data() + i * 8;
        EXPECT_EQ(at[0] | at[1] << 8 | at[2] << 16 | at[3] << 24, 4) << i;
        float value;
        // Copied because the float sits in a byte buffer and can't be read through a float
        // pointer.
        std::memcpy(&value, at + 4, 4);
        EXPECT_EQ(value, head[i]) << i;
    }
    // The first name's size fills bytes 120 to 123, so its 14 letters run from 124 up to 138. The
    // next size follows at once, which puts the second name at 142 to 155.
    EXPECT_EQ(std::string(entry.begin() + 124, entry.begin() + 138), "InputComponent");
    EXPECT_EQ(std::string(entry.begin() + 142, entry.begin() + 155), "TestComponent");
}

TEST(LevelBuilder, BadSourcesSayWhereAndWhat)
{
    const Builder::RecordRegistry records = AllAndTest();
    // Parses and builds in one step, since some faults show up while parsing, such as an unknown
    // key, and others only when a record is written, such as an unknown creator.
    auto build = [&](const char* text) {
        return ErrorOf([&] {
            const Builder::LevelSource level = Builder::ParseLevel(json::parse(text), "L", "L.json");
            for (const auto& object : level.objects)
                Builder::BuildObjectEntry(object, records);
        });
    };
    // Only a fragment of each message is compared: the part that names the place, the cause or
    // both. The rest of the wording can change freely.
    struct Case { const char* source; const char* fragment; } cases[] = {
        {R"({"objects": [{"name": "A", "colour": 1}]})", "unknown key \"colour\""},
        {R"({"objects": [{"transform": {}}]})", "missing field \"name\""},
        {R"({"objects": [{"name": ""}]})", "non-empty line"},
        {R"({"objects": [{"name": "A", "transform": {"up": [0, 1]}}]})", "A\".transform.up: expected three numbers"},
        {R"({"objects": [{"name": "A", "components": [{"creator": "Nope"}]}]})", "A/Nope: no record writer for the creator \"Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"creator": "InputComponent", "fields": {"x": 1}}]}]})", "A/InputComponent: this component has no fields"},
        {R"({"objects": [{"name": "A", "components": [{"creator": "TestComponent", "fields": {"value": 1, "count": 1.5, "label": "", "flag": true}}]}]})", "field \"count\" is not a 32-bit integer"},
        {R"({"level": []})", "L.json: unknown key \"level\""},
        {R"({"objects": [{"name": "Ball", "components": [{"creator": "PhysicsComponent", "fields": {"mass": 0, "shape": "CollisionSphere", "values": [5]}}]}]})",
         "Ball/PhysicsComponent: the shape \"CollisionSphere\" never collides"},
    };
    for (const Case& c : cases)
        EXPECT_NE(build(c.source).find(c.fragment), std::string::npos) << c.source << "\n-> " << build(c.source);
}

TEST(LevelBuilder, WritesTheLevelFileAndTheArchive)
{
    TestSupport::TempFolder folder;
    const json source = json::parse(R"({"objects": [{"name": "Floor"}, {"name": "Player", "components": [{"creator": "InputComponent"}]}]})");
    Builder::WriteLevels({Builder::ParseLevel(source, "Proto", "Proto.json")}, AllAndTest(), folder.Path());

    // Opened as binary so that line ends are compared exactly as written.
    std::ifstream level(folder.File("Proto.level"), std::ios::binary);
    std::stringstream text;
    text << level.rdbuf();
    EXPECT_EQ(text.str(), "Floor\nPlayer\n");

    ZipReader zip;
    ASSERT_TRUE(zip.Open(folder.File("Objects.zip")));
    ZipFile player = zip.ReadFile("Player");
    // The 120-byte head, then a four-byte size and the 14 letters of InputComponent: 138 bytes.
    EXPECT_EQ(player.m_size, 120 + 4 + 14);
    // The caller owns the buffer that ReadFile returns.
    delete[] player.m_data;

    // Names that differ only in case would be one entry to the game.
    const json twins = json::parse(R"({"objects": [{"name": "Crate"}, {"name": "crate"}]})");
    EXPECT_NE(ErrorOf([&] { Builder::WriteLevels({Builder::ParseLevel(twins, "T", "T.json")}, AllAndTest(), folder.Path()); })
                  .find("\"crate\" is used twice"), std::string::npos);

    // The JSON breaks off inside the array. The parser's failure must come out as a BuildError
    // that names the file, because ErrorOf catches nothing else.
    folder.Write("Broken.json", "{\"objects\": [");
    EXPECT_NE(ErrorOf([&] { Builder::LoadLevelSource(folder.File("Broken.json")); }).find("Broken.json: "), std::string::npos);
}
