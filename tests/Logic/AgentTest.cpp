// The agent: its record (sounds, kind names, the car pool), lifecycle forwarding and sounds; and
// the builder's agent records.

#include "BehaviourFixture.h"
#include "RecordBytes.h"

#include "Logic/BehaviourKinds.h"
#include "Logic/Car.h"
#include "Logic/CheckPoint.h"
#include "Logic/Collectible.h"
#include "Logic/FallingPlatform.h"
#include "Logic/GoalTrigger.h"
#include "Logic/LightEffect.h"
#include "Logic/Mute.h"
#include "Logic/ParticleElevator.h"
#include "Logic/Rail.h"
#include "Logic/RideableWall.h"
#include "Logic/TrackTraverser.h"
#include "Logic/TrafficController.h"

#include "builder/BuildError.h"

#include <functional>
#include <typeinfo>

namespace
{
    using LogicTest::AgentWith;
    using LogicTest::Key;
    using LogicTest::MakeObject;
    using LogicTest::PlayerSource;
    using LogicTest::Sound;

    // Record pieces written by hand, for orders the builder never writes.
    using Piece = std::function<void(Builder::RecordWriter&)>;

    // Writes one sound entry: the key, a count of one, an empty string, the file and the state it
    // belongs to. The returned function keeps the pointer and not a copy, so the text must outlive
    // it, as a literal does.
    Piece Sounds(const char* file)
    {
        return [file](Builder::RecordWriter& w) {
            w.String("aiSounds");
            w.Int(1);
            w.String("");
            w.String(file);
            w.String("Idle");
        };
    }
    // Writes a kind name followed by the one value a rail reads, its speed scale.
    Piece RailEntry(float scale)
    {
        return [scale](Builder::RecordWriter& w) {
            w.String("Rail");
            w.Float(scale);
        };
    }
    Piece MuteEntry()
    {
        return [](Builder::RecordWriter& w) {
            w.String("Mute");
            for (float v : {100.0f, 0.0f, 5.0f, 9.0f})
                w.Float(v);
        };
    }
    // A key that is neither the sound list nor a kind name. The float after it gives an existing
    // rail something to read a second time.
    Piece OtherKey(float value)
    {
        return [value](Builder::RecordWriter& w) {
            w.String("Unknown Thing");
            w.Float(value);
        };
    }

    // Writes the entry count, the lethal flag and then the entries in the order given. The count
    // comes from the list and so fits the record; tests that need a wrong count write their own
    // header.
    std::unique_ptr<ZReader> AgentRecord(int32_t lethal, const std::vector<Piece>& pieces)
    {
        Builder::RecordWriter w;
        w.Int(int32_t(pieces.size()));
        w.Int(lethal);
        for (const Piece& p : pieces)
            p(w);
        return LogicTest::ReaderOver(w);
    }

    // A behaviour that counts the calls it gets.
    struct Probe : Logic::AIB
    {
        void Initialize() override { calls += "I"; }
        // 0.25 is exact in binary, so comparing with == is sound; any other time step leaves a
        // question mark in the log.
        void Update(float dt) override { calls += dt == 0.25f ? "U" : "?"; }
        void Shutdown() override { calls += "S"; }
        void Reset() override { calls += "R"; }
        std::string calls;
    };

    // Adds nothing; it gives the shared fixture this suite's name.
    class AgentTest : public LogicTest::BehaviourFixture
    {
    };
}

TEST_F(AgentTest, RecordOrdersAndKinds)
{
    Engine::Object object("Thing");
    // One order of entries and the agent it should leave behind. railScale is compared only when
    // the result is a rail, and allRead tells whether the record is used up to its end.
    struct Case
    {
        const char* what;
        std::vector<Piece> pieces;
        const std::type_info* kind; // null: no behaviour
        bool sounds;
        float railScale;
        bool allRead = true;
    } cases[] = {
        {"no entries", {}, nullptr, false, 0},
        {"sounds, then the kind", {Sounds("a.wav"), RailEntry(3)}, &typeid(Logic::Rail), true, 3},
        {"the kind, then sounds", {RailEntry(3), Sounds("a.wav")}, &typeid(Logic::Rail), true, 3},
        {"a second kind replaces the first", {RailEntry(3), MuteEntry()}, &typeid(Logic::Mute), false, 0},
        {"another key rereads the behaviour's record", {RailEntry(3), OtherKey(7)}, &typeid(Logic::Rail), false, 7},
        // Nothing reads what follows the key: the float is left.
        {"another key without a behaviour makes none", {OtherKey(7)}, nullptr, false, 0, false},
    };
    for (Case& c : cases)
    {
        // The flag is stored as a number, and any value but zero means lethal: 5 must become true.
        for (int32_t lethal : {0, 5})
        {
            auto reader = AgentRecord(lethal, c.pieces);
            Logic::Agent agent(&object);
            agent.Deserialize(*reader);
            // Good() still answers true while bytes are left. In the last case the unread float
            // leaves four of them, so it is the one row that expects true.
            EXPECT_EQ(reader->Good(), !c.allRead) << c.what;
            EXPECT_EQ(agent.m_lethal, lethal != 0) << c.what;
            EXPECT_EQ(agent.m_sounds.size(), c.sounds ? 1u : 0u) << c.what;
            if (!c.kind)
            {
                EXPECT_EQ(agent.GetBehaviour(), nullptr) << c.what;
                continue;
            }
            ASSERT_NE(agent.GetBehaviour(), nullptr) << c.what;
            // typeid compares the exact class, where a cast would also accept a derived one. The
            // assertion before it is needed because typeid on a null pointer's target throws.
            EXPECT_EQ(typeid(*agent.GetBehaviour()), *c.kind) << c.what;
            // Deserializing also links the behaviour to its agent and starts it in the idle state.
            EXPECT_EQ(agent.GetBehaviour()->m_agent, &agent);
            EXPECT_EQ(agent.GetBehaviour()->m_state, AgentState::Idle);
            if (auto* rail = dynamic_cast<Logic::Rail*>(agent.GetBehaviour()))
            {
                // The rail followed by an unknown key expects 7: the first read stored 3, then the
                // key made the same rail read again and take the next float.
                EXPECT_EQ(rail->m_speedScale, c.railScale) << c.what;
            }
        }
    }
}

TEST_F(AgentTest, EveryKindNameMakesItsClass)
{
    // The names are the strings found in records, and they need not match the class names: "Track"
    // makes a TrackTraverser.
    const struct { const char* name; const std::type_info& type; } kinds[] = {
        {"Track", typeid(Logic::TrackTraverser)},
        {"Falling Platform", typeid(Logic::FallingPlatform)},
        {"Rail", typeid(Logic::Rail)},
        {"Mute", typeid(Logic::Mute)},
        {"Rideable Wall", typeid(Logic::RideableWall)},
        {"Collectible", typeid(Logic::Collectible)},
        {"LightEffect", typeid(Logic::LightEffect)},
        {"CheckPoint", typeid(Logic::CheckPoint)},
        {"Car", typeid(Logic::Car)},
        {"Traffic Controller", typeid(Logic::TrafficController)},
        {"Particle Elevator", typeid(Logic::ParticleElevator)},
    };
    for (const auto& k : kinds)
    {
        auto made = Logic::MakeBehaviour(k.name);
        ASSERT_NE(made, nullptr) << k.name;
        EXPECT_EQ(typeid(*made), k.type) << k.name;
    }
    // Names must match exactly: a different case or an extra space finds nothing. "aiSounds" is a
    // key the agent handles itself, so it is no kind either.
    for (const char* name : {"rail", "Checkpoint", "Light Effect", "", "aiSounds"})
        EXPECT_EQ(Logic::MakeBehaviour(name), nullptr) << name;
}

TEST_F(AgentTest, ACountBeyondTheRecordThrows)
{
    Engine::Object object("Thing");
    // Only one entry follows in both cases, so reading the second one runs past the end. The huge
    // count must end the same way, with an exception.
    for (int32_t count : {2, 1000000})
    {
        Builder::RecordWriter w;
        w.Int(count);
        w.Int(0);
        // Calls the piece directly, without AgentRecord, which would have written a matching
        // count.
        RailEntry(2)(w);
        auto reader = LogicTest::ReaderOver(w);
        Logic::Agent agent(&object);
        EXPECT_THROW(agent.Deserialize(*reader), Engine::Exception) << count;
    }
    // A negative count reads no entries.
    Builder::RecordWriter w;
    // The loop over entries never runs for -1, but the lethal flag comes before the entries and is
    // still read.
    w.Int(-1);
    w.Int(1);
    auto reader = LogicTest::ReaderOver(w);
    Logic::Agent agent(&object);
    agent.Deserialize(*reader);
    EXPECT_TRUE(agent.m_lethal);
    EXPECT_EQ(agent.GetBehaviour(), nullptr);
}

TEST_F(AgentTest, CarsAreInThePoolRightAfterLoadingOnceEach)
{
    // Cars enter the pool in level order while the level loads, before any update; the rail's
    // agent must not add its id.
    Load({
        MakeObject("Player", {0, 0, 0}, {PlayerSource()}),
        MakeObject("CarA", {0, 0, 0}, {AgentWith({{"kind", "Car"}})}),
        MakeObject("CarB", {0, 0, 0}, {AgentWith({{"kind", "Car"}})}),
        MakeObject("NotACar", {0, 0, 0}, {AgentWith({{"kind", "Rail"}, {"speedScale", 2}})}),
    });
    EXPECT_EQ(logic->m_freeCars, (std::vector<uint32_t>{Id("CarA"), Id("CarB")}));

    // A record naming "Car" twice, or a car replaced by another kind.
    Engine::Object twice("CarA");
    Logic::Agent again(&twice);
    auto reader = AgentRecord(0, {[](Builder::RecordWriter& w) { w.String("Car"); }, [](Builder::RecordWriter& w) { w.String("Car"); }});
    again.Deserialize(*reader);
    EXPECT_EQ(logic->m_freeCars.size(), 2u) << "an id is in the pool once";

    Engine::Object replaced("CarC");
    Logic::Agent other(&replaced);
    // The first entry makes a car and the second replaces it. What counts is the behaviour left at
    // the end, so CarC never joins the pool.
    reader = AgentRecord(0, {[](Builder::RecordWriter& w) { w.String("Car"); }, RailEntry(2)});
    other.Deserialize(*reader);
    EXPECT_EQ(logic->m_freeCars.size(), 2u) << "no car: not in the pool";

    // A record that fails after its "Car" entry drops the object: its id stays out.
    Builder::RecordWriter cut;
    // Announces two entries and writes one. The car has been made by the time the second read
    // fails, so an id added as soon as "Car" is read would stay behind in the pool.
    cut.Int(2);
    cut.Int(0);
    cut.String("Car");
    reader = LogicTest::ReaderOver(cut);
    Engine::Object broken("CarE");
    Logic::Agent failing(&broken);
    EXPECT_THROW(failing.Deserialize(*reader), Engine::Exception);
    EXPECT_EQ(std::count(logic->m_freeCars.begin(), logic->m_freeCars.end(), Id("CarE")), 0);
}

TEST_F(AgentTest, ABadRecordDropsOnlyItsObject)
{
    // The builder never writes a bad record: this registry's "Agent" writes a rail whose speed is
    // a bool for sources marked "bad", which fails the reader's size check.
    Builder::RecordRegistry real;
    Builder::RegisterAllRecords(real);
    Builder::RecordRegistry records;
    Builder::RegisterEngineRecords(records);
    Builder::RegisterLogicRecords(records);
    // Sources without the mark go to the regular writer held in the other registry. The function
    // captures that registry by reference, so it must live until the level has been built.
    records.Add("Agent", [&](Builder::RecordWriter& w, const nlohmann::json& f, const std::string& where) {
        if (!f.contains("bad"))
            return (*real.Find("Agent"))(w, f, where);
        w.Int(1);
        w.Int(0);
        w.String("Rail");
        w.Bool(true);
    });
    TestSupport::LoadTestLevel(folder.Path(),
                               {MakeObject("Player", {0, 0, 0}, {PlayerSource()}),
                                MakeObject("Broken", {0, 0, 0}, {{"Agent", {{"bad", true}}}}),
                                MakeObject("Fine", {0, 0, 0}, {AgentWith({{"kind", "Rail"}, {"speedScale", 4}})})},
                               records);
    // A fatal failure inside a helper returns only from that helper; without this check the test
    // would run on with no level.
    ASSERT_FALSE(HasFatalFailure());

    // Broken stands between the player and Fine in the level, so finding Fine shows that loading
    // went on past the failure.
    EXPECT_EQ(Find("Broken"), nullptr);
    ASSERT_NE(Behaviour<Logic::Rail>("Fine"), nullptr) << "the level goes on";
    EXPECT_EQ(Behaviour<Logic::Rail>("Fine")->m_speedScale, 4.0f);
}

TEST_F(AgentTest, LifecycleReachesTheBehaviour)
{
    Engine::Object object("Thing");
    Logic::Agent empty(&object);
    empty.Initialize();
    empty.Update(0.25f);
    empty.Reset();
    empty.Shutdown(); // an agent without a behaviour does nothing

    Logic::Agent agent(&object);
    auto probe = std::make_unique<Probe>();
    // The agent takes ownership, so a plain pointer is kept for reading the log. It stays valid
    // because the agent lives to the end of the test.
    Probe* seen = probe.get();
    agent.m_behaviour = std::move(probe);
    agent.Initialize();
    agent.Update(0.25f);
    agent.Reset();
    agent.Shutdown();
    // One letter for each call, in the order made: a call that was dropped, doubled or given the
    // wrong time step changes the string.
    EXPECT_EQ(seen->calls, "IURS");
    // The type id is a hash of this fixed string, so changing the text would change the id.
    EXPECT_EQ(agent.GetType(), Engine::Hash("AI::Agent"));
}

TEST_F(AgentTest, SoundsPlayOnTheObjectsVoice)
{
    // Each sound is tied to a state, and playing a state picks the file by it: Idle gives ding.wav
    // and Shake gives rattle.wav.
    Load({MakeObject("Player", {0, 0, 0}, {PlayerSource()}),
          MakeObject("Bell", {0, 0, 0}, {AgentWith({{"kind", "Car"}}, {Sound("ding.wav", "Idle"), Sound("rattle.wav", "Shake")})})});
    Logic::Agent* agent = AgentOf("Bell");
    ASSERT_NE(agent, nullptr);
    agent->PlaySound(AgentState::Idle);
    agent->PlaySound(AgentState::Shake);
    agent->PlaySound(AgentState::Moving); // no entry: silent
    EXPECT_EQ(fakes.audio.played, (std::vector<uint32_t>{Key("ding.wav"), Key("rattle.wav")}));

    // The entry for Idle still exists, so the unchanged count of 2 shows that the missing voice
    // alone keeps it silent.
    fakes.audio.hasVoice = false;
    agent->PlaySound(AgentState::Idle);
    EXPECT_EQ(fakes.audio.played.size(), 2u) << "no voice: silent";
}

TEST(AgentRecords, BadSourcesSayWhereAndWhat)
{
    Builder::RecordRegistry records;
    Builder::RegisterAllRecords(records);
    // Builds an object named Thing with a single component and returns the builder's message. Only
    // BuildError is caught, so malformed JSON in a row would fail the test instead of passing as a
    // message.
    auto error = [&](const char* creator, const char* fields) -> std::string {
        Builder::ObjectSource object;
        object.name = "Thing";
        object.components = {{creator, nlohmann::json::parse(fields)}};
        try
        {
            Builder::BuildObjectEntry(object, records);
        }
        catch (const Builder::BuildError& e)
        {
            return e.what();
        }
        // A text of its own for success, so that a row which builds without complaint fails its
        // search and a good source can be checked too.
        return "(no error)";
    };
    const struct { const char* creator; const char* fields; const char* fragment; } cases[] = {
        {"Agent", R"({})", "missing field \"lethal\""},
        {"Agent", R"({"lethal": false, "colour": 1})", "the agent has no field \"colour\""},
        {"Agent", R"({"lethal": false, "behaviour": {"kind": "Rocket"}})", "unknown behaviour kind \"Rocket\""},
        {"Agent", R"({"lethal": false, "behaviour": {"speedScale": 2}})", "missing field \"kind\""},
        {"Agent", R"({"lethal": false, "behaviour": {"kind": "Rail"}})", "Thing/Agent/Rail: missing field \"speedScale\""},
        {"Agent", R"({"lethal": false, "behaviour": {"kind": "Rail", "speedScale": 2, "speed": 1}})", "\"Rail\" has no field \"speed\""},
        {"Agent", R"({"lethal": false, "behaviour": {"kind": "LightEffect", "mode": 7, "on": true, "period": 1}})", "\"mode\" must be 0 to 4"},
        {"Agent", R"({"lethal": false, "behaviour": {"kind": "Track", "mode": 0, "points": [{"position": [0, 0]}]}})", "points[0].position: expected three numbers"},
        {"Agent", R"({"lethal": false, "behaviour": {"kind": "Traffic Controller", "maxCars": 1, "interval": 1, "intervalJitter": 0, "speed": 1, "speedJitter": 0, "road": 3}})", "\"road\" is not a list"},
        {"Trigger", R"({})", "missing field \"goal\""},
        {"SoundGenerator", R"({"scaleVolume": false, "file": "a/b.wav", "times": []})", "without a folder"},
        {"SoundGenerator", R"({"scaleVolume": false, "file": "b.wav", "times": [1.5]})", "times[0]: expected whole seconds"},
    };
    for (const auto& c : cases)
    {
        const std::string what = error(c.creator, c.fields);
        // The fragment may stand anywhere in the message. Some rows include the path, such as
        // Thing/Agent/Rail or points[0].position, and so also check that the message says where
        // the fault lies.
        EXPECT_NE(what.find(c.fragment), std::string::npos) << c.fields << "\n-> " << what;
    }
    // The counterpart to the rows above: a complete source builds, so the errors are not raised
    // for every agent.
    EXPECT_EQ(error("Agent", R"({"lethal": true, "behaviour": {"kind": "Car"}})"), "(no error)");
}

TEST_F(AgentTest, PrototypeLevelCarriesTheWinningPieces)
{
    LoadPrototype(); // game logic's components only
    ASSERT_NE(Player(), nullptr);
    // Behaviour gives null both for a missing object and for one of another kind, so each line
    // checks the name and the class together.
    EXPECT_NE(Behaviour<Logic::CheckPoint>("Checkpoint_Start"), nullptr);
    EXPECT_NE(Behaviour<Logic::Collectible>("Coin_Start1"), nullptr);
    EXPECT_NE(Behaviour<Logic::Rail>("Rail_Canal"), nullptr);
    EXPECT_NE(Behaviour<Logic::RideableWall>("Wall_Ride"), nullptr);
    EXPECT_NE(Behaviour<Logic::FallingPlatform>("Platform_Fall1"), nullptr);
    // Checks the object before asking it for the component, so a level without a goal fails the
    // assertion below and does not crash here.
    auto* goal = Find("Goal") ? Find("Goal")->GetComponentAs<Logic::cTrigger>(Logic::cTrigger::Family) : nullptr;
    ASSERT_NE(goal, nullptr);
    EXPECT_TRUE(goal->m_isGoal);
    // The coin and the falling platform also need a movement component beside their behaviour.
    EXPECT_NE(MovementOf("Coin_Start1"), nullptr);
    EXPECT_NE(MovementOf("Platform_Fall1"), nullptr);
}
