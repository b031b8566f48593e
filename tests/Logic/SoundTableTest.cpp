/*
 * Checks how a map from agent state to sound key is read out of a binary record, alone and inside
 * player and agent records. The record tests write bytes with RecordWriter, open them through
 * ReaderOver and compare the result with the hashes of the file names. Fields must be written in
 * exactly the order in which the reader takes them. A reader whose Good() has turned false counts
 * as read to its end, which catches a reader that stops too early. Damaged records must end in
 * Engine::Exception.
 */
#include "Logic/SoundTable.h"

#include "Logic/Agent.h"
#include "Logic/AgentState.h"
#include "Logic/PlayerComponent.h"

#include "RecordBytes.h"

#include "Engine/HashString.h"
#include "Engine/Object.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{
    using Entry = std::tuple<const char*, const char*>; // file, state word

    void WriteEntries(Builder::RecordWriter& w, const std::vector<Entry>& entries)
    {
        w.Int(int32_t(entries.size()));
        for (const auto& [file, word] : entries)
        {
            // Each entry has three strings, and the reader has to step over this first one, or
            // file and state word would shift by one place.
            w.String("unused");
            w.String(file);
            w.String(word);
        }
    }

    // The check in here is an EXPECT because gtest's ASSERT macros can't be used in a function
    // that returns a value.
    Logic::SoundTable Read(const std::vector<Entry>& entries)
    {
        Builder::RecordWriter w;
        WriteEntries(w, entries);
        auto reader = LogicTest::ReaderOver(w);
        Logic::SoundTable table;
        Logic::ReadSoundTable(*reader, table);
        EXPECT_FALSE(reader->Good()) << "the whole table is read";
        return table;
    }

    uint32_t Key(const char* file) { return Engine::HashString(file).GetHash(); }
}

// A word is known in two spellings, capitalised or all lower case. Any other spelling, such as
// "IDLE", gives back the fallback passed as second argument, here -1.
TEST(SoundTable, StateWordsAndTheirCaseForms)
{
    const struct { const char* word; int32_t state; } cases[] = {
        {"Idle", AgentState::Idle},   {"idle", AgentState::Idle},     {"Moving", AgentState::Moving},
        {"moving", AgentState::Moving}, {"Jump", AgentState::Jump},   {"jump", AgentState::Jump},
        {"Shake", AgentState::Shake}, {"shake", AgentState::Shake},   {"IDLE", -1},
        {"Falling", -1},              {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Logic::StateOfSoundWord(c.word, -1), c.state) << c.word;
}

TEST(SoundTable, FirstEntryOfAStateWins)
{
    const auto table = Read({{"a.wav", "Idle"}, {"b.wav", "idle"}, {"c.wav", "Jump"}});
    // "Idle" and "idle" name the same state, so three entries leave two keys and b.wav is dropped.
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at(AgentState::Idle), Key("a.wav"));
    EXPECT_EQ(table.at(AgentState::Jump), Key("c.wav"));
}

TEST(SoundTable, UnknownWordTakesTheStateBeforeIt)
{
    // The first entry has no entry before it: it counts as Idle.
    const auto table = Read({{"first.wav", "Run"}, {"walk.wav", "Moving"}, {"other.wav", "Scream"}, {"shake.wav", "shake"}});
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.at(AgentState::Idle), Key("first.wav"));
    EXPECT_EQ(table.at(AgentState::Moving), Key("walk.wav")); // "other.wav" lost to the first Moving
    EXPECT_EQ(table.at(AgentState::Shake), Key("shake.wav"));
}

TEST(SoundTable, CountOfZeroOrLessReadsNothingMore)
{
    // A negative count has to act like zero and not turn into a huge unsigned number. The string
    // behind it must still be there to read, which shows that nothing was consumed after the
    // count.
    for (int32_t count : {0, -3})
    {
        Builder::RecordWriter w;
        w.Int(count);
        w.String("next");
        auto reader = LogicTest::ReaderOver(w);
        Logic::SoundTable table;
        Logic::ReadSoundTable(*reader, table);
        EXPECT_TRUE(table.empty());
        std::string next;
        reader->ReadString(next);
        EXPECT_EQ(next, "next");
    }
}

TEST(SoundTable, CountBeyondTheRecordThrowsInsteadOfReadingPastIt)
{
    Builder::RecordWriter w;
    // The count promises a million entries while a single complete one follows.
    w.Int(1000000);
    w.String("x");
    w.String("a.wav");
    w.String("Idle");
    auto reader = LogicTest::ReaderOver(w);
    Logic::SoundTable table;
    EXPECT_THROW(Logic::ReadSoundTable(*reader, table), Engine::Exception);
}

TEST(SoundTable, PlayerRecordWithAndWithoutTheTable)
{
    Engine::Object object("Player");
    {
        Builder::RecordWriter w;
        w.Float(500000.0f);
        w.Float(20000.0f);
        w.Float(120.0f);
        // This flag says whether a key and a table follow the three numbers.
        w.Int(1);
        w.String("aiSounds");
        WriteEntries(w, {{"idle1.wav", "Idle"}, {"idle2.wav", "Idle"}, {"hop.wav", "jump"}});
        auto reader = LogicTest::ReaderOver(w);
        Logic::PlayerComponent player(&object);
        player.Deserialize(*reader);
        EXPECT_FALSE(reader->Good());
        EXPECT_EQ(player.m_jumpImpulse, 500000.0f);
        EXPECT_EQ(player.m_moveForce, 20000.0f);
        EXPECT_EQ(player.m_timeLimit, 120.0f);
        // The table inside a player record keeps the first entry of a state too, so idle2.wav is
        // dropped.
        ASSERT_EQ(player.m_sounds.size(), 2u);
        EXPECT_EQ(player.m_sounds.at(AgentState::Idle), Key("idle1.wav"));
        EXPECT_EQ(player.m_sounds.at(AgentState::Jump), Key("hop.wav"));
    }
    {
        // No sounds: the record ends after the flag. Another key: read, and nothing after it.
        for (bool otherKey : {false, true})
        {
            Builder::RecordWriter w;
            w.Float(1.0f);
            w.Float(2.0f);
            w.Float(3.0f);
            w.Int(otherKey ? 1 : 0);
            // Only the key "aiSounds" leads to a table. With this one the reader stops after the
            // key, and the player ends up without sounds.
            if (otherKey)
                w.String("sounds");
            auto reader = LogicTest::ReaderOver(w);
            Logic::PlayerComponent player(&object);
            player.Deserialize(*reader);
            EXPECT_FALSE(reader->Good());
            EXPECT_TRUE(player.m_sounds.empty());
        }
    }
}

TEST(SoundTable, AgentRecordHead)
{
    Engine::Object object("Spikes");
    Builder::RecordWriter w;
    // The flag for the sounds comes before the lethal value, while the key and the table come
    // after it.
    w.Int(1);
    w.Int(7); // any non-zero value is lethal
    w.String("aiSounds");
    WriteEntries(w, {{"shake.wav", "Shake"}});
    auto reader = LogicTest::ReaderOver(w);
    Logic::Agent agent(&object);
    agent.Deserialize(*reader);
    EXPECT_FALSE(reader->Good());
    EXPECT_TRUE(agent.m_lethal);
    // The record ends after the table and names no behaviour, so the agent has none.
    EXPECT_EQ(agent.GetBehaviour(), nullptr);
    EXPECT_EQ(agent.m_sounds.at(AgentState::Shake), Key("shake.wav"));
}

TEST(SoundTable, AgentRecordWithoutEntries)
{
    Engine::Object object("Box");
    Builder::RecordWriter w;
    w.Int(0);
    w.Int(0);
    auto reader = LogicTest::ReaderOver(w);
    Logic::Agent agent(&object);
    agent.Deserialize(*reader);
    EXPECT_FALSE(agent.m_lethal);
    EXPECT_TRUE(agent.m_sounds.empty());
    EXPECT_EQ(agent.GetBehaviour(), nullptr);
}

TEST(SoundTable, SizeMismatchInTheRecordThrows)
{
    Engine::Object object("Player");
    Builder::RecordWriter w;
    // Values are stored with their size in front, and the reader must refuse a size that doesn't
    // fit the type it expects, before it uses the bytes behind it.
    w.U32(8); // a float stored with size 8
    w.Float(1.0f);
    w.Float(1.0f);
    auto reader = LogicTest::ReaderOver(w);
    Logic::PlayerComponent player(&object);
    EXPECT_THROW(player.Deserialize(*reader), Engine::Exception);
}
