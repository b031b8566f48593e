/*
 * Runs the physics system through its updates and checks what shows outside: the events sent, the
 * lists of bodies and shapes, and the positions and velocities written back to the objects. Tests
 * register their bodies first, then send level state 2, which builds the pair table, and then
 * step. State 3 restarts the level and keeps the table; state 0 empties the lists and drops it.
 * Bodies are moved through their object's position, which the next step picks up.
 */
#include "PhysicsWorld.h"

#include "Physics/ForceGenerators.h"

#include <string>
#include <vector>

using namespace PhysicsTest;

namespace
{
    // Stored axes come out this long instead of 1, so event vectors are compared with it.
    constexpr float Short = 0.998308f;
}

// ---- The fixed step ----------------------------------------------------------------------------

struct StepCase
{
    const char* name;
    std::vector<float> frames;
    // One letter per entry in frames, 'n' where the frame runs none.
    std::string steps; // 'y' where the frame runs a step
};

class FixedStep : public World, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(FixedStep, RunsAtMostOneStepPerFrame)
{
    // A falling body shows each step as a change of velocity.
    Thing& faller = Add("Faller", {0, 0, 0}, 100.0f);
    Register(faller);
    std::string steps;
    for (float dt : GetParam().frames)
    {
        const float before = faller.body->m_velocity.y;
        system->Update(dt);
        // Gravity alters the velocity in every step this early in a fall, so an unchanged value
        // means that no step ran.
        steps += faller.body->m_velocity.y != before ? 'y' : 'n';
    }
    EXPECT_EQ(steps, GetParam().steps);
}

// In HalfSteps the time adds up to 1/120, then 2/120, which only equals the step, then 3/120,
// which exceeds it. From there every frame steps, although each brings only half a step of time.
// LongFrame brings thirty steps' worth and still runs one.
INSTANTIATE_TEST_SUITE_P(
    Frames, FixedStep,
    ::testing::Values(
        // After two frames the float accumulator holds exactly 1/60, which is not more than 1/60.
        StepCase{"HalfSteps", std::vector<float>(6, 1.0f / 120.0f), "nnyyyy"},
        StepCase{"LongFrame", {0.5f}, "y"},
        StepCase{"ExactStep", {1.0f / 60.0f, 1.0f / 60.0f}, "ny"},
        // Warmed up, a frame of no time still steps: one step per frame whatever dt.
        StepCase{"WarmedUpZero", {1.0f / 120.0f, 1.0f / 120.0f, 1.0f / 120.0f, 0.0f}, "nnyy"}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// ---- Contacts and their events ------------------------------------------------------------------

class Contacts : public World
{
protected:
    void SetUp() override
    {
        World::SetUp();
        log.Listen();
    }

    // Take hands over the events logged since the last Take and empties the log, so each check
    // sees only the steps just run.
    EventLog log;
};

// Five steps of overlap give one begin event and three steps apart give one end event: events mark
// changes, not states.
TEST_F(Contacts, AContactBeginsOnceAndEndsInTheFirstStepWithoutIt)
{
    Thing& wall = LevelBox("Wall", {0, 0, 0}, {1, 5, 5});
    Thing& enemy = ActorBox("Enemy", {5, 0, 0}, {1, 1, 1}, 0.0f); // kinematic: moves only as told
    LevelState(2);

    // This step does more than show silence. The enemy is 3 units from the wall, within the
    // margin, so the axis between them is stored. The begin event later carries that axis; without
    // this step it would carry the table's initial (0, 1, 0).
    Steps(1);
    EXPECT_TRUE(log.Take().empty());
    enemy.object->m_position = D3DXVECTOR3(1.5f, 0, 0);
    Steps(5);
    auto seen = log.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, "ActorEnvironmentCollision");
    EXPECT_EQ(seen[0].id, enemy.object->GetId());
    EXPECT_EQ(seen[0].otherId, wall.object->GetId());
    EXPECT_TRUE(seen[0].began);
    EXPECT_NEAR(seen[0].vector.x, Short, 1e-5f); // the wall's face toward the enemy

    enemy.object->m_position = D3DXVECTOR3(8, 0, 0);
    Steps(3);
    seen = log.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].began);
    EXPECT_NEAR(seen[0].vector.x, Short, 1e-5f);
}

// Contacts are tracked by shape, not by body. The two boxes span x -7 to 3 and -3 to 7, so the
// enemy, at -1 to 1, overlaps both, and the two events name the same object.
TEST_F(Contacts, TwoShapesOfOneObjectGiveTwoEvents)
{
    Thing& floor = Add("Floor", {0, 0, 0}, 0.0f);
    Attach(floor, Shape<Physics::AABox>({5, 1, 5}, Physics::EnvironmentRole, true, {-2, 0, 0}));
    Attach(floor, Shape<Physics::AABox>({5, 1, 5}, Physics::EnvironmentRole, true, {2, 0, 0}));
    // Comes after both Attach calls, since registering a body files the shapes it has at that
    // moment.
    Register(floor);
    ActorBox("Enemy", {0, 1.5f, 0}, {1, 1, 1}, 0.0f);
    LevelState(2);
    Steps(2);
    const auto seen = log.Take();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].otherId, floor.object->GetId());
    EXPECT_EQ(seen[1].otherId, floor.object->GetId());
}

// Only the distance between the two positions counts, not the size of the enemy's box.
TEST_F(Contacts, ATriggerSphereReportsEntryAndExitByTheBodiesDistance)
{
    Thing& trigger = TriggerSphere("Goal", {0, 0, 0}, 10.0f);
    Thing& enemy = ActorBox("Enemy", {20, 0, 0}, {1, 1, 1}, 0.0f);
    LevelState(2);
    Steps(1);
    EXPECT_TRUE(log.Take().empty());

    enemy.object->m_position = D3DXVECTOR3(9.9f, 0, 0);
    Steps(2);
    auto seen = log.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, "TriggerCollision");
    EXPECT_EQ(seen[0].id, trigger.object->GetId());
    EXPECT_TRUE(seen[0].began);

    // The box still reaches in to x = 9, yet the trigger reports an exit, because the distance of
    // 10 is no longer less than the radius.
    enemy.object->m_position = D3DXVECTOR3(10.0f, 0, 0); // on the radius is outside
    Steps(1);
    seen = log.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].began);
}

TEST_F(Contacts, ATriggerAndAFloorWithTheSameNumberDoNotHideEachOther)
{
    // Pair indices: enemy 0, floors 1 and 2. Trigger indices: 0, 1, 2. Floor 2 and trigger 2 share a number.
    Thing& enemy = ActorBox("Enemy", {0, 1.5f, 0}, {1, 1, 1}, 0.0f);
    LevelBox("FarFloor", {500, 0, 0}, {5, 1, 5});
    Thing& floor = LevelBox("Floor", {0, 0, 0}, {5, 1, 5});
    // These two sit far from everything and serve only to push the third trigger's index up to 2.
    TriggerSphere("T0", {-500, 0, 0}, 1.0f);
    TriggerSphere("T1", {-500, 0, 0}, 1.0f);
    Thing& trigger = TriggerSphere("T2", {0, 0, 0}, 10.0f);
    // The test proves nothing unless the two numbers really match, so that is checked first.
    ASSERT_EQ(floor.body->m_primitives[0]->m_pairIndex, trigger.body->m_primitives[0]->m_triggerIndex);
    LevelState(2);

    Steps(1);
    EXPECT_EQ(log.Take().size(), 2u); // the floor and the trigger begin

    // Only the trigger leaves. The floor contact goes on under the same number and must stay
    // silent; if contacts were told apart by number alone, it would mask this exit.
    trigger.object->m_position = D3DXVECTOR3(0, 0, 300);
    Steps(1);
    auto seen = log.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, "TriggerCollision");
    EXPECT_FALSE(seen[0].began);

    enemy.object->m_position = D3DXVECTOR3(0, 50, 0);
    Steps(1);
    seen = log.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, "ActorEnvironmentCollision");
    EXPECT_FALSE(seen[0].began);
}

TEST_F(Contacts, ThePlayersTriggerBoxReportsTheLevelItOverlaps)
{
    // The trigger box is wider than the solid box: it touches the ledge first.
    Thing& player = Player("Player", {0, 50, 0}, {5, 10, 5}, {6, 11, 6});
    // The ledge starts at x = 5.5. The solid box ends at 5 and misses it by half a unit, while the
    // trigger box ends at 6 and overlaps by as much.
    Thing& ledge = LevelBox("Ledge", {6.5f, 50, 0}, {1, 1, 1});
    LevelState(2);
    Steps(1);
    const auto seen = log.Take();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].type, "PlayerTriggerEnvironment");
    EXPECT_EQ(seen[0].id, player.object->GetId());
    EXPECT_EQ(seen[0].otherId, ledge.object->GetId());
    EXPECT_TRUE(seen[0].began);
}

// The enemy overlaps the floor throughout. After the restart the same overlap counts as new, so a
// second begin event arrives with no end event between the two.
TEST_F(Contacts, ARestartForgetsOpenContactsWithoutEndingThem)
{
    ActorBox("Enemy", {0, 1.5f, 0}, {1, 1, 1}, 0.0f);
    LevelBox("Floor", {0, 0, 0}, {5, 1, 5});
    LevelState(2);
    Steps(1);
    ASSERT_EQ(log.Take().size(), 1u);

    // Plants an axis other than the initial one, so that the check after the restart shows the
    // entry being set back to (0, 1, 0). Enemy and floor hold indices 0 and 1 from the order in
    // which they were added.
    system->Pairs().Entry(0, 1) = D3DXVECTOR3(1, 0, 0);
    LevelState(3);
    EXPECT_EQ(system->Pairs().Entry(0, 1).y, 1.0f);
    EXPECT_TRUE(log.Take().empty());
    Steps(1);
    const auto seen = log.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].began);
}

TEST_F(Contacts, ARemovedWallEndsItsContact)
{
    Thing& wall = LevelBox("Wall", {0, 0, 0}, {1, 5, 5});
    ActorBox("Enemy", {1.5f, 0, 0}, {1, 1, 1}, 0.0f);
    LevelState(2);
    Steps(1);
    ASSERT_EQ(log.Take().size(), 1u);

    // Removing the body sends nothing by itself; the next step finds the old contact missing and
    // ends it, still naming the wall's object.
    system->RemoveComponent(wall.body);
    EXPECT_TRUE(system->Environment().empty());
    Steps(1);
    const auto seen = log.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].began);
    EXPECT_EQ(seen[0].otherId, wall.object->GetId());
}

// The contact array limits what the resolver is given, not what is reported: six overlaps find no
// room in it, yet each floor raises its event.
TEST_F(Contacts, BeyondTheArrayOverlapsStillRaiseEvents)
{
    // Has mass, unlike the other enemies here, so that it falls and the resolver has a velocity to
    // stop.
    Thing& enemy = ActorBox("Enemy", {0, 1.5f, 0}, {1, 1, 1}, 100.0f);
    const int floors = Physics::CollisionData::MaxContacts + 6;
    for (int i = 0; i < floors; ++i)
        LevelBox("Floor" + std::to_string(i), {0, 0, 0}, {5, 1, 5});
    LevelState(2);
    Steps(1);
    EXPECT_EQ(system->Collisions().contactCount, Physics::CollisionData::MaxContacts);
    EXPECT_EQ(static_cast<int>(log.Take().size()), floors);
    EXPECT_NEAR(enemy.body->m_velocity.y, 0.0f, 1e-5f); // the fall into the floors was stopped
}

// The faller has no shapes and no table is built, so the step runs with no contact to resolve.
TEST_F(Contacts, WithoutContactsTheStepStillWritesBack)
{
    Thing& faller = Add("Faller", {0, 100, 0}, 100.0f);
    Register(faller);
    faller.object->m_velocity = D3DXVECTOR3(60, 0, 0);
    Steps(1);
    EXPECT_NEAR(faller.object->m_position.x, 1.0f, 1e-6f);
    // One step from rest: (0 - 2.5) * 0.980134 = -2.45034, the pull of gravity followed by the
    // damping.
    EXPECT_NEAR(faller.object->m_velocity.y, -2.45034f, 1e-5f);
    // The matrix keeps the x translation in _41. It must equal the position exactly, so it is
    // rebuilt after the move.
    EXPECT_EQ(faller.object->m_matrix._41, faller.object->m_position.x);
}

// ---- Registration and level states ---------------------------------------------------------------

using Registration = World;

// Pair indices and trigger indices are counted separately. The player's solid box and trigger box
// take 0 and 1 and the floor takes 2, while the sphere gets trigger index 0. The table therefore
// has three entries a side, with none for the sphere.
TEST_F(Registration, FilesShapesByRoleAndHandsOutIndices)
{
    Thing& player = Player("Player", {0, 0, 0}, {5, 10, 5}, {6, 11, 6});
    Thing& floor = LevelBox("Floor", {0, -20, 0}, {100, 5, 100});
    Thing& goal = TriggerSphere("Goal", {0, 0, 0}, 3.0f);
    EXPECT_EQ(system->Actors().size(), 1u);
    EXPECT_EQ(system->PlayerTriggers().size(), 1u);
    EXPECT_EQ(system->Triggers().size(), 1u);
    EXPECT_EQ(system->Environment().size(), 1u);
    EXPECT_EQ(system->ActorRecords().size(), 1u);
    EXPECT_EQ(system->PlayerTriggerRecords().size(), 1u);
    EXPECT_EQ(player.body->m_primitives[0]->m_pairIndex, 0u);
    EXPECT_EQ(player.body->m_primitives[1]->m_pairIndex, 1u);
    EXPECT_EQ(floor.body->m_primitives[0]->m_pairIndex, 2u);
    EXPECT_EQ(goal.body->m_primitives[0]->m_triggerIndex, 0u);
    EXPECT_EQ(system->PlayerState(), player.body->m_playerState);
    EXPECT_EQ(system->Friction()->m_playerId, player.object->GetId());
    EXPECT_EQ(player.body->m_system, system);

    LevelState(2);
    EXPECT_EQ(system->Pairs().Size(), 3u);
    // Unloading empties the lists at once; the bodies are not removed one by one.
    LevelState(0);
    EXPECT_FALSE(system->Pairs().Built());
    EXPECT_TRUE(system->Actors().empty());
    EXPECT_TRUE(system->Environment().empty());
    EXPECT_TRUE(system->ActorRecords().empty());
}

TEST_F(Registration, ABodyRegisteredAfterTheTableWaitsForTheNextLoad)
{
    // A collectible brought back by a restart registers again after the table was built.
    EventLog log;
    log.Listen();
    LevelBox("Floor", {0, 0, 0}, {5, 1, 5});
    ActorBox("Enemy", {50, 0, 0}, {1, 1, 1}, 0.0f);
    LevelState(2);
    // Overlaps the floor from the start, so only its index, 2 in a table of size 2, keeps it out
    // of the collisions.
    Thing& late = ActorBox("Late", {0, 1.5f, 0}, {1, 1, 1}, 0.0f);
    EXPECT_EQ(late.body->m_primitives[0]->m_pairIndex, 2u);
    EXPECT_EQ(system->Pairs().Size(), 2u);

    Steps(2);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(system->Collisions().contactCount, 0u);
    // A restart resets the table's entries but does not resize it, so the late body stays left
    // out.
    LevelState(3);
    Steps(1);
    EXPECT_TRUE(log.Take().empty());

    // A second build (without an unload between) replaces the table and takes the late body in.
    LevelState(2);
    EXPECT_EQ(system->Pairs().Size(), 3u);
    Steps(1);
    EXPECT_EQ(log.Take().size(), 1u);
    LevelState(0);
    EXPECT_EQ(system->Pairs().Size(), 0u);
}

// Both bodies stand at the same place with the same shape, so only their identity tells which one
// was removed.
TEST_F(Registration, RemovingABodyTakesItsShapesAndRecordsAlong)
{
    Thing& a = ActorBox("A", {0, 0, 0}, {1, 1, 1}, 10.0f);
    Thing& b = ActorBox("B", {0, 0, 0}, {1, 1, 1}, 10.0f);
    system->RemoveComponent(a.body);
    ASSERT_EQ(system->ActorRecords().size(), 1u);
    EXPECT_EQ(system->ActorRecords()[0].objectId, b.object->GetId());
    EXPECT_EQ(system->Actors()[0]->m_body, b.body);
    EXPECT_EQ(system->Bodies().size(), 1u);
    system->RemoveComponent(a.body); // not listed any more: harmless
    EXPECT_EQ(system->Bodies().size(), 1u);
}

TEST_F(Registration, LeavingBodiesKeepTheOthersInTheirOrder)
{
    // Level shapes and triggers, leaving from the middle by every way out, some while resting.
    std::vector<Thing*> level, triggers;
    // Boxes and triggers are added in turns, so the shared body list mixes both kinds while each
    // shape list holds just one. The check of the body order further down relies on this pattern.
    for (int i = 0; i < 6; ++i)
    {
        level.push_back(&LevelBox("Box" + std::to_string(i), {i * 100.0f, 0, 0}, {5, 5, 5}));
        triggers.push_back(&TriggerSphere("Goal" + std::to_string(i), {i * 100.0f, 50, 0}, 3.0f));
    }
    Steps(4); // the fast normalise of the objects' axes settles in two steps; triggers never rest
    EXPECT_EQ(system->RestingCount(), 6u);
    // Things without a body are skipped, so a destroyed one can stay in its vector without
    // upsetting the expected order.
    auto shapesOf = [](const std::vector<Thing*>& things) {
        std::vector<const Physics::Primitive*> out;
        for (const Thing* t : things)
            if (t->body)
                out.push_back(t->body->m_primitives[0]);
        return out;
    };
    // The object's component list is emptied first so that it keeps no pointer to the deleted
    // body. Nothing calls RemoveComponent here: deleting the body has to take it off the system's
    // lists.
    auto destroy = [](Thing& t) {
        t.object->m_components.clear();
        delete t.body;
        t.body = nullptr;
    };

    // Box1 is only removed, Box4 and Goal3 are only destroyed, and Goal0 is removed and then
    // destroyed, which must not disturb the lists a second time.
    system->RemoveComponent(level[1]->body);
    destroy(*level[4]);
    system->RemoveComponent(triggers[0]->body);
    destroy(*triggers[0]);
    destroy(*triggers[3]);
    // Box1 is off the system's lists but still has its body, so it must be dropped by hand or
    // shapesOf would expect its shape.
    level.erase(level.begin() + 1);
    triggers.erase(triggers.begin());
    level.push_back(&LevelBox("Late", {0, 0, 0}, {5, 5, 5}));
    const auto expected = shapesOf(level); // Box4's Thing stays, empty
    std::vector<const Physics::Primitive*> environment(system->Environment().begin(), system->Environment().end());
    EXPECT_EQ(environment, expected);
    std::vector<const Physics::Primitive*> listedTriggers(system->Triggers().begin(), system->Triggers().end());
    EXPECT_EQ(listedTriggers, shapesOf(triggers));
    // Each shape stores its own position in the list, so a removal from the middle has to renumber
    // the shapes behind it.
    for (size_t i = 0; i < system->Environment().size(); ++i)
        EXPECT_EQ(system->Environment()[i]->m_listIndex, i);

    // The body list in registration order: boxes and triggers in turns, then the late box.
    std::vector<const Physics::Body*> bodies(system->Bodies().begin(), system->Bodies().end());
    std::vector<const Physics::Body*> registered;
    for (size_t i = 0; i < 6; ++i)
    {
        // Box i is things[2 * i] and Goal i is things[2 * i + 1]. Box1, things[2], is left out by
        // name because its body still exists although it was removed.
        for (const Thing* t : {things[2 * i].get(), things[2 * i + 1].get()})
            if (t->body && t != things[2].get())
                registered.push_back(t->body);
    }
    registered.push_back(level.back()->body);
    EXPECT_EQ(bodies, registered);

    // Listed twice: one removal takes one node and every shape of the body.
    Thing& twice = *level[0];
    // With five level shapes and nine bodies listed, registering Box0 again makes six and ten. The
    // removal takes both entries of its shape but one of the body, leaving four and nine.
    Register(twice);
    EXPECT_EQ(system->Bodies().size(), registered.size() + 1);
    EXPECT_EQ(system->Environment().size(), expected.size() + 1);
    system->RemoveComponent(twice.body);
    EXPECT_EQ(system->Bodies().size(), registered.size());
    EXPECT_EQ(system->Environment().size(), expected.size() - 1);
    Steps(4); // every body is listed once again: the level bodies rest again
    // Counts bodies, not shapes: Box0 is still listed as a body and rests, although its shape has
    // left the environment list.
    EXPECT_EQ(system->RestingCount(), expected.size());
}

// The system points at the contact state of the player registered last. Deleting the first player
// must leave that pointer alone; deleting the second must clear it, or the next step would use
// freed memory.
TEST_F(Registration, ADestroyedPlayerBodyClearsOnlyItsOwnContactState)
{
    Thing& first = Player("First", {0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    Thing& second = Player("Second", {0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(system->PlayerState(), second.body->m_playerState);

    first.object->m_components.clear();
    delete first.body;
    first.body = nullptr;
    EXPECT_EQ(system->PlayerState(), second.body->m_playerState);
    EXPECT_EQ(system->Bodies().size(), 1u);
    EXPECT_EQ(system->Actors().size(), 1u);

    second.object->m_components.clear();
    delete second.body;
    second.body = nullptr;
    EXPECT_EQ(system->PlayerState(), nullptr);
    EXPECT_TRUE(system->Bodies().empty());
    Steps(1); // no state left to touch
}

// While the grace flag is up the player is not marked airborne. Either way of losing the flag sets
// m_airborne.
TEST_F(Registration, TheGraceFlagDropsWhenThePlayerIsInContactOrItsTimerRunsOut)
{
    Thing& player = Player("Player", {0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    Physics::PlayerContactState* state = player.body->m_playerState;
    Steps(1);
    EXPECT_TRUE(state->grace);
    EXPECT_FALSE(state->third);
    EXPECT_FALSE(player.object->m_airborne);

    // A step takes 1/60, about 0.0167: the first leaves roughly 0.0033 on the timer and the second
    // uses it up, so the flag falls one step later.
    state->graceTimer = 0.02f;
    Steps(1);
    EXPECT_TRUE(state->grace);
    Steps(1);
    EXPECT_FALSE(state->grace);
    EXPECT_TRUE(player.object->m_airborne);

    // Flag and airborne mark are set back by hand. Five seconds on the timer rule out its running
    // out, so the contact alone must drop the flag, and it also clears the time left.
    state->grace = true;
    player.object->m_airborne = false;
    state->inContact = true;
    state->graceTimer = 5.0f;
    Steps(1);
    EXPECT_FALSE(state->grace);
    EXPECT_EQ(state->graceTimer, 0.0f);
    EXPECT_TRUE(player.object->m_airborne);
}
