// Removals, level loads, restarts and respawns carried out by the factory's Update.

#include "FactoryFixture.h"

#include <cmath>

using namespace TestSupport;

namespace
{
    // Starts each test with three active objects holding four components: two on Player, one each
    // on Coin and Wall.
    struct FactoryUpdate : FactoryFixture
    {
        void SetUp() override
        {
            // The base goes first because Load needs the factory and its creators.
            FactoryFixture::SetUp();
            WriteArchive({{"Player", Entry(At(0, 5, 0), {{"Player", {}}, {"Body", {}}})},
                          {"Coin", Entry(At(3, 1, 0), {{"Particle", {}}})},
                          {"Wall", Entry(At(9, 0, 0), {{"Body", {}}})}});
            WriteLevel("Prototype.level", "Player\nCoin\nWall\n");
            // A fatal failure in SetUp makes the test framework skip the test body, so no test
            // runs on a half-built level.
            ASSERT_TRUE(Load("Prototype.level"));
            // The load has already sent its own state and logged Initialize and Register lines;
            // clearing both lets the tests count from zero.
            states.clear();
            log.clear();
        }

        // Sending just sets the factory's pending flags and next level; the work is done by the
        // following Update.
        void Clean(const std::string& level, int32_t mode) { Engine::Send<Engine::FactoryCleanEvent>(level, mode); }
    };
}

TEST_F(FactoryUpdate, RemovedObjectComesBackRegisteredExactlyOnce)
{
    const uint32_t coin = Engine::Hash("Coin");
    // The pointer stays usable after the removal, because removing shuts the component down and
    // unregisters it without deleting it.
    Engine::IComponent* particle = Find("Coin")->GetComponent(Engine::Hash("Particle"));
    factory->QueueRemoval(coin);
    factory->QueueRemoval(coin); // picked up twice in one frame
    // An id that no object has is passed over.
    factory->QueueRemoval(Engine::Hash("Nothing"));
    factory->Update();
    EXPECT_TRUE(Find("Coin")->m_inactive);
    EXPECT_EQ(system.m_registered.count(particle), 0u);
    EXPECT_EQ(Count("Shutdown:Coin:Particle"), 1);

    // The first restart finds Coin inactive and resets, initialises and registers it. The next two
    // find it active and only reset it, which gives 3 resets but 1 Initialize. Registering again
    // each time would push the multiset count to 2 and then 3.
    for (int restart = 0; restart < 3; ++restart)
    {
        Clean("", 0);
        factory->Update();
        EXPECT_EQ(system.m_registered.count(particle), 1u) << restart;
    }
    EXPECT_FALSE(Find("Coin")->m_inactive);
    EXPECT_EQ(Count("Reset:Coin:Particle"), 3);
    EXPECT_EQ(Count("Initialize:Coin:Particle"), 1);
    EXPECT_EQ(states, (std::vector<int32_t>{3, 3, 3}));

    // Removed again, then everything cleared: the second unregistration is harmless.
    factory->QueueRemoval(coin);
    factory->Update();
    factory->ClearAll();
    EXPECT_TRUE(system.m_registered.empty());
    EXPECT_TRUE(factory->GetObjects().empty());
    // Removal and three restarts deleted nothing, so this one comes from ClearAll.
    EXPECT_EQ(Count("Delete:Coin:Particle"), 1);
}

TEST_F(FactoryUpdate, RestartPutsObjectsBackAtTheirStartTransform)
{
    Engine::Object* player = Find("Player");
    player->m_position = D3DXVECTOR3(50, 60, 70);
    player->m_velocity = D3DXVECTOR3(1, 1, 1);
    player->m_force = D3DXVECTOR3(2, 2, 2);
    player->m_airborne = true;
    player->m_matrix._41 = 9;
    Clean("", 0);
    factory->Update();
    // The y of 5 is the archive position from SetUp, not a zeroed vector.
    EXPECT_EQ(player->m_position.y, 5.0f);
    EXPECT_EQ(player->m_velocity.x, 0.0f);
    EXPECT_EQ(player->m_force.x, 0.0f);
    EXPECT_FALSE(player->m_airborne);
    EXPECT_EQ(player->m_matrix._41, 0.0f);
    // With _41 back at 0 this fits an identity matrix; a matrix filled with zeros would fail here.
    EXPECT_EQ(player->m_matrix._44, 1.0f);
    // Update clears the flag once the restart is done, so it does not repeat in the next frame.
    EXPECT_FALSE(factory->IsRestartPending());
}

TEST_F(FactoryUpdate, RespawnWithoutCheckpointAsksForTheLoseScreenAndMovesNothing)
{
    int loseScreens = 0;
    factory->Hooks().showLoseScreen = [&] { ++loseScreens; };
    Find("Player")->m_position = D3DXVECTOR3(1, 2, 3);
    Clean("", 1);
    factory->Update();
    EXPECT_EQ(loseScreens, 1);
    EXPECT_EQ(Find("Player")->m_position.z, 3.0f);
    // No component was reset, and the player stays where it was put.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(factory->IsRespawnPending());

    factory->Hooks().showLoseScreen = nullptr; // no user interface: nothing happens
    Clean("", 1);
    factory->Update();
    EXPECT_TRUE(log.empty());
}

TEST_F(FactoryUpdate, CheckpointIsLiftedAndUnknownIdsChangeNothing)
{
    Find("Player")->m_right = D3DXVECTOR3(0, 0, 1);
    factory->SetCheckpoint(Engine::Hash("Player"), 0.5f, 12.0);
    const Engine::Checkpoint& cp = factory->GetCheckpoint();
    // The player stands at 5 and the checkpoint is stored 30 higher.
    EXPECT_EQ(cp.m_position.y, 35.0f);
    EXPECT_EQ(cp.m_right.z, 1.0f);
    EXPECT_EQ(cp.m_time, 12.0);
    EXPECT_EQ(cp.m_yaw, 0.5f);
    factory->SetCheckpoint(Engine::Hash("Nobody"), 2.0f, 99.0);
    // The old checkpoint is kept whole: neither the id nor the time is taken from the failed call.
    EXPECT_EQ(factory->GetCheckpoint().m_id, Engine::Hash("Player"));
    EXPECT_EQ(factory->GetCheckpoint().m_time, 12.0);

    // Survives a restart.
    Clean("", 0);
    factory->Update();
    EXPECT_EQ(factory->GetCheckpoint().m_id, Engine::Hash("Player"));
}

TEST_F(FactoryUpdate, RespawnAtCheckpointSetsClockYawAndCamera)
{
    // The checkpoint's time however little it left: a death never gives time back.
    struct Case { float limit; double time; float elapsed; } cases[] = {{300, 200, 200}, {300, 280, 280}, {300, 299.5, 299.5f}};
    for (const Case& c : cases)
    {
        // The clock starts at -1, a value no case expects, so an update that leaves it alone
        // cannot pass.
        float limit = c.limit, elapsed = -1, yaw = 0, cameraYaw = 0;
        // The hook hands out pointers to this turn's locals and the factory writes the clock and
        // yaw through them, so both hooks are set anew for each case.
        factory->Hooks().playerClock = [&] { return Engine::PlayerClock{&limit, &elapsed, &yaw}; };
        factory->Hooks().setCameraYaw = [&](float y) { cameraYaw = y; };
        Engine::Object* player = Find("Player");
        player->m_position = D3DXVECTOR3(10, 0, 0);
        player->m_up = D3DXVECTOR3(0, 0, 1);
        factory->SetCheckpoint(player->GetId(), 0.25f, c.time);
        // Moved after the checkpoint was taken, so ending at x 10 and y 0 + 30 = 30 proves the
        // position came from the checkpoint.
        player->m_position = D3DXVECTOR3(90, 90, 90);
        player->m_force = D3DXVECTOR3(1, 1, 1);
        log.clear();

        Clean("", 1);
        factory->Update();
        EXPECT_EQ(elapsed, c.elapsed) << c.time;
        EXPECT_EQ(yaw, 0.25f);
        // The camera gets the player's yaw plus a quarter turn, pi / 2 as a float.
        EXPECT_EQ(cameraYaw, 0.25f + 1.5707964f);
        EXPECT_EQ(player->m_position.x, 10.0f);
        EXPECT_EQ(player->m_position.y, 30.0f);
        EXPECT_EQ(player->m_force.x, 0.0f);
        EXPECT_EQ(player->m_up.z, 1.0f) << "the up axis is left as it was";
        // The player is reset once, unlike the others, so a component's Reset has to bear being
        // called twice in a row.
        EXPECT_EQ(Count("Reset:Player:AI:Player"), 1);
        EXPECT_EQ(Count("Reset:Wall:Physics::Body"), 2) << "every other object is reset twice";
        EXPECT_EQ(Count("Reset:Coin:Particle"), 2);
    }
}

TEST_F(FactoryUpdate, CleanModesTable)
{
    // There is no Update between the cases, so flags from one are still set when the next arrives.
    // Mode 1 expecting restart false shows that a known mode rewrites all three.
    struct Case { int32_t mode; bool load, restart, respawn; } cases[] = {
        {0, false, true, false}, {1, false, false, true}, {2, true, false, false}, {3, true, true, false}};
    for (const Case& c : cases)
    {
        Clean("Level" + std::to_string(c.mode), c.mode);
        EXPECT_EQ(factory->IsLoadPending(), c.load) << c.mode;
        EXPECT_EQ(factory->IsRestartPending(), c.restart) << c.mode;
        EXPECT_EQ(factory->IsRespawnPending(), c.respawn) << c.mode;
        EXPECT_EQ(factory->GetNextLevel(), "Level" + std::to_string(c.mode));
    }
    // An unknown mode leaves the load and restart flags of mode 3 standing.
    Clean("Other", 7); // flags stay, the name changes
    EXPECT_TRUE(factory->IsLoadPending());
    EXPECT_TRUE(factory->IsRestartPending());
    EXPECT_EQ(factory->GetNextLevel(), "Other");
}

TEST_F(FactoryUpdate, LoadAndRestartClearLoadAndResetInOneUpdate)
{
    FakeSystem logic;
    logic.m_log = &log;
    // The load initialises the game logic through this global, so a second fake system takes its
    // place and counts the call.
    Engine::g_gameLogic = &logic;
    Engine::IComponent* oldParticle = Find("Coin")->GetComponent(Engine::Hash("Particle"));

    Clean("Prototype.level", 3);
    factory->Update();
    // The states give the order of the steps: 0 when the old objects are cleared, 2 when the level
    // is loaded, 3 after the restart.
    EXPECT_EQ(states, (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(logic.m_initializeCalls, 1);
    EXPECT_EQ(Count("Delete:Coin:Particle"), 1);
    EXPECT_EQ(system.m_registered.count(oldParticle), 0u);
    EXPECT_EQ(factory->GetObjects().size(), 3u);
    // Player 2, Coin 1, Wall 1: the new components alone, with none left over from the old level.
    EXPECT_EQ(system.m_registered.size(), 4u);
    // The restart runs after the load, so even the freshly built objects are reset once.
    EXPECT_EQ(Count("Reset:Coin:Particle"), 1);
    EXPECT_FALSE(GetLevelInfo()->m_loadPending);
    EXPECT_EQ(GetLevelInfo()->m_levelFile, "Prototype.level");

    // Mode 2 with no name: cleared, state 0, the record left pending.
    states.clear();
    Clean("", 2);
    factory->Update();
    EXPECT_EQ(states, std::vector<int32_t>{0});
    EXPECT_TRUE(factory->GetObjects().empty());
    EXPECT_TRUE(GetLevelInfo()->m_loadPending);
}
