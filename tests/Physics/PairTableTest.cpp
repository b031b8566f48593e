// The pair table keeps only the pairs that met, and reads as the full N x N table would.

#include "Physics/PairTable.h"

#include "Platform/Random.h"

#include "support/RecordingAsserts.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    const D3DXVECTOR3 Start(0, 1, 0);

    bool Same(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    // The full table of every pair, as a level's pair table used to be kept.
    struct FullTable
    {
        void Build(uint32_t n)
        {
            size = n;
            entries.assign(size_t(n) * n, Start);
        }
        uint32_t size = 0;
        std::vector<D3DXVECTOR3> entries;
    };
}

TEST(PairTable, ReadsAsTheFullTableThroughWritesResetsAndRebuilds)
{
    Physics::PairTable table;
    FullTable full;
    Platform::SeedRand(17);
    auto handOut = [&](int n) {
        for (int i = 0; i < n; ++i)
            table.NextIndex();
    };
    auto writeSome = [&](int count) {
        for (int k = 0; k < count; ++k)
        {
            const uint32_t r = uint32_t(Platform::Rand()) % full.size, c = uint32_t(Platform::Rand()) % full.size;
            const D3DXVECTOR3 axis(float(Platform::Rand()), float(k), -1.0f);
            // Reading a pair first makes it at the start value; writing through it stores the axis.
            EXPECT_TRUE(Same(table.Entry(r, c), full.entries[size_t(r) * full.size + c]));
            table.Entry(r, c) = axis;
            full.entries[size_t(r) * full.size + c] = axis;
        }
    };
    auto expectSame = [&](const char* when) {
        ASSERT_EQ(table.Size(), full.size) << when;
        for (uint32_t r = 0; r < full.size; ++r)
            for (uint32_t c = 0; c < full.size; ++c)
                ASSERT_TRUE(Same(table.Value(r, c), full.entries[size_t(r) * full.size + c])) << when << " (" << r << ", " << c << ")";
        // Indices at or beyond the built size have no entry, in either direction.
        EXPECT_FALSE(table.Has(full.size, 0));
        EXPECT_FALSE(table.Has(0, full.size));
        EXPECT_EQ(table.Has(full.size - 1, full.size - 1), full.size > 0);
    };

    handOut(60);
    table.Build();
    full.Build(60);
    EXPECT_TRUE(table.Built());
    expectSame("built");
    writeSome(2000); // enough to grow the table several times
    expectSame("written");

    // Shapes registered after the build take indices the table does not have until it is rebuilt.
    handOut(5);
    EXPECT_EQ(table.IndicesHandedOut(), 65u);
    expectSame("indices handed out after the build");

    table.ResetEntries();
    full.Build(60);
    expectSame("reset");
    writeSome(300);

    table.Build();
    full.Build(65);
    expectSame("rebuilt");

    table.Free();
    EXPECT_FALSE(table.Built());
    EXPECT_EQ(table.IndicesHandedOut(), 0u);
    EXPECT_EQ(table.Bytes(), 0u);
    full.Build(0);
    expectSame("freed");
}

TEST(PairTable, MemoryFollowsThePairsThatMeet)
{
    Physics::PairTable table;
    for (int i = 0; i < 30000; ++i)
        table.NextIndex();
    table.Build();
    EXPECT_EQ(table.Bytes(), 0u);
    // A hundred actors each meeting fifty shapes.
    for (uint32_t actor = 0; actor < 100; ++actor)
        for (uint32_t shape = 0; shape < 50; ++shape)
            table.Entry(actor, 100 + actor * 50 + shape).x = float(shape);
    EXPECT_EQ(table.PairsMet(), 5000u);
    EXPECT_LT(table.Bytes(), 5000u * 100u);
    EXPECT_EQ(table.Value(99, 100 + 99 * 50 + 49).x, 49.0f);
}

TEST(PairTable, AnEntryOutsideTheTableIsReportedAndNotKept)
{
    TestSupport::RecordingAsserts asserts;
    Physics::PairTable table;
    table.NextIndex();
    table.Build();
    table.NextIndex(); // index 1: handed out after the build
    table.Entry(1, 0) = D3DXVECTOR3(5, 5, 5);
    EXPECT_TRUE(asserts.Saw("does not have"));
    EXPECT_EQ(table.PairsMet(), 0u);
    EXPECT_TRUE(Same(table.Entry(1, 0), Start));
}
