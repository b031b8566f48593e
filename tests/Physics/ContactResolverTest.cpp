/*
 * Checks the contact solver's position and velocity passes, first on tiny hand-built scenes with
 * known answers, then on seeded random ones against a plain reference loop. The small tests fill a
 * list of contacts between a heavy body and immovable ones, run a pass and read results from both
 * the bodies and the contacts. Contacts hold pointers to bodies, so an impulse through one contact
 * changes the speed seen by the others that share the body. That sharing is why the order of
 * resolution matters and why the random test must put velocities back between its two runs.
 */
#include "PhysicsWorld.h"

#include "Physics/ContactResolver.h"
#include "Physics/VectorMath.h"

#include "Engine/Utilities.h"
#include "Platform/Random.h"

#include <memory>
#include <string>
#include <vector>

using namespace PhysicsTest;

namespace
{
    // A normal slightly shorter than unit length, so that one impulse does not quite cancel the
    // approach.
    constexpr float Short = 0.998308f;

    // One movable body and two of mass 0, which no impulse or correction moves. Each test builds
    // its own, so nothing carries over.
    struct Bench
    {
        std::unique_ptr<Thing> player = MakeThing("Player", {0, 0, 0}, 100.0f);
        std::unique_ptr<Thing> floor = MakeThing("Floor", {0, -10, 0}, 0.0f);
        std::unique_ptr<Thing> wall = MakeThing("Wall", {10, 0, 0}, 0.0f);
        Physics::ContactResolver resolver;
        std::vector<Physics::Contact> contacts;

        // The returned reference lasts only until the next call, since growing the vector may move
        // its contacts. Use it before adding another, or index into the list.
        Physics::Contact& Touch(Physics::Body* first, Physics::Body* second, const D3DXVECTOR3& normal, float penetration = 0.0f)
        {
            Physics::Contact c;
            c.first = first;
            c.second = second;
            c.normal = normal;
            c.penetration = penetration;
            contacts.push_back(c);
            return contacts.back();
        }

        uint32_t Count() const { return static_cast<uint32_t>(contacts.size()); }
    };
}

// The floor cannot move, so the player takes the whole 0.04 correction, and one iteration is
// enough.
TEST(ResolvePositions, LiftsThePlayerOutOfAKinematicFloor)
{
    Bench b;
    b.Touch(b.player->body, b.floor->body, {0, 1, 0}, 0.04f);
    b.resolver.ResolvePositions(b.contacts.data(), b.Count());
    EXPECT_NEAR(b.player->body->m_position.y, 0.04f, 1e-6f);
    EXPECT_NEAR(b.contacts[0].penetration, 0.0f, 1e-6f);
    EXPECT_EQ(b.floor->body->m_position.y, -10.0f);
    EXPECT_EQ(b.resolver.m_positionIterationsUsed, 1u);
    // The world matrix follows the move.
    EXPECT_NEAR(b.player->body->m_world._42, 0.04f, 1e-6f);
}

// A penetration of exactly 0.01 is tolerated: no iteration is spent and the stored depth stays as
// it was.
TEST(ResolvePositions, LeavesAContactAtTheEpsilonAlone)
{
    Bench b;
    b.Touch(b.player->body, b.floor->body, {0, 1, 0}, 0.01f);
    b.resolver.ResolvePositions(b.contacts.data(), b.Count());
    EXPECT_EQ(b.player->body->m_position.y, 0.0f);
    EXPECT_EQ(b.contacts[0].penetration, 0.01f);
    EXPECT_EQ(b.resolver.m_positionIterationsUsed, 0u);
}

TEST(ResolvePositions, CorrectsTheOtherContactsOfTheMovedBody)
{
    Bench b;
    b.Touch(b.player->body, b.floor->body, {0, 1, 0}, 0.5f);
    // The slanted normal shares the player with the floor contact. Lifting the player 0.5 along y
    // moves it 0.5 * 0.8 = 0.4 along this normal, so the depth goes from 0.2 to -0.2. Were the old
    // 0.2 kept, the player would be pushed again and end above 0.5.
    b.Touch(b.player->body, b.wall->body, {0.6f, 0.8f, 0}, 0.2f);
    b.resolver.ResolvePositions(b.contacts.data(), b.Count());
    EXPECT_NEAR(b.player->body->m_position.y, 0.5f, 1e-6f);
    EXPECT_NEAR(b.contacts[1].penetration, 0.2f - 0.5f * 0.8f, 1e-6f);
}

TEST(ResolveVelocities, OneImpulseLeavesTheShortNormalsRemainder)
{
    Bench b;
    b.player->body->m_velocity = D3DXVECTOR3(0, -30, 0);
    Physics::Contact& c = b.Touch(b.player->body, b.floor->body, {0, Short, 0});
    Physics::ResolveContactVelocity(c, 1.0f / 60.0f);
    // The closing speed is 30 * 0.998308 = 29.949, and applying it along the short normal gives
    // back 29.949 * 0.998308 = 29.899, leaving about -0.101.
    EXPECT_NEAR(b.player->body->m_velocity.y, -0.101f, 5e-4f);
    // The contact keeps the speed from before the impulse, not the remainder.
    EXPECT_NEAR(c.separatingVelocity, -30.0f * Short, 1e-4f);
    EXPECT_EQ(b.floor->body->m_velocity.y, 0.0f);
}

TEST(ResolveVelocities, FurtherIterationsBringTheFallToRest)
{
    Bench b;
    b.player->body->m_velocity = D3DXVECTOR3(0, -30, 0);
    b.Touch(b.player->body, b.floor->body, {0, Short, 0});
    // Each impulse leaves about 0.0034 of the speed: -30 becomes -0.101, then about -0.0003,
    // already inside the tolerance.
    b.resolver.ResolveVelocities(b.contacts.data(), b.Count(), 1.0f / 60.0f);
    EXPECT_NEAR(b.player->body->m_velocity.y, 0.0f, 1e-3f);
    EXPECT_EQ(b.floor->body->m_velocity.y, 0.0f);
}

TEST(ResolveVelocities, ResolvesTheFastestClosingContactFirst)
{
    // Separating velocities -3 (along x) and -5 (along (0.6, 0.8)): taking -5 first stops the
    // body dead; taking -3 first would leave it moving at (1.92, -1.44).
    Bench b;
    b.player->body->m_velocity = D3DXVECTOR3(-3, -4, 0);
    b.Touch(b.player->body, b.wall->body, {1, 0, 0});
    b.Touch(b.player->body, b.floor->body, {0.6f, 0.8f, 0});
    b.resolver.ResolveVelocities(b.contacts.data(), b.Count(), 1.0f / 60.0f);
    EXPECT_NEAR(b.player->body->m_velocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(b.player->body->m_velocity.y, 0.0f, 1e-5f);
}

TEST(ResolveVelocities, AnImmovablePairDoesNotStallTheOthers)
{
    // The two kinematic bodies close fastest, yet no impulse can change them.
    Bench b;
    b.floor->body->m_velocity = D3DXVECTOR3(0, -50, 0);
    b.player->body->m_velocity = D3DXVECTOR3(0, -5, 0);
    // This pair closes at 50 against the player's 5, but its inverse masses sum to zero. Choosing
    // it by speed alone would use up the iterations without change.
    b.Touch(b.floor->body, b.wall->body, {0, 1, 0});
    b.Touch(b.player->body, b.wall->body, {0, 1, 0});
    b.resolver.ResolveVelocities(b.contacts.data(), b.Count(), 1.0f / 60.0f);
    EXPECT_NEAR(b.player->body->m_velocity.y, 0.0f, 1e-6f);
    EXPECT_EQ(b.floor->body->m_velocity.y, -50.0f);

    // Positions: a pair that cannot move is not moved.
    b.contacts[0].penetration = 1.0f;
    b.resolver.ResolvePositions(b.contacts.data(), b.Count());
    EXPECT_EQ(b.floor->body->m_position.y, -10.0f);
    EXPECT_EQ(b.wall->body->m_position.x, 10.0f);
}

// The velocity pass evaluates again only the contacts of bodies an impulse changed, and finds the
// closing contact by a tournament; a full evaluation of every contact before every impulse and a
// scan in array order must give the same bits.
TEST(ResolveVelocities, MatchesEvaluatingEveryContactBeforeEveryImpulse)
{
    Platform::SeedRand(5);
    auto uniform = [](float lo, float hi) { return lo + (hi - lo) * float(Platform::Rand()) / Platform::kRandMax; };
    for (int scene = 0; scene < 40; ++scene)
    {
        // A few bodies, dynamic and kinematic, touching each other in many contacts.
        std::vector<std::unique_ptr<Thing>> bodies;
        for (int i = 0; i < 8; ++i)
        {
            // Bodies 0, 3 and 6 get mass 0, so some contacts can join two immovable bodies and
            // must be passed over.
            bodies.push_back(MakeThing("Body" + std::to_string(i), {0, 0, 0}, i % 3 == 0 ? 0.0f : uniform(1, 100)));
            bodies.back()->body->m_velocity = D3DXVECTOR3(uniform(-30, 30), uniform(-30, 30), uniform(-30, 30));
            bodies.back()->body->m_acceleration = D3DXVECTOR3(0, uniform(-150, 0), 0);
        }
        std::vector<Physics::Contact> contacts;
        for (int k = 0; k < 3 + scene; ++k)
        {
            if (k % 6 == 5)
            {
                // The same contact again: its separating velocity ties with the earlier one's.
                contacts.push_back(contacts[Platform::Rand() % contacts.size()]);
                continue;
            }
            Physics::Contact c;
            c.first = bodies[Platform::Rand() % 8]->body;
            // Both picks may be the same body; its relative velocity is zero, so such a contact
            // never counts as closing.
            c.second = bodies[Platform::Rand() % 8]->body;
            D3DXVECTOR3 n(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
            Engine::Normalize(n, c.normal);
            c.restitution = k % 4 == 0 ? 0.5f : 0.0f;
            contacts.push_back(c);
        }
        std::vector<D3DXVECTOR3> start;
        for (auto& b : bodies)
            start.push_back(b->body->m_velocity);

        // The plain pass.
        std::vector<Physics::Contact> plain = contacts;
        const uint32_t count = static_cast<uint32_t>(plain.size());
        // The budget is five impulses per contact. The resolver has to stop at the same point, or
        // scenes that run out of iterations would differ.
        for (uint32_t iteration = 0; iteration < 5 * count; ++iteration)
        {
            for (Physics::Contact& c : plain)
                c.separatingVelocity = Physics::Dot(Physics::Sub(c.first->m_velocity, c.second->m_velocity), c.normal);
            float best = 0.0f;
            Physics::Contact* chosen = nullptr;
            for (Physics::Contact& c : plain)
            {
                // The strict comparison from zero ignores resting and separating contacts, and
                // gives a tie to the earlier contact.
                if (c.separatingVelocity < best && c.first->m_inverseMass + c.second->m_inverseMass > 0.0f)
                {
                    best = c.separatingVelocity;
                    chosen = &c;
                }
            }
            if (!chosen)
                break;
            Physics::ResolveContactVelocity(*chosen, Physics::System::StepSeconds);
        }
        std::vector<D3DXVECTOR3> plainVelocities;
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            plainVelocities.push_back(bodies[i]->body->m_velocity);
            // Both runs act on the same bodies, so the second must start from the saved
            // velocities.
            bodies[i]->body->m_velocity = start[i];
        }

        Physics::ContactResolver resolver;
        resolver.ResolveVelocities(contacts.data(), count, Physics::System::StepSeconds);
        for (size_t i = 0; i < bodies.size(); ++i)
            EXPECT_TRUE(Physics::SameBits(bodies[i]->body->m_velocity, plainVelocities[i])) << "scene " << scene << ", body " << i;
        for (uint32_t i = 0; i < count; ++i)
        {
            EXPECT_TRUE(Physics::SameBits(contacts[i].separatingVelocity, plain[i].separatingVelocity)) << "scene " << scene << ", contact " << i;
            // Duplicate contacts would move the bodies alike whichever was chosen, so the values
            // stored in each contact are compared as well.
            EXPECT_TRUE(Physics::SameBits(contacts[i].impulse, plain[i].impulse)) << "scene " << scene << ", contact " << i;
        }
    }
}
