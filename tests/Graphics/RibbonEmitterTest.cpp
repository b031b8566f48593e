#include "Graphics/RibbonEmitter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    RibbonEmitter MakeEmitter()
    {
        RibbonEmitter e;
        e.m_segmentLength = 0.1f;
        e.Init();
        e.m_halfWidth = 0.3f;
        return e;
    }
}

TEST(RibbonEmitter, SecondPointStartsPastOneHundredthThenEverySegment)
{
    RibbonEmitter e = MakeEmitter();
    e.AddPoint(D3DXVECTOR3(0, 0, 0));
    e.AddPoint(D3DXVECTOR3(0.005f, 0, 0)); // within 0.01 of the only point: nothing changes
    EXPECT_EQ(e.LiveCount(), 1u);
    EXPECT_EQ(e.m_ring[0].x, 0.0f);
    e.AddPoint(D3DXVECTOR3(0.02f, 0, 0));
    EXPECT_EQ(e.LiveCount(), 2u);
    e.AddPoint(D3DXVECTOR3(0.08f, 0, 0)); // within a segment of the anchor: the newest point rides along
    EXPECT_EQ(e.LiveCount(), 2u);
    EXPECT_FLOAT_EQ(e.m_ring[1].x, 0.08f);
    EXPECT_FLOAT_EQ(e.m_anchor.x, 0.02f);
    e.AddPoint(D3DXVECTOR3(0.2f, 0, 0));
    EXPECT_EQ(e.LiveCount(), 3u);
}

TEST(RibbonEmitter, FullRingDropsTheOldestAndWraps)
{
    RibbonEmitter e = MakeEmitter();
    for (int i = 0; i < 13; ++i)
        e.PushPoint(D3DXVECTOR3(float(i), 0, 0));
    EXPECT_EQ(e.m_head, 13u);
    EXPECT_EQ(e.m_tail, 1u);
    EXPECT_EQ(e.LiveCount(), 12u);
    EXPECT_EQ(e.m_ring[0].x, 12.0f); // point 13 went to index 12 mod 12
}

TEST(RibbonEmitter, StripHasConstantWidthAndFadesToTheOldest)
{
    RibbonEmitter e = MakeEmitter();
    RibbonVertex strip[2 * RibbonEmitter::Capacity];
    e.PushPoint(D3DXVECTOR3(0, 0, 0));
    RibbonVertex untouched{7, 7, 7, 7, 7};
    strip[0] = untouched;
    e.BuildStrip(strip, D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(strip[0].x, 7.0f); // one live point: nothing written

    // A straight trail along -z; the newest point sits on the anchor, so g = 0 and f = 1/10.
    for (int i = 1; i < 12; ++i)
        e.PushPoint(D3DXVECTOR3(0, 0, -0.1f * float(i)));
    ASSERT_EQ(e.LiveCount(), 12u);
    e.BuildStrip(strip, D3DXVECTOR3(0, 1, 0));
    for (uint32_t i = 0; i < 12; ++i)
    {
        const RibbonVertex& a = strip[2 * i];
        const RibbonVertex& b = strip[2 * i + 1];
        const float width = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        EXPECT_NEAR(width, 0.6f, 1e-5f) << i;
        EXPECT_EQ(a.side, 0.0f);
        EXPECT_EQ(b.side, 1.0f);
        EXPECT_EQ(a.fade, b.fade);
    }
    EXPECT_EQ(strip[0].fade, 1.0f);
    EXPECT_FLOAT_EQ(strip[2].fade, 1.0f - 1.0f / 10.0f + 0.1f);
    EXPECT_EQ(strip[22].fade, 0.0f); // the oldest point of a full ring
}

// The renderer crosses each trail with up x the player's right axis, which is the way the
// player faces and runs. Running forward the strip therefore stands upright, full width; moving
// exactly along that side vector (a straight strafe on flat ground) leaves it no width at all.
TEST(RibbonEmitter, StripStandsAcrossTheTravelAndTheRenderersSideVector)
{
    struct Case
    {
        const char* what;
        D3DXVECTOR3 facing, step, across; // across: the unit direction from a point to its side-0 vertex
        float width;
    };
    const Case cases[] = {
        {"running along +x", {1, 0, 0}, {0.3f, 0, 0}, {0, 1, 0}, 0.6f},
        {"running along -z", {0, 0, -1}, {0, 0, -0.3f}, {0, 1, 0}, 0.6f},
        {"falling", {1, 0, 0}, {0, -0.3f, 0}, {1, 0, 0}, 0.6f},
        {"strafing", {1, 0, 0}, {0, 0, 0.3f}, {0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RibbonEmitter e = MakeEmitter();
        for (int i = 0; i < 5; ++i)
            e.AddPoint(c.step * float(i));
        ASSERT_EQ(e.LiveCount(), 5u);
        const D3DXVECTOR3 up(0, 1, 0);
        D3DXVECTOR3 side;
        D3DXVec3Cross(&side, &up, &c.facing);
        RibbonVertex strip[2 * RibbonEmitter::Capacity];
        e.BuildStrip(strip, side);
        for (uint32_t i = 0; i < 5; ++i)
        {
            const RibbonVertex& a = strip[2 * i];
            const RibbonVertex& b = strip[2 * i + 1];
            const D3DXVECTOR3 point = e.m_ring[4 - i]; // newest first
            EXPECT_NEAR(a.x - b.x, c.across.x * c.width, 1e-5f) << i;
            EXPECT_NEAR(a.y - b.y, c.across.y * c.width, 1e-5f) << i;
            EXPECT_NEAR(a.z - b.z, c.across.z * c.width, 1e-5f) << i;
            EXPECT_NEAR(0.5f * (a.x + b.x), point.x, 1e-5f) << i;
            EXPECT_NEAR(0.5f * (a.y + b.y), point.y, 1e-5f) << i;
            EXPECT_NEAR(0.5f * (a.z + b.z), point.z, 1e-5f) << i;
        }
    }
}

TEST(RibbonEmitter, AnEmitterThatWasNeverSetUpIgnoresPoints)
{
    RibbonEmitter e;
    e.AddPoint(D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(e.LiveCount(), 0u);
}
