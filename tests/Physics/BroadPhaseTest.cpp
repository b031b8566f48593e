// The broad phase against the plain loop over every pair: the same shapes, in the same order.

#include "RandomLevel.h"

#include "Physics/BroadPhase.h"
#include "Physics/CollideShapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace PhysicsTest;

namespace
{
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

using PairSearchEquivalence = RandomLevel;

TEST_F(PairSearchEquivalence, TheGridStepsRandomLevelsAsEveryPairDoes)
{
    constexpr int Steps = 300;
    for (const uint32_t seed : {1u, 20270104u})
    {
        const std::vector<std::string> reference = Run(seed, {Physics::PairSearch::AllPairs, true}, Steps);
        Again();
        const std::vector<std::string> grid = Run(seed, {Physics::PairSearch::Grid, true}, Steps);
        Again();
        ASSERT_EQ(grid.size(), reference.size());
        for (int s = 0; s < Steps; ++s)
            ASSERT_EQ(grid[s], reference[s]) << "seed " << seed << ", step " << s;
        // The scene is worth comparing: shapes touched and reported, triggers entered.
        for (const char* seen : {"ActorEnvironmentCollision", "PlayerTriggerEnvironment", "TriggerCollision"})
            EXPECT_TRUE(std::any_of(reference.begin(), reference.end(), [seen](const std::string& s) { return s.find(seen) != std::string::npos; }))
                << seen << ", seed " << seed;
    }
}
