/*
 * Drives the game logic by calling Update() and sending collision and factory events by hand, then
 * checks the player, the trigger table, the camera, the listener and the car pool. No physics
 * runs, so every contact is a payload made up by the test. The first Update() after a load only
 * takes the player, and components move from the second on, which is why many tests update twice.
 * Requests to respawn or restart are carried out later, by the factory's own Update().
 */
#include "Logic/GameLogic.h"

#include "Logic/Agent.h"
#include "Logic/AgentState.h"
#include "Logic/Car.h"
#include "Logic/Movement.h"
#include "Logic/PlayerComponent.h"
#include "Logic/TrafficController.h"

#include "LevelFixture.h"

#include <cmath>

namespace
{
    using LogicTest::AgentSource;
    using LogicTest::MakeObject;
    using LogicTest::PlayerSource;

    constexpr float kDt = 1.0f / 60.0f;

    // The vector is the contact normal: its y decides whether the contact counts as ground. `id`
    // is the actor that touched and `other` is what it touched, whose id becomes the key in the
    // trigger table.
    Engine::CollisionPayload Contact(uint32_t id, uint32_t other, bool began, float x, float y, float z)
    {
        Engine::CollisionPayload p;
        p.m_id = id;
        p.m_otherId = other;
        p.m_began = began;
        p.m_vector[0] = x;
        p.m_vector[1] = y;
        p.m_vector[2] = z;
        return p;
    }

    // A logic component that notes what it saw of the player when it was updated.
    class Probe : public Logic::IGameLogicComponent
    {
    public:
        explicit Probe(Engine::Object* owner) : IGameLogicComponent(owner) {}
        uint32_t GetType() const override { return Engine::Hash("Test::Probe"); }
        void Update(float) override
        {
            ++updates;
            if (Logic::GameLogic* logic = Logic::GetGameLogic())
                seenElapsed.push_back(logic->m_playerComponent ? logic->m_playerComponent->m_elapsed : -1.0f);
        }
        int updates = 0;
        std::vector<float> seenElapsed;
    };

    class GameLogicTest : public LogicTest::LevelFixture
    {
    protected:
        void LoadStandardLevel()
        {
            // Each object has a role: Spikes is a lethal agent, Crate a harmless one that also
            // serves as floor, and Mover has a movement but no agent. Adding a component here
            // changes the count that ComponentsAndFamilies expects.
            Load({
                MakeObject("Player", {0, 10, 0}, {PlayerSource(), {"Movement", {}}}),
                MakeObject("Spikes", {50, 0, 0}, {AgentSource(true)}),
                MakeObject("Crate", {-50, 0, 0}, {AgentSource(false)}),
                MakeObject("Mover", {0, 0, 100}, {{"Movement", {}}}),
            });
        }

        void SendEnvironment(const Engine::CollisionPayload& p) { Engine::Send<Engine::ActorEnvironmentCollision>(p); }
        // The default normal points straight up, well within what counts as floor.
        void Floor(bool began, float y = 1.0f) { SendEnvironment(Contact(Id("Player"), Id("Crate"), began, 0, y, 0)); }
    };
}

TEST_F(GameLogicTest, ComponentsAndFamilies)
{
    LoadStandardLevel();
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->GetOwner(), Find("Player"));
    EXPECT_EQ(Player()->m_timeLimit, 300.0f);
    EXPECT_EQ(Engine::HashString("AI:Player").GetHash(), Player()->GetType());
    // Two agents and two movements are listed; the player component is not.
    EXPECT_EQ(logic->m_components->size(), 4u);
    for (Logic::IGameLogicComponent* c : *logic->m_components)
        EXPECT_NE(c, static_cast<Logic::IGameLogicComponent*>(Player()));
    EXPECT_NE(factory->GetContainer(Engine::Hash("GameLogicContainer")), nullptr);
}

TEST_F(GameLogicTest, FirstRunningFrameOnlyTakesThePlayer)
{
    LoadStandardLevel();
    auto* mover = Find("Mover")->GetComponentAs<Logic::Movement>(Logic::Movement::Family);
    ASSERT_NE(mover, nullptr);
    // The goal is 400 units away, so a single update is sure to leave a velocity to see.
    mover->MoveToAtSpeed(D3DXVECTOR3(0, 0, 500), 20.0f);

    logic->Update(kDt);
    EXPECT_EQ(logic->m_state, 2);
    EXPECT_EQ(logic->m_player, Find("Player"));
    EXPECT_EQ(Find("Mover")->m_velocity, D3DXVECTOR3(0, 0, 0)) << "no component is updated in the first frame";
    EXPECT_EQ(Player()->m_elapsed, 0.0f);
    EXPECT_EQ(fakes.audio.listenerUpdates, 0);

    logic->Update(kDt);
    EXPECT_NE(Find("Mover")->m_velocity, D3DXVECTOR3(0, 0, 0));
    EXPECT_FLOAT_EQ(Player()->m_elapsed, kDt);
    EXPECT_EQ(fakes.audio.listenerUpdates, 1);
    // The total time includes the first frame while the player's clock does not: after two updates
    // they stand at 2 * kDt and kDt.
    EXPECT_FLOAT_EQ(logic->m_totalTime, 2 * kDt);
}

TEST_F(GameLogicTest, PlayerIsUpdatedAfterEveryOtherComponent)
{
    LoadStandardLevel();
    Engine::Object probeOwner("Probe");
    Probe probe(&probeOwner);
    // The logic keeps a plain pointer to this local, so it has to be removed again before the test
    // returns.
    logic->AddComponent(&probe);
    for (int i = 0; i < 3; ++i)
        logic->Update(0.5f);
    // Of three updates the first reaches no component. In the second the probe reads 0.0 and in
    // the third 0.5, the clock before the player adds its own step. Had the player gone first, the
    // values would be 0.5 and 1.0.
    EXPECT_EQ(probe.updates, 2);
    EXPECT_EQ(probe.seenElapsed, (std::vector<float>{0.0f, 0.5f}));
    logic->RemoveComponent(&probe);
}

TEST_F(GameLogicTest, AContactBeforeTheFirstFrameCountsForThePlayer)
{
    LoadStandardLevel();
    // The object is taken only in the first update, but the player component is known as soon as
    // the level is loaded, so the contact has somewhere to be counted.
    ASSERT_EQ(logic->m_player, nullptr);
    Floor(true);
    EXPECT_EQ(Player()->m_groundContacts, 1);
    // Two frames pass with jump released: one takes the player, the next updates it. The press
    // then reaches a component that is already running.
    logic->Update(kDt);
    logic->Update(kDt);
    fakes.input.jump = true;
    Find("Player")->m_force = D3DXVECTOR3(0, 0, 0);
    logic->Update(kDt);
    EXPECT_TRUE(Player()->m_jumping) << "the first floor lets the player jump";
}

TEST_F(GameLogicTest, FloorThresholdAndUnmatchedEnds)
{
    LoadStandardLevel();
    // A normal with y of 0.7 is still floor and 0.69 is too steep; -1 is a ceiling. The normal is
    // stored in each case, counted or not.
    const struct { float y; int count; } cases[] = {{0.7f, 1}, {0.69f, 0}, {1.0f, 1}, {-1.0f, 0}};
    for (const auto& c : cases)
    {
        // Contacts add up, so each case starts again from 0.
        Player()->m_groundContacts = 0;
        SendEnvironment(Contact(Id("Player"), Id("Crate"), true, 0.3f, c.y, 0));
        EXPECT_EQ(Player()->m_groundContacts, c.count) << c.y;
        EXPECT_EQ(Player()->m_contactNormal, D3DXVECTOR3(0.3f, c.y, 0));
    }
    Player()->m_groundContacts = 0;
    // An end with nothing to match must leave 0 and not -1, or the next landing would only bring
    // the count back to 0.
    Floor(false);
    EXPECT_EQ(Player()->m_groundContacts, 0) << "an end without a begin";
    // Two floors begun and one ended leave 1: the player still stands on something.
    Floor(true);
    Floor(true);
    Floor(false);
    EXPECT_EQ(Player()->m_groundContacts, 1);

    // Another actor's floor contacts are not the player's.
    SendEnvironment(Contact(Id("Mover"), Id("Crate"), true, 0, 1, 0));
    EXPECT_EQ(Player()->m_groundContacts, 1);
}

TEST_F(GameLogicTest, CollisionEventsWriteTheTriggerTable)
{
    LoadStandardLevel();
    auto& triggers = logic->m_triggers;
    // Ids such as 1001 belong to no object in the level; the table takes them all the same.
    SendEnvironment(Contact(Id("Mover"), 1001, true, 0, 0, 1));
    EXPECT_EQ(triggers.Get(1001), 1);
    SendEnvironment(Contact(Id("Mover"), 1001, false, 0, 0, 1));
    EXPECT_EQ(triggers.Get(1001), 0);

    Engine::Send<Engine::TriggerCollision>(1002u, true);
    EXPECT_EQ(triggers.Get(1002), 1);
    Engine::Send<Engine::TriggerCollision>(1002u, false);
    EXPECT_EQ(triggers.Get(1002), 0);

    // The player's trigger box writes 2 where the other events write 1. The normal is a floor's on
    // purpose, to show that this event does not touch the ground count.
    Engine::Send<Engine::PlayerTriggerEnvironment>(Contact(Id("Player"), 1003, true, 0, 1, 0));
    EXPECT_EQ(triggers.Get(1003), 2);
    EXPECT_EQ(Player()->m_groundContacts, 0) << "the trigger box counts no ground";
    Engine::Send<Engine::PlayerTriggerEnvironment>(Contact(Id("Player"), 1003, false, 0, 1, 0));
    EXPECT_EQ(triggers.Get(1003), 0);

    Engine::Send<Engine::ActorActorCollision>(Contact(Id("Mover"), 1004, true, 0, 1, 0));
    // The three entries are 1001, 1002 and 1003: an ended contact stays in the table with value 0.
    // A write for 1004 would make four.
    EXPECT_EQ(triggers.Size(), 3u) << "actor-actor contacts change nothing";

    triggers.Set(1005, 1);
    // The second argument tells the kinds of clean apart: 2 for a load and 0 for a restart here, 1
    // for the respawn tested further down.
    Engine::Send<Engine::FactoryCleanEvent>(std::string("Test.level"), 2);
    EXPECT_EQ(triggers.Get(1005), 1) << "a load does not clear the table here";
    Engine::Send<Engine::FactoryCleanEvent>(std::string("Test.level"), 0);
    EXPECT_EQ(triggers.Size(), 0u) << "a restart does";
}

TEST_F(GameLogicTest, LethalContactRespawnsOutsideAJump)
{
    LoadStandardLevel();
    auto& triggers = logic->m_triggers;
    // A marker unrelated to the contacts: as long as it survives, the table has not been cleared.
    triggers.Set(77, 1);

    Player()->m_jumping = true;
    SendEnvironment(Contact(Id("Player"), Id("Spikes"), true, 0, 1, 0));
    EXPECT_FALSE(factory->IsRespawnPending()) << "a contact begun during a jump";
    EXPECT_EQ(triggers.Get(77), 1);
    EXPECT_EQ(triggers.Get(Id("Spikes")), 1);

    // Landed: walking off the agent ends the contact, which is tested too.
    Player()->m_jumping = false;
    SendEnvironment(Contact(Id("Player"), Id("Spikes"), false, 0, 1, 0));
    EXPECT_TRUE(factory->IsRespawnPending());
    // The lethal test comes before the write. It clears both 77 and the entry for Spikes, and the
    // ended contact then puts Spikes back with 0, which leaves one entry.
    EXPECT_EQ(triggers.Size(), 1u) << "cleared, then the ended contact written";
    EXPECT_EQ(triggers.Get(Id("Spikes")), 0);

    // Uses up the pending request, so the checks below start from false.
    factory->Update(); // no checkpoint yet: nothing to respawn at
    EXPECT_FALSE(factory->IsRespawnPending());

    SendEnvironment(Contact(Id("Player"), Id("Crate"), true, 0, 1, 0));
    EXPECT_FALSE(factory->IsRespawnPending()) << "a harmless agent";
    SendEnvironment(Contact(Id("Mover"), Id("Spikes"), true, 0, 1, 0));
    EXPECT_FALSE(factory->IsRespawnPending()) << "only the player dies on it";
    // The normal is horizontal: the floor threshold plays no part in whether a contact kills.
    SendEnvironment(Contact(Id("Player"), Id("Spikes"), true, 0, 0, 1));
    EXPECT_TRUE(factory->IsRespawnPending()) << "a side contact kills as well";
}

TEST_F(GameLogicTest, FollowDistanceByPitch)
{
    // The distance levels off at 27.5 for the higher pitches and shrinks to 2.0 as the pitch falls
    // to -0.523. The zero tolerance demands exactly 27.5 there.
    const struct { float pitch; float distance; float tolerance; } cases[] = {
        {0.2f, 27.5f, 0.0f}, {0.5f, 27.5f, 0.0f}, {-0.36f, 5.0777f, 0.001f}, {-0.523f, 2.0f, 0.001f}, {0.0f, 22.985f, 0.001f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Logic::GameLogic::FollowDistance(c.pitch), c.distance, c.tolerance) << c.pitch;
}

TEST_F(GameLogicTest, FollowPlayerAimsTheDefaultCamera)
{
    LoadStandardLevel();
    Engine::Object* player = Find("Player");
    Camera& camera = fakes.camera();
    ASSERT_EQ(player->m_right, D3DXVECTOR3(1, 0, 0));

    logic->Update(kDt);
    // The right axis turned by the yaw (-pi/2) is written back into the object first.
    EXPECT_NEAR(player->m_right.x, 0.0f, 1e-6f);
    EXPECT_NEAR(player->m_right.z, -1.0f, 1e-6f);
    EXPECT_EQ(camera.m_target, player);
    EXPECT_TRUE(camera.m_following);
    EXPECT_EQ(camera.m_targetOffset, D3DXVECTOR3(0, 5.5f, 0));
    // The first Follow looks along the turned axis: yaw 0 (as 2 pi).
    EXPECT_NEAR(std::remainder(camera.m_yaw, 6.2831853f), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(camera.m_pitch, 0.2617994f);
    // Follow() sets the pitch to about 0.26, but the distance was worked out earlier, from pitch
    // 0. That gives 22.985 and not the 27.5 found on the level stretch, so the order of the two
    // steps shows in this value.
    EXPECT_FLOAT_EQ(camera.m_distance, Logic::GameLogic::FollowDistance(0.0f)) << "from the pitch before Follow";

    // Changes the angles as a player looking around would. The next frame must take its distance
    // from the new pitch without resetting the yaw.
    camera.m_pitch = -0.523f;
    camera.m_yaw = 1.0f;
    player->m_right = D3DXVECTOR3(1, 0, 0); // as the physics step writes it back
    logic->Update(kDt);
    EXPECT_NEAR(camera.m_distance, 2.0f, 0.001f);
    EXPECT_EQ(camera.m_yaw, 1.0f) << "following already: the player's look keeps the angles";
    EXPECT_NEAR(fakes.audio.forward.x, 0.0f, 1e-6f) << "the listener hears along the turned axis";
    EXPECT_NEAR(fakes.audio.forward.z, -1.0f, 1e-6f);
}

TEST_F(GameLogicTest, RemovingAnyPlayerComponentForgetsThePlayer)
{
    LoadStandardLevel();
    auto* movement = Find("Player")->GetComponentAs<Logic::Movement>(Logic::Movement::Family);
    const size_t listed = logic->m_components->size();
    // Only the movement is removed, yet the player component is forgotten with it. The list
    // shrinks by just one, because the player component was never in it.
    logic->RemoveComponent(movement);
    EXPECT_EQ(Player(), nullptr);
    EXPECT_EQ(logic->m_components->size(), listed - 1);
    logic->RemoveComponent(movement); // not listed any more: harmless
    EXPECT_EQ(logic->m_components->size(), listed - 1);

    // Without a player the camera and the listener are left alone; other contacts still count.
    logic->Update(kDt);
    logic->Update(kDt);
    EXPECT_EQ(fakes.camera().m_target, nullptr);
    SendEnvironment(Contact(Id("Mover"), 55, true, 0, 1, 0));
    EXPECT_EQ(logic->m_triggers.Get(55), 1);
}

TEST_F(GameLogicTest, ARestartedLevelKeepsThePlayer)
{
    LoadStandardLevel();
    logic->Update(kDt);
    // The event only asks for the restart; the factory's Update() carries it out. The objects are
    // looked up again afterwards, so no pointer from before the restart is compared.
    Engine::Send<Engine::FactoryCleanEvent>(std::string("Test.level"), 0);
    factory->Update();
    logic->Update(kDt);
    EXPECT_EQ(Player()->GetOwner(), Find("Player"));
    EXPECT_EQ(logic->m_player, Find("Player"));
}

TEST_F(GameLogicTest, CarPoolRefusesWhatItCannotStart)
{
    LoadStandardLevel();
    const Logic::Road road{D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 5, 6)};
    EXPECT_FALSE(logic->SpawnCar(&road, 10.0f, Id("Crate"))) << "empty pool";

    // Each assignment replaces the whole pool, so every case tries exactly one id. A failed start
    // takes that id out and does not put it back.
    logic->m_freeCars = {12345};                  // no such object
    EXPECT_FALSE(logic->SpawnCar(&road, 10.0f, 0));
    logic->m_freeCars = {Id("Mover")};            // no agent
    EXPECT_FALSE(logic->SpawnCar(&road, 10.0f, 0));
    logic->m_freeCars = {Id("Crate")};            // an agent that is no car
    EXPECT_FALSE(logic->SpawnCar(&road, 10.0f, 0));
    EXPECT_TRUE(logic->m_freeCars.empty()) << "ids that can never start stay out of the pool";

    auto* agent = Find("Crate")->GetComponentAs<Logic::Agent>(Logic::Agent::Family);
    // The behaviour is put in directly, so its link back to the agent has to be set by hand too.
    agent->m_behaviour = std::make_unique<Logic::Car>();
    agent->m_behaviour->m_agent = agent;
    logic->m_freeCars = {Id("Crate")};
    const Logic::Road empty;
    // Here the car is fine and the road is at fault: it has no points to start from. The id
    // therefore goes back to the pool, unlike those above.
    EXPECT_FALSE(logic->SpawnCar(&empty, 10.0f, 0));
    EXPECT_EQ(logic->m_freeCars, std::vector<uint32_t>{Id("Crate")}) << "a car refused a road stays free";
    EXPECT_FALSE(logic->SpawnCar(nullptr, 10.0f, 0));

    // This start also shows that the null road did not use up the id. The car is placed on the
    // road's first point, (1, 2, 3), and heads for index 1, the second.
    EXPECT_TRUE(logic->SpawnCar(&road, 12.0f, Id("Spikes")));
    auto* car = static_cast<Logic::Car*>(agent->GetBehaviour());
    EXPECT_TRUE(car->m_running);
    EXPECT_EQ(car->m_speed, 12.0f);
    EXPECT_EQ(car->m_controllerId, Id("Spikes"));
    EXPECT_EQ(car->m_nextPoint, 1u);
    EXPECT_EQ(Find("Crate")->m_position, D3DXVECTOR3(1, 2, 3));
    EXPECT_TRUE(logic->m_freeCars.empty());
}

TEST_F(GameLogicTest, ReleasedCarsReturnAndCountDown)
{
    LoadStandardLevel();
    logic->ReleaseCar(Id("Crate"), 999); // no controller object
    logic->ReleaseCar(Id("Crate"), Id("Mover")); // no agent
    logic->ReleaseCar(Id("Crate"), Id("Spikes")); // an agent that is no controller
    // The id returns to the pool whatever the controller id leads to. Duplicates are not filtered,
    // so the same car released three times is listed three times.
    EXPECT_EQ(logic->m_freeCars.size(), 3u);

    auto* agent = Find("Spikes")->GetComponentAs<Logic::Agent>(Logic::Agent::Family);
    agent->m_behaviour = std::make_unique<Logic::TrafficController>();
    auto* controller = static_cast<Logic::TrafficController*>(agent->GetBehaviour());
    // One car out: the first release brings the count to 0, and the second must leave it there.
    controller->m_activeCars = 1;
    logic->ReleaseCar(Id("Crate"), Id("Spikes"));
    EXPECT_EQ(controller->m_activeCars, 0);
    logic->ReleaseCar(Id("Crate"), Id("Spikes"));
    EXPECT_EQ(controller->m_activeCars, 0) << "never below 0";
}

TEST_F(GameLogicTest, RespawnSetsThePlayersClockFromTheCheckpoint)
{
    LoadStandardLevel();
    // The checkpoint holds a yaw of 0.5 and a clock of 200. The clock then runs on to 250, and the
    // respawn must wind it back instead of keeping the time since the checkpoint.
    factory->SetCheckpoint(Id("Player"), 0.5f, 200.0);
    Player()->m_elapsed = 250.0f;
    Engine::Send<Engine::FactoryCleanEvent>(std::string(), 1);
    factory->Update();
    EXPECT_EQ(Player()->m_elapsed, 200.0f);
    EXPECT_EQ(Player()->m_yaw, 0.5f);
}

TEST(GameLogicAlone, WithoutAFactoryItKeepsItsCreatorsAndStillWorks)
{
    // Has to exist before the logic, whose constructor raises the assert that is looked for below.
    TestSupport::RecordingAsserts asserts;
    {
        Logic::GameLogic logic;
        EXPECT_TRUE(asserts.Saw("Factory engine is currently not available"));
        // Even without a factory the component list exists, so adding and removing still work.
        ASSERT_NE(logic.m_components, nullptr);
        Engine::Object object("Mover");
        Logic::Movement movement(&object);
        object.AddComponent(&movement);
        logic.AddComponent(&movement);
        EXPECT_EQ(logic.m_components->size(), 1u);
        // The list holds plain pointers, so the local movement is taken out before it goes out of
        // scope.
        logic.RemoveComponent(&movement);
        EXPECT_TRUE(logic.m_components->empty());
    }
    // Comes after the inner scope, so that the logic is destroyed while the event manager still
    // exists.
    Engine::EventManager::Destroy();
}
