/*
 * Checks rendering rules with plain numbers, without drawing anything: back buffer size, blur
 * weights, placing a light by its object, and which lights the manager stores and how it scales
 * their colour.
 */
#include "Graphics/Graphics.h"

#include <gtest/gtest.h>

TEST(Renderer, BackBufferFollowsTheAspectRatioTable)
{
    // Only certain ratios are given a fixed size. 1366 / 768 is 1.7786, close to the 1.7778 of
    // 1920 / 1080 but no match, so that size is kept.
    struct Case { uint32_t w, h, outW, outH; } cases[] = {
        {1920, 1080, 1280, 720}, {3840, 2160, 1280, 720}, {1280, 720, 1280, 720}, {1024, 768, 800, 600},
        {800, 600, 800, 600},    {1440, 960, 1200, 800},  {1366, 768, 1366, 768}, {1680, 1050, 1680, 1050},
        {1920, 1200, 1920, 1200}, {1600, 1280, 1280, 1024},
    };
    for (const Case& c : cases)
    {
        uint32_t w = 0, h = 0;
        float aspect = 0;
        BackBufferSize(c.w, c.h, w, h, aspect);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h;
        EXPECT_EQ(aspect, float(c.w) / float(c.h));
    }
}

TEST(Renderer, BlurWeightsMatchTheTunedValues)
{
    float weights[9];
    // The middle weight is 0.4 / (0.8 * sqrt(2 pi)) = 0.199471; the ends are that times exp(-1 /
    // 1.28), or 0.091325.
    GraphicsEngine::GaussianWeights(0.4f, 0.8f, weights);
    const float expected[9] = {0.091325f, 0.128537f, 0.164080f, 0.189965f, 0.199471f,
                               0.189965f, 0.164080f, 0.128537f, 0.091325f};
    float sum = 0;
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_NEAR(weights[i], expected[i], 5e-7f) << i;
        sum += weights[i];
    }
    // The weights are not normalised to 1, so the blur also brightens.
    EXPECT_NEAR(sum, 1.347f, 1e-3f);
    EXPECT_EQ(weights[0], weights[8]);
}

TEST(Renderer, FrameLightsArePlacedByTheirObject)
{
    Light light;
    light.position = D3DXVECTOR3(0, 4, 1);
    light.radius = 6;
    const Light placed = PlacedLight(light, D3DXVECTOR3(10, 0, -2));
    EXPECT_EQ(placed.position.x, 10.0f);
    EXPECT_EQ(placed.position.y, 4.0f);
    EXPECT_EQ(placed.position.z, -1.0f);
    EXPECT_EQ(placed.radius, 6);
}

TEST(LightManager, ColoursAbove1AreScaledAndOnlyType0IsKept)
{
    LightManager lights(nullptr);
    // One component above 1 puts all three through the division by 255, so 0.5 beside a 2 becomes
    // about 0.002. Exactly 1 is left alone.
    struct Case { D3DXVECTOR3 colour; int32_t type; D3DXVECTOR3 stored; } cases[] = {
        {{255, 128, 0}, 0, {1.0f, 128.0f / 255.0f, 0}},
        {{1, 1, 1}, 0, {1, 1, 1}},
        {{2, 0.5f, 0.5f}, 0, {2.0f / 255.0f, 0.5f / 255.0f, 0.5f / 255.0f}},
        {{1, 1, 1}, 1, {}},
    };
    size_t kept = 0;
    for (const Case& c : cases)
    {
        Light light;
        light.colour = c.colour;
        light.type = c.type;
        lights.AddLight(light);
        if (c.type != 0)
            continue;
        ASSERT_EQ(lights.Lights().size(), ++kept);
        const D3DXVECTOR3& got = lights.Lights().back().colour;
        EXPECT_NEAR(got.x, c.stored.x, 1e-6f);
        EXPECT_NEAR(got.y, c.stored.y, 1e-6f);
        EXPECT_NEAR(got.z, c.stored.z, 1e-6f);
    }
    // This catches a wrongly kept type 1 light, as the loop skips its size check for that row.
    EXPECT_EQ(lights.Count(), 3);
    lights.Empty();
    EXPECT_EQ(lights.Count(), 0);
}
