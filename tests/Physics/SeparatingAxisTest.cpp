/*
 * Runs one actor shape against one level shape and checks whether they overlap, which axis the
 * pair table holds afterwards and what contact is written. Pair holds everything a test needs: two
 * bodies, a two-entry table and the contact data. Place must run first, Collide refreshes the
 * geometry before testing, and both the table entry and the contact count carry over from one
 * Collide to the next on the same Pair. Fixed cases come first; the last test compares
 * CollideNarrow with a plain version of the algorithm on random pairs.
 */
#include "PhysicsWorld.h"

#include "Physics/CollideShapes.h"
#include "Physics/Contact.h"
#include "Physics/PairTable.h"
#include "Physics/VectorMath.h"

#include "Engine/Utilities.h"
#include "Platform/Random.h"

#include <memory>

using namespace PhysicsTest;

namespace
{
    constexpr float Short = 0.998308f; // the fast normalise of an axis-aligned vector

    // Nothing here is registered with a physics system, so the indices, the table and the geometry
    // updates that a system would supply are handled by hand.
    struct Pair
    {
        std::unique_ptr<Thing> actor, level;
        Physics::Primitive* a = nullptr;
        Physics::Primitive* b = nullptr;
        Physics::PairTable table;
        Physics::CollisionData data;

        // Both indices are taken before Build, because the table is sized for the indices handed
        // out so far. Place relies on these two being 0 and 1.
        Pair()
        {
            table.NextIndex();
            table.NextIndex();
            table.Build();
        }

        // The actor gets a mass of 100 and the level body a mass of 0. The order of the indices
        // matters: Entry reads slot (0, 1), actor first and level shape second.
        void Place(const D3DXVECTOR3& actorAt, Physics::Primitive* actorShape, const D3DXVECTOR3& levelAt, Physics::Primitive* levelShape)
        {
            actor = MakeThing("Actor", actorAt, 100.0f);
            level = MakeThing("Level", levelAt, 0.0f);
            a = Attach(*actor, actorShape);
            b = Attach(*level, levelShape);
            a->m_pairIndex = 0;
            b->m_pairIndex = 1;
        }

        // Recomputes the shapes' geometry from where the bodies stand now. A test that writes a
        // body's position directly sees no effect on the shapes until this has run.
        void Update()
        {
            a->UpdateTransform(actor->body->m_position, a->m_halfExtents, *actor->body);
            b->UpdateTransform(level->body->m_position, b->m_halfExtents, *level->body);
        }

        // Returns the overlap result only; the axis is read through Entry and the contacts through
        // data, which is not cleared between calls.
        bool Collide()
        {
            Update();
            return Physics::CollideShapes(*a, *b, table, data);
        }

        // Returns a reference, so a test can plant a value before the collision and see afterwards
        // whether it was overwritten.
        D3DXVECTOR3& Entry() { return table.Entry(0, 1); }
    };

    void ExpectNear(const D3DXVECTOR3& v, const D3DXVECTOR3& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(v.x, expected.x, tolerance);
        EXPECT_NEAR(v.y, expected.y, tolerance);
        EXPECT_NEAR(v.z, expected.z, tolerance);
    }

    // The size is in half extents: the box reaches 1 to each side of its centre and is 2 units
    // wide.
    Physics::Primitive* UnitBox(int32_t role = Physics::ActorRole, bool solid = true)
    {
        return Shape<Physics::Box>({1, 1, 1}, role, solid);
    }
}

// 1 needs at least one point strictly above the plane and none below it; points above and below
// give 0. Everything else ends in -1, even a set with no point below. The heights in the first
// array are 1, 2 and 0, and the 0 counts for neither side, so the answer is 1.
TEST(WhichSide, CountsStrictSidesAndStopsAtAStraddle)
{
    const D3DXVECTOR3 above[] = {{0, 1, 0}, {3, 2, 0}, {0, 0, 0}};
    const D3DXVECTOR3 across[] = {{0, 1, 0}, {0, -1, 0}};
    const D3DXVECTOR3 flat[] = {{1, 0, 0}, {0, 0, 5}};
    const D3DXVECTOR3 up(0, 1, 0), origin(0, 0, 0);
    EXPECT_EQ(Physics::WhichSide(above, 3, origin, up), 1);
    EXPECT_EQ(Physics::WhichSide(across, 2, origin, up), 0);
    EXPECT_EQ(Physics::WhichSide(flat, 2, origin, up), -1);    // wholly in the plane
    EXPECT_EQ(Physics::WhichSide(nullptr, 0, origin, up), -1); // no vertices
    EXPECT_EQ(Physics::WhichSide(above, 3, origin, Physics::Negate(up)), -1);
}

// Each case: where the actor and the level shape stand, what the test reports and which axis the
// pair table then holds ((9, 9, 9) stands for "left as it was").
struct AxisCase
{
    const char* name;
    D3DXVECTOR3 actorAt;
    D3DXVECTOR3 levelAt;
    // Half extents for a box; the plane case leaves y at 0.
    D3DXVECTOR3 levelSize;
    bool plane;
    bool overlap;
    // Expected within 1e-5 per component, so a written axis has the fast normalise's length, not
    // 1.
    D3DXVECTOR3 entry;
};

class SeparatingAxisTable : public ::testing::TestWithParam<AxisCase>
{
};

TEST_P(SeparatingAxisTable, StoresTheAxisFromTheLevelShapeTowardTheActor)
{
    const AxisCase& c = GetParam();
    Pair pair;
    // The cast gives both branches of the conditional one pointer type; Plane and Box pointers
    // have no common type of their own.
    Physics::Primitive* level = c.plane ? static_cast<Physics::Primitive*>(Shape<Physics::Plane>(c.levelSize, Physics::EnvironmentRole, true))
                                        : Shape<Physics::Box>(c.levelSize, Physics::EnvironmentRole, true);
    pair.Place(c.actorAt, UnitBox(), c.levelAt, level);
    // No normalised axis can have components of 9, so a slot still holding them was never written.
    pair.Entry() = D3DXVECTOR3(9, 9, 9);
    EXPECT_EQ(pair.Collide(), c.overlap);
    ExpectNear(pair.Entry(), c.entry);
}

// In BesideWall the box spans x 2 to 4 and the wall -1 to 1. The box's own -x face already has the
// wall wholly in front of it, and its normal is negated to point back at the box. The closing
// lambda makes each name part of the test's name, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeparatingAxisTable,
    ::testing::Values(
        // x extents 8 apart: inside the 5 + 5 margin, so the faces decide; A's +x face separates.
        AxisCase{"Gap8", {0, 0, 0}, {10, 0, 0}, {1, 1, 1}, false, false, {-Short, 0, 0}},
        // 20 apart: rejected by the bounds, the entry untouched.
        AxisCase{"Gap20", {0, 0, 0}, {22, 0, 0}, {1, 1, 1}, false, false, {9, 9, 9}},
        // A unit box above a large plane: its bottom face separates, negated: (0, 0.998308, 0).
        AxisCase{"AbovePlane", {0, 3, 0}, {0, 0, 0}, {100000, 0, 100000}, true, false, {0, Short, 0}},
        // A box on the +x side of a wall: the wall's normal toward the box.
        AxisCase{"BesideWall", {3, 0, 0}, {0, 0, 0}, {1, 5, 5}, false, false, {Short, 0, 0}},
        // Overlapping at the first test: no axis was ever found, the entry stays.
        AxisCase{"Inside", {0, 0.5f, 0}, {0, 0, 0}, {4, 1, 4}, false, true, {9, 9, 9}}),
    [](const ::testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

// The box spans y -0.5 to 1.5 and the level box -1 to 1, so no axis separates them and nothing is
// written to the entry. The contact's normal is therefore the (0, 1, 0) a freshly built table
// starts with, at full length rather than shortened by the fast normalise.
TEST(SeparatingAxis, OverlapFromTheStartKeepsUpAndMakesAContact)
{
    Pair pair;
    pair.Place({0, 0.5f, 0}, UnitBox(), {0, 0, 0}, Shape<Physics::Box>({4, 1, 4}, Physics::EnvironmentRole, true));
    EXPECT_TRUE(pair.Collide());
    ASSERT_EQ(pair.data.contactCount, 1u);
    ExpectNear(pair.data.contacts[0].normal, {0, 1, 0});
    EXPECT_EQ(pair.data.contacts[0].first, pair.actor->body);
    EXPECT_EQ(pair.data.contacts[0].second, pair.level->body);
    EXPECT_EQ(pair.data.contacts[0].friction, 0.6f);
    EXPECT_EQ(pair.data.contacts[0].penetration, 0.0f); // not the player
    EXPECT_TRUE(pair.actor->body->m_contact);
    EXPECT_TRUE(pair.level->body->m_contact);
}

// Two collisions on one Pair are the point here. At y = 3 the box is clear of the plane and its
// axis is stored; at y = 0.5 it reaches down to -0.5, no axis separates any more, and the contact
// takes the one stored before.
TEST(SeparatingAxis, APlayerDippingIntoAPlaneGetsTheLastAxisAndAPenetration)
{
    Pair pair;
    pair.Place({0, 3, 0}, UnitBox(Physics::PlayerBoxRole), {0, 0, 0}, Shape<Physics::Plane>({100000, 0, 100000}, Physics::EnvironmentRole, true));
    MakePlayer(*pair.actor);
    EXPECT_FALSE(pair.Collide());

    pair.actor->body->m_position = D3DXVECTOR3(0, 0.5f, 0);
    pair.actor->body->m_velocity = D3DXVECTOR3(0, -30, 0);
    EXPECT_TRUE(pair.Collide());
    ASSERT_EQ(pair.data.contactCount, 1u);
    ExpectNear(pair.data.contacts[0].normal, {0, Short, 0});
    // The speed along the shortened normal is 30 * 0.998308 = 29.949; squared and multiplied by
    // 0.0001 that is 0.0897. A normal of exact unit length would give 0.09, outside the tolerance.
    EXPECT_NEAR(pair.data.contacts[0].penetration, 0.0897f, 1e-4f);
}

// A contact needs both shapes to be solid. With a shape that is not, the overlap is still
// returned, but no contact is added and neither body is marked as touching.
TEST(SeparatingAxis, TheTriggerBoxOverlapsWithoutAContact)
{
    Pair pair;
    pair.Place({0, 0.5f, 0}, UnitBox(Physics::PlayerTriggerRole, false), {0, 0, 0}, Shape<Physics::Box>({4, 1, 4}, Physics::EnvironmentRole, true));
    EXPECT_TRUE(pair.Collide());
    EXPECT_EQ(pair.data.contactCount, 0u);
    EXPECT_FALSE(pair.actor->body->m_contact);
    EXPECT_FALSE(pair.level->body->m_contact);
}

// The margin of 5 is added to the stored bounds themselves, so it grows with each test: the level
// box's maxX goes 101, 106, 111, 116. A shape tested against several others in one step thus meets
// the later ones with wider bounds.
TEST(SeparatingAxis, EveryTestOfAStepWidensTheStoredBoundsAgain)
{
    Pair pair;
    pair.Place({0, 0, 0}, UnitBox(), {100, 0, 0}, Shape<Physics::Box>({1, 1, 1}, Physics::EnvironmentRole, true));
    // Update runs once, outside the loop, and CollideShapes is called directly; Collide would
    // recompute the geometry before every test and hide the growth.
    pair.Update();
    for (int k = 1; k <= 3; ++k)
    {
        Physics::CollideShapes(*pair.a, *pair.b, pair.table, pair.data);
        EXPECT_EQ(pair.b->m_geometry.maxX, 101.0f + 5.0f * k);
        EXPECT_EQ(pair.b->m_geometry.minX, 99.0f - 5.0f * k);
        // The widening covers z as well, not only the axis along which the shapes lie apart.
        EXPECT_EQ(pair.a->m_geometry.maxZ, 1.0f + 5.0f * k);
    }
}

TEST(SeparatingAxis, StopsAddingContactsWhenTheArrayIsFull)
{
    Pair pair;
    pair.Place({0, 0.5f, 0}, UnitBox(), {0, 0, 0}, Shape<Physics::Box>({4, 1, 4}, Physics::EnvironmentRole, true));
    // Count and room left are set together so that they agree: one free slot, which the first
    // Collide uses up.
    pair.data.contactCount = Physics::CollisionData::MaxContacts - 1;
    pair.data.contactsLeft = 1;
    EXPECT_TRUE(pair.Collide());
    EXPECT_EQ(pair.data.contactCount, Physics::CollisionData::MaxContacts);
    // Full: the overlap is still reported, no contact is written past the array.
    EXPECT_TRUE(pair.Collide());
    EXPECT_EQ(pair.data.contactCount, Physics::CollisionData::MaxContacts);
}

// Two boxes turned so that no face separates them but a pair of edges does: a box standing on
// its edge (turned 45 degrees about z) above the ridge of a box turned 45 degrees about x.
TEST(SeparatingAxis, AnEdgePairAxisPointsFromTheLevelShapeTowardTheActor)
{
    // Both signs are needed: with the actor above and then below, an axis that kept one fixed
    // direction would fail in one of the two rounds.
    for (const float side : {1.0f, -1.0f})
    {
        Pair pair;
        // Each turned box reaches 1.414 along y, 2.828 together, so centres 2.9 apart leave a gap
        // of about 0.07. The actor's slanted lower faces do not show it: along such a face's
        // normal the ends of the ridge lie at 1.76 and 0.34, on both sides of the face at 1.
        pair.Place({0, side * 2.9f, 0}, UnitBox(), {0, 0, 0}, Shape<Physics::Box>({1, 1, 1}, Physics::EnvironmentRole, true));
        pair.actor->body->m_rotations[0] = {{0, 0, 1}, 0.7853982f};
        pair.actor->body->SetOrientation();
        pair.actor->body->UpdateMatrix();
        pair.level->body->m_rotations[0] = {{1, 0, 0}, 0.7853982f};
        pair.level->body->SetOrientation();
        pair.level->body->UpdateMatrix();

        EXPECT_FALSE(pair.Collide()) << side;
        const D3DXVECTOR3 toActor = Physics::Sub(pair.actor->body->m_position, pair.level->body->m_position);
        // Checks the direction by itself, whatever the axis; the next line then pins its value.
        EXPECT_GT(Physics::Dot(pair.Entry(), toActor), 0.0f) << "side " << side;
        ExpectNear(pair.Entry(), {0, side * Short, 0}, 1e-4f);
    }
}

// ---- The test's loops against the plain form of the algorithm, bit for bit -----------------------

namespace
{
    // Faces of A, faces of B, then every pair of edges, each side test over the corners in order.
    // `how`: 0 apart by a face of A, 1 by a face of B, 2 by an edge pair, 3 overlapping.
    bool PlainSeparatingAxis(Physics::Primitive& a, Physics::Primitive& b, D3DXVECTOR3& entry, Physics::CollisionData& data, int& how)
    {
        Physics::ShapeGeometry& ga = a.m_geometry;
        Physics::ShapeGeometry& gb = b.m_geometry;
        // The first separating axis found ends the search, so the order of faces and edges decides
        // which axis is stored. The comparison with CollideNarrow depends on keeping this order.
        for (int f = 0; f < ga.faceCount; ++f)
        {
            const D3DXVECTOR3 n = a.FaceNormal(f);
            // Corners lying in the face's plane count for neither side, so shapes that merely
            // touch along a face still come out as apart.
            if (Physics::WhichSide(gb.vertices, gb.vertexCount, ga.vertices[ga.faces[f].indices[0]], n) == 1)
            {
                // A's outward normal points at B, so it is negated to run from the level shape
                // toward the actor. B's normals below already run that way.
                Engine::Normalize(Physics::Negate(n), entry);
                how = 0;
                return false;
            }
        }
        for (int f = 0; f < gb.faceCount; ++f)
        {
            const D3DXVECTOR3 n = b.FaceNormal(f);
            if (Physics::WhichSide(ga.vertices, ga.vertexCount, gb.vertices[gb.faces[f].indices[0]], n) == 1)
            {
                Engine::Normalize(n, entry);
                how = 1;
                return false;
            }
        }
        for (int i = 0; i < ga.edgeCount; ++i)
        {
            for (int j = 0; j < gb.edgeCount; ++j)
            {
                // The axis is not normalised yet, as only signs matter. Parallel edges whose
                // product is exactly zero put no corner on either side: both tests return -1, the
                // product below is 1, and the search goes on.
                const D3DXVECTOR3 axis = Engine::Cross(ga.edges[i].direction, gb.edges[j].direction);
                const D3DXVECTOR3& p = ga.vertices[ga.edges[i].first];
                const int32_t sa = Physics::WhichSide(ga.vertices, ga.vertexCount, p, axis);
                // A itself lies on both sides of the plane through its edge, so that plane cannot
                // part the shapes and B need not be looked at.
                if (sa == 0)
                    continue;
                const int32_t sb = Physics::WhichSide(gb.vertices, gb.vertexCount, p, axis);
                if (sb == 0)
                    continue;
                if (sa * sb < 0)
                {
                    D3DXVECTOR3 unit;
                    Engine::Normalize(axis, unit);
                    // A positive sa means A lies on the side the axis points to, so the axis
                    // already runs from B to A; otherwise it is turned round.
                    entry = sa > 0 ? unit : Physics::Negate(unit);
                    how = 2;
                    return false;
                }
            }
        }
        how = 3;
        // The entry was not touched on the way here, so the contact's normal is whatever the
        // caller had put into it. Only the two fields that are compared later are filled in.
        if (a.m_solid && b.m_solid)
        {
            Physics::Contact& c = data.contacts[data.contactCount++];
            c.normal = entry;
            c.penetration = Physics::PlayerPenetration(a.m_body, b.m_body, entry);
        }
        return true;
    }

    bool SameBits(const D3DXVECTOR3& u, const D3DXVECTOR3& v) { return Physics::SameBits(u, v); }
}

TEST(SeparatingAxis, GivesThePlainAlgorithmsAnswerAxisAndContactForRandomPairs)
{
    // A fixed seed repeats the sequence, so the pair number in a failure message is enough to find
    // that pair again.
    Platform::SeedRand(2027);
    auto uniform = [](float lo, float hi) { return lo + (hi - lo) * float(Platform::Rand()) / Platform::kRandMax; };
    int outcomes[4] = {};
    // The shape kind follows k modulo 4, the player flag modulo 3 and the missing second turn
    // modulo 5. These have no common factor, so each combination comes up once in every 60 pairs,
    // 50 times in all.
    for (int k = 0; k < 3000; ++k)
    {
        Pair pair;
        const int kind = k % 4;
        const D3DXVECTOR3 size(uniform(0.5f, 3), uniform(0.5f, 3), uniform(0.5f, 3));
        Physics::Primitive* level = kind == 0 ? static_cast<Physics::Primitive*>(Shape<Physics::Wedge>(size, Physics::EnvironmentRole, true))
                                    : kind == 1 ? static_cast<Physics::Primitive*>(Shape<Physics::Plane>(size, Physics::EnvironmentRole, true))
                                                : Shape<Physics::Box>(size, Physics::EnvironmentRole, true);
        // Away from the origin, so that no point a fast path might make up lies inside either shape.
        const D3DXVECTOR3 at(uniform(20, 60), uniform(-60, -20), uniform(20, 60));
        pair.Place(Physics::Add(at, {uniform(-4, 4), uniform(-4, 4), uniform(-4, 4)}),
                   Shape<Physics::Box>({uniform(0.5f, 2), uniform(0.5f, 2), uniform(0.5f, 2)}, Physics::ActorRole, true), at, level);
        pair.actor->body->m_isPlayer = k % 3 == 0;
        // The velocity matters only for the pairs flagged as player, whose penetration is worked
        // out from it; for the rest the penetration should match as well.
        pair.actor->body->m_velocity = D3DXVECTOR3(uniform(-50, 50), uniform(-50, 50), uniform(-50, 50));
        for (auto* t : {pair.actor.get(), pair.level.get()})
        {
            t->body->m_rotations[0] = {{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)}, uniform(-3, 3)};
            t->body->m_rotations[1] = {{0, 1, 0}, k % 5 == 0 ? 0.0f : uniform(-3, 3)};
            t->body->SetOrientation();
            t->body->UpdateMatrix();
        }
        // Both algorithms must read the same geometry, so it is computed once here, and
        // CollideNarrow is called directly, without the bounds test in front of it.
        pair.Update();

        // A y of 7 cannot come from a normalised axis, so an entry wrongly left alone or wrongly
        // written shows up in the comparison.
        const D3DXVECTOR3 before(uniform(-1, 1), 7, uniform(-1, 1));
        D3DXVECTOR3 plainEntry = before;
        Physics::CollisionData plainData;
        int how = -1;
        const bool plain = PlainSeparatingAxis(*pair.a, *pair.b, plainEntry, plainData, how);
        pair.Entry() = before;
        ASSERT_EQ(Physics::CollideNarrow(*pair.a, *pair.b, pair.table, pair.data), plain) << "pair " << k;
        ASSERT_TRUE(SameBits(pair.Entry(), plainEntry)) << "pair " << k;
        ASSERT_EQ(pair.data.contactCount, plainData.contactCount) << "pair " << k;
        // Both shapes are solid in every pair, so an overlap always means that contacts[0] was
        // written.
        if (plain)
        {
            EXPECT_TRUE(SameBits(pair.data.contacts[0].normal, plainData.contacts[0].normal)) << "pair " << k;
            EXPECT_TRUE(Physics::SameBits(pair.data.contacts[0].penetration, plainData.contacts[0].penetration)) << "pair " << k;
        }
        ++outcomes[how];
    }
    // The random pairs reach every way out of the test.
    for (int how = 0; how < 4; ++how)
        EXPECT_GT(outcomes[how], 20) << "outcome " << how;
}
