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

TEST(RibbonEmitter, AnEmitterThatWasNeverSetUpIgnoresPoints)
{
    RibbonEmitter e;
    e.AddPoint(D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(e.LiveCount(), 0u);
}
