// The goal trigger and the sound generator.

#include "BehaviourFixture.h"
#include "RecordBytes.h"

#include "Logic/GoalTrigger.h"
#include "Logic/PlayerComponent.h"
#include "Logic/SoundGenerator.h"

namespace
{
    using LogicTest::Key;
    using LogicTest::MakeObject;
    using LogicTest::PlayerSource;

    // Loads one goal trigger, one trigger with the goal flag off and one sound generator, then
    // lets tests call their Update directly. What they cause is read from the fakes, from game
    // logic's trigger table and from the clean events gathered in cleans.
    class GoalAndSoundTest : public LogicTest::BehaviourFixture
    {
    protected:
        void SetUp() override
        {
            BehaviourFixture::SetUp();
            Engine::Listen(this, &GoalAndSoundTest::OnClean, Engine::FactoryCleanEvent::Type);
            Load({
                MakeObject("Player", {0, 0, 0}, {PlayerSource()}),
                MakeObject("Goal", {0, 0, 0}, {{"Trigger", {{"goal", true}}}}),
                MakeObject("Decoy", {0, 0, 0}, {{"Trigger", {{"goal", false}}}}),
                MakeObject("Wind", {0, 0, 0}, {{"SoundGenerator", {{"scaleVolume", true}, {"file", "wind.wav"}, {"times", {0, 0, 5}}}}}),
            });
            goal = Find("Goal")->GetComponentAs<Logic::cTrigger>(Logic::cTrigger::Family);
            decoy = Find("Decoy")->GetComponentAs<Logic::cTrigger>(Logic::cTrigger::Family);
            wind = Find("Wind")->GetComponentAs<Logic::SoundGenerator>(Logic::SoundGenerator::Family);
            ASSERT_TRUE(goal && decoy && wind);
        }

        bool OnClean(Engine::BaseEvent* event)
        {
            if (const auto* clean = dynamic_cast<const Engine::FactoryCleanEvent*>(event))
                cleans.push_back(clean->m_mode);
            return false;
        }

        // One sound generator update at a clock time; how many times it played.
        size_t PlaysAt(float clock)
        {
            // Counts by difference instead of clearing the list, so a test can still check the key
            // of every sound at its end.
            const size_t before = fakes.audio.played.size();
            // Time comes in through the game clock alone; with a step of zero below, the generator
            // has to pick its moment by m_totalTime and not by adding up steps.
            logic->m_totalTime = clock;
            wind->Update(0.0f);
            return fakes.audio.played.size() - before;
        }

        Logic::cTrigger* goal = nullptr;
        Logic::cTrigger* decoy = nullptr;
        Logic::SoundGenerator* wind = nullptr;
        std::vector<int32_t> cleans;
    };
}

TEST_F(GoalAndSoundTest, GoalIsInTheTriggerTableFromTheStart)
{
    EXPECT_TRUE(goal->m_isGoal);
    EXPECT_FALSE(decoy->m_isGoal);
    EXPECT_EQ(goal->GetType(), Engine::Hash("AI::Trigger"));
    EXPECT_EQ(logic->m_triggers.Size(), 2u) << "both read their record and registered";

    // Registering keeps a value already there.
    logic->m_triggers.Set(Id("Goal"), 1);
    Builder::RecordWriter w;
    w.Int(1);
    auto reader = LogicTest::ReaderOver(w);
    // A second trigger on the same object shares its id in the table, so its Deserialize meets the
    // value 1 set above and must leave it.
    Logic::cTrigger again(Find("Goal"));
    again.Deserialize(*reader);
    EXPECT_EQ(logic->m_triggers.Get(Id("Goal")), 1);
}

TEST_F(GoalAndSoundTest, AnyContactWithTheGoalWinsOnce)
{
    // Either kind of contact must win, unlike a checkpoint, which ignores 2.
    for (int32_t value : {1, 2})
    {
        fakes.screens.changes.clear();
        cleans.clear();
        goal->Update(0.1f);
        EXPECT_TRUE(fakes.screens.changes.empty()) << "no contact yet";

        SetTrigger("Goal", value);
        goal->Update(0.1f);
        EXPECT_EQ(fakes.screens.changes, std::vector<Logic::ScreenId>{Logic::ScreenId::Win}) << value;
        EXPECT_EQ(cleans, std::vector<int32_t>{0}) << "a restart, delivered at once";
        EXPECT_TRUE(factory->IsRestartPending());
        EXPECT_EQ(logic->m_triggers.Get(Id("Goal")), 0) << "game logic cleared the table";

        goal->Update(0.1f);
        EXPECT_EQ(fakes.screens.changes.size(), 1u) << "once per contact";
        // The factory deals with the restart in its update; without this, a restart still pending
        // from value 1 would satisfy the check for value 2.
        factory->Update();
    }
}

TEST_F(GoalAndSoundTest, AGoalOfZeroOrShutDownNeverWins)
{
    SetTrigger("Decoy", 1);
    decoy->Update(0.1f);
    goal->Shutdown();
    // The contact is set after the shutdown, so the shutdown is what keeps this otherwise winning
    // goal quiet.
    SetTrigger("Goal", 1);
    goal->Update(0.1f);
    EXPECT_TRUE(fakes.screens.changes.empty());
    EXPECT_TRUE(cleans.empty());
}

TEST_F(GoalAndSoundTest, SoundGeneratorPlaysOneListedTimePerUpdate)
{
    EXPECT_EQ(wind->m_soundKey, Key("wind.wav"));
    EXPECT_EQ(wind->m_times, (std::vector<int32_t>{0, 0, 5}));
    // The times are 0, 0, 5: the first 0 plays now and the second waits for the next update,
    // though both are due. 5 is not due at 4.9 but is at exactly 5.0.
    EXPECT_EQ(PlaysAt(0.0f), 1u);
    EXPECT_EQ(PlaysAt(0.1f), 1u);
    EXPECT_EQ(PlaysAt(4.9f), 0u);
    EXPECT_EQ(PlaysAt(5.0f), 1u);
    EXPECT_EQ(PlaysAt(100.0f), 0u) << "silent after the last time";
    for (uint32_t key : fakes.audio.played)
        EXPECT_EQ(key, Key("wind.wav"));

    // The clock is not reset by a restart: the past times play again, one per update.
    wind->Reset();
    EXPECT_EQ(PlaysAt(100.0f), 1u);
    EXPECT_EQ(PlaysAt(100.0f), 1u);
    EXPECT_EQ(PlaysAt(100.0f), 1u);
    EXPECT_EQ(PlaysAt(100.0f), 0u);
}

TEST_F(GoalAndSoundTest, VolumeFollowsThePlayersSpeedFactor)
{
    // The volume is the speed factor with a floor of 0.1, so 0.05 still gives 0.1 while 0.6 passes
    // unchanged.
    const struct { float factor; float volume; } cases[] = {{0.0f, 0.1f}, {0.05f, 0.1f}, {0.1f, 0.1f}, {0.6f, 0.6f}, {1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        Player()->m_speedFactor = c.factor;
        fakes.audio.volumes.clear();
        // Both times of 0 are used up by the first two cases; the later ones still expect one
        // volume each, so it is set on updates that play nothing too.
        PlaysAt(0.0f);
        EXPECT_EQ(fakes.audio.volumes, std::vector<float>{c.volume}) << c.factor;
    }
    fakes.audio.hasVoice = false;
    fakes.audio.volumes.clear();
    // Makes the times of 0 due again, so that the silence comes from the missing voice and not
    // from a used-up list.
    wind->Reset();
    EXPECT_EQ(PlaysAt(0.0f), 0u) << "no voice: silent";
    EXPECT_TRUE(fakes.audio.volumes.empty());
}

TEST_F(GoalAndSoundTest, RecordsThatDoNotReadThrow)
{
    Engine::Object object("Thing");
    Builder::RecordWriter w;
    w.Int(0);
    w.String("a.wav");
    w.Int(3); // three times announced, one written
    w.String("");
    w.Int(1);
    auto reader = LogicTest::ReaderOver(w);
    Logic::SoundGenerator generator(&object);
    // The record ends before the three announced times are read, which must throw instead of
    // leaving a short list.
    EXPECT_THROW(generator.Deserialize(*reader), Engine::Exception);

    Builder::RecordWriter bad;
    bad.Bool(true); // the goal flag is an i32
    reader = LogicTest::ReaderOver(bad);
    Logic::cTrigger trigger(&object);
    EXPECT_THROW(trigger.Deserialize(*reader), Engine::Exception);
}
