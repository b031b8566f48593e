// The broad phase against the plain loop over every pair: the same shapes, in the same order.

#include "PhysicsWorld.h"

#include "Physics/BroadPhase.h"
#include "Physics/CollideShapes.h"
#include "Physics/CompoundShapes.h"

#include "Platform/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <unordered_map>

using namespace PhysicsTest;

namespace
{
    float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Platform::Rand()) / Platform::kRandMax; }
    int Pick(int n) { return Platform::Rand() % n; }

    uint32_t Bits(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }

    void Put(std::ostringstream& out, const D3DXVECTOR3& v) { out << std::hex << Bits(v.x) << ',' << Bits(v.y) << ',' << Bits(v.z) << ' '; }

    // Every level shape's bounds given directly; only m_geometry is read by the broad phase.
    struct Bounds
    {
        float minX, maxX, minZ, maxZ;
    };

    std::vector<uint32_t> EveryPair(const Physics::ShapeGeometry& query, const std::vector<Physics::Primitive*>& shapes)
    {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < shapes.size(); ++i)
            if (Physics::BoundsMeet(query, shapes[i]->m_geometry))
                out.push_back(i);
        return out;
    }
}

// ---- The grid on its own: awkward bounds, each query against the plain loop -------------------

TEST(BroadPhase, FindsExactlyThePairsWhoseGrownBoundsMeet)
{
    constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float Inf = std::numeric_limits<float>::infinity();
    constexpr float Huge = Physics::ShapeGeometry::Huge;
    const std::vector<Bounds> level = {
        {0, 10, 0, 10},
        {20, 30, 0, 10},             // exactly 10 from the first: grown by 5 each they touch
        {20.001f, 40, 0, 10},        // a hair further from the first than that
        {-70, -64, -64, -63.5f},     // on cell edges below zero
        {63.9f, 64.1f, 127.9f, 128}, // across a cell edge
        {-3000, 3000, -5, 5},        // too long for the grid: read by every query
        {-100000, 100000, -100000, 100000}, // a plane
        {2.0e6f, 2.0e6f + 10, 0, 10}, // beyond where the grid places shapes
        {Nan, Nan, Nan, Nan},        // a body gone wrong: its shapes meet everything
        {Huge, -Huge, Huge, -Huge},  // never filled (a sphere): meets only queries that are not small
        {50, 40, 0, 10},             // inverted
        {-Inf, Inf, 0, 1},
        {5, 5, 5, 5},                // a point
        {54, 58, 200, 210},          // in the cell below a query 8 away
    };
    const std::vector<Bounds> queries = {
        {-5, 5, -5, 5},      {11, 14, 0, 10},    {35, 36, 0, 1},     {-80, -75, -70, -60}, {60, 61, 120, 121},
        {500, 520, 500, 520}, {1.99e6f, 1.99e6f, 0, 1}, {Nan, 0, 0, 1}, {-Huge, Huge, -Huge, Huge}, {Huge, -Huge, Huge, -Huge},
        {-1000, 1000, -1000, 1000}, {20.0f + 2 * Physics::BoundsMargin, 21, 0, 1}, {66, 70, 200, 201},
    };

    std::vector<std::unique_ptr<Physics::Primitive>> owned;
    std::vector<Physics::Primitive*> shapes;
    for (const Bounds& b : level)
    {
        owned.push_back(std::make_unique<Physics::AABox>());
        Physics::ShapeGeometry& g = owned.back()->m_geometry;
        g.minX = b.minX, g.maxX = b.maxX, g.minZ = b.minZ, g.maxZ = b.maxZ;
        shapes.push_back(owned.back().get());
    }

    Physics::BroadPhase grid;
    std::vector<uint32_t> found;
    auto checkAll = [&](const char* when) {
        grid.Refresh(shapes);
        for (size_t q = 0; q < queries.size(); ++q)
        {
            Physics::ShapeGeometry g;
            g.minX = queries[q].minX, g.maxX = queries[q].maxX, g.minZ = queries[q].minZ, g.maxZ = queries[q].maxZ;
            grid.Query(g, shapes, found);
            EXPECT_EQ(found, EveryPair(g, shapes)) << when << ", query " << q;
        }
    };
    checkAll("as filed");
    EXPECT_EQ(EveryPair(shapes[1]->m_geometry, {shapes[0]}).size(), 1u);
    EXPECT_TRUE(EveryPair(shapes[2]->m_geometry, {shapes[0]}).empty());

    // Shapes move: across cells, into and out of the wide list, to and from NaN.
    std::swap(owned[0]->m_geometry, owned[5]->m_geometry);
    owned[3]->m_geometry.minX += 200, owned[3]->m_geometry.maxX += 200;
    std::swap(owned[8]->m_geometry, owned[12]->m_geometry);
    checkAll("after moves");

    // The list itself changes: a shape leaves, another joins at the end.
    grid.Invalidate();
    shapes.erase(shapes.begin() + 1);
    owned.push_back(std::make_unique<Physics::Box>());
    owned.back()->m_geometry.minX = 12, owned.back()->m_geometry.maxX = 13, owned.back()->m_geometry.minZ = 0, owned.back()->m_geometry.maxZ = 1;
    shapes.push_back(owned.back().get());
    checkAll("after the list changed");
}

// ---- Whole steps: the grid against the plain loop, bit for bit ----------------------------------

class PairSearchEquivalence : public World
{
protected:
    // A level of every kind of shape, some far, huge or moving, with the player, enemies and
    // triggers; made from the shared random sequence, so the same seed makes the same level.
    void Build(uint32_t seed)
    {
        Platform::SeedRand(seed);
        log.Listen();
        LevelBox("Floor", {0, -10, 0}, {700, 10, 700});
        Thing& plane = Add("Plane", {0, -200, 0}, 0.0f);
        Attach(plane, Shape<Physics::Plane>({100000, 0, 100000}, Physics::EnvironmentRole, true));
        Register(plane);
        static const char* const pieces[] = {"Road4", "Corner", "Gate", "MiddlePipe", "SidePipe"};
        for (int i = 0; i < 260; ++i)
        {
            const D3DXVECTOR3 at(Uniform(-650, 650), Uniform(5, 60), Uniform(-650, 650));
            const D3DXVECTOR3 size(Uniform(2, 60), Uniform(2, 30), Uniform(2, 60));
            const int kind = Pick(10);
            Thing& t = Add("Level" + std::to_string(i), at, 0.0f);
            if (kind == 0)
                Physics::BuildCompound(*t.body, *Physics::FindCompoundShape(pieces[Pick(5)]));
            else if (kind == 1)
                Attach(t, Shape<Physics::Wedge>(size, Physics::EnvironmentRole, true));
            else if (kind == 2)
                Attach(t, Shape<Physics::Sphere>(size, Physics::EnvironmentRole, false));
            else if (kind <= 4)
                Attach(t, Shape<Physics::Box>(size, Physics::EnvironmentRole, true));
            else
                Attach(t, Shape<Physics::AABox>(size, Physics::EnvironmentRole, true));
            if (kind <= 4)
            {
                t.body->m_rotations[0] = {{0, 1, 0}, Uniform(-3, 3)};
                t.body->m_rotations[1] = {{1, 0, 0}, Uniform(-0.5f, 0.5f)};
                t.body->SetOrientation();
            }
            // A few level shapes move, as cars and platforms do; some turn as well.
            if (Pick(12) == 0)
            {
                t.object->m_velocity = D3DXVECTOR3(Uniform(-300, 300), 0, Uniform(-300, 300));
                if (Pick(2) == 0)
                    t.object->m_spin = D3DXVECTOR3(0, Uniform(-2, 2), 0);
            }
            Register(t);
        }
        LevelBox("FarAway", {3.0e6f, 0, 0}, {10, 10, 10});
        LevelBox("Long", {0, 30, 0}, {5000, 5, 8});
        Player("Player", {0, 30, 0}, {5, 10, 5}, {6, 11, 6});
        for (int i = 0; i < 10; ++i)
            ActorBox("Enemy" + std::to_string(i), {Uniform(-600, 600), Uniform(20, 80), Uniform(-600, 600)}, {Uniform(3, 12), 8, Uniform(3, 12)}, 50.0f);
        for (int i = 0; i < 6; ++i)
            TriggerSphere("Trigger" + std::to_string(i), {Uniform(-600, 600), 20, Uniform(-600, 600)}, Uniform(10, 60));
        LevelState(2);
    }

    // Steers the actors now and then, adds and removes level shapes and restarts once.
    void Play(int step)
    {
        if (step % 25 == 0)
        {
            for (auto& t : things)
            {
                if (t->body->m_kinematic)
                    continue;
                // Up to 15 units a step for the player, so it crosses cells and meets shapes at speed.
                const float speed = t->body->m_isPlayer ? 900.0f : 250.0f;
                t->object->m_velocity.x = Uniform(-speed, speed);
                t->object->m_velocity.z = Uniform(-speed, speed);
            }
        }
        if (step == 90)
            LevelBox("Late", things[5]->object->m_position, {30, 30, 30}); // no pair-table entry: never tested
        if (step == 140)
            system->RemoveComponent(things[7]->body);
        if (step == 200)
            LevelState(3);
    }

    // Everything a step leaves behind that the rest of the game can see, as exact bits.
    std::string Snapshot()
    {
        std::ostringstream out;
        std::unordered_map<const Physics::Body*, size_t> index;
        for (size_t i = 0; i < things.size(); ++i)
            index[things[i]->body] = i;
        const Physics::CollisionData& c = system->Collisions();
        out << "contacts " << c.contactCount << ": ";
        for (uint32_t i = 0; i < std::min(c.contactCount, Physics::CollisionData::MaxContacts); ++i)
        {
            out << std::dec << index[c.contacts[i].first] << '/' << index[c.contacts[i].second] << ' ';
            Put(out, c.contacts[i].normal);
            out << std::hex << Bits(c.contacts[i].penetration) << "; ";
        }
        out << "\nevents: ";
        for (const EventLog::Seen& e : log.Take())
        {
            out << e.type << ' ' << std::hex << e.id << ' ' << e.otherId << ' ' << e.began << ' ';
            Put(out, e.vector);
        }
        out << "\nbodies: ";
        for (const auto& t : things)
        {
            Put(out, t->body->m_position);
            Put(out, t->body->m_velocity);
            out << t->body->m_contact << ' ';
        }
        out << "\npairs: ";
        auto rows = system->Actors();
        rows.insert(rows.end(), system->PlayerTriggers().begin(), system->PlayerTriggers().end());
        for (const Physics::Primitive* a : rows)
            for (const Physics::Primitive* b : system->Environment())
                if (system->Pairs().Has(a->m_pairIndex, b->m_pairIndex))
                    Put(out, system->Pairs().Value(a->m_pairIndex, b->m_pairIndex));
        return out.str();
    }

    std::vector<std::string> Run(uint32_t seed, Physics::PairSearch search, int steps)
    {
        Build(seed);
        system->SetPairSearch(search);
        std::vector<std::string> trace;
        for (int s = 0; s < steps; ++s)
        {
            Play(s);
            system->Step(Physics::System::StepSeconds);
            trace.push_back(Snapshot());
        }
        return trace;
    }

    void Restart()
    {
        TearDown();
        SetUp();
    }

    EventLog log;
};

TEST_F(PairSearchEquivalence, TheGridStepsRandomLevelsAsEveryPairDoes)
{
    constexpr int Steps = 300;
    for (const uint32_t seed : {1u, 20270104u})
    {
        const std::vector<std::string> reference = Run(seed, Physics::PairSearch::AllPairs, Steps);
        Restart();
        const std::vector<std::string> grid = Run(seed, Physics::PairSearch::Grid, Steps);
        Restart();
        ASSERT_EQ(grid.size(), reference.size());
        for (int s = 0; s < Steps; ++s)
            ASSERT_EQ(grid[s], reference[s]) << "seed " << seed << ", step " << s;
        // The scene is worth comparing: shapes touched and reported, triggers entered.
        for (const char* seen : {"ActorEnvironmentCollision", "PlayerTriggerEnvironment", "TriggerCollision"})
            EXPECT_TRUE(std::any_of(reference.begin(), reference.end(), [seen](const std::string& s) { return s.find(seen) != std::string::npos; }))
                << seen << ", seed " << seed;
    }
}
