/*
 * Checks the vector helpers and the splitting of paths. The fast square root is compared with its
 * own approximate results, so swapping in an exact one would fail: the length of (3, 4, 0) is
 * 4.992238 here, not 5.
 */
#include "Engine/Helpers.h"
#include "Engine/Utilities.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Utilities, FastNormaliseAndLength)
{
    // Values of the fast inverse square root with one Newton step, not of the library sqrt.
    EXPECT_FLOAT_EQ(Engine::Length(D3DXVECTOR3(3, 4, 0)), 4.992238f);
    D3DXVECTOR3 v(1, 0, 0);
    // Input and output are the same vector, so the length must be worked out before a component is
    // overwritten.
    Engine::Normalize(v, v);
    EXPECT_FLOAT_EQ(v.x, 0.9983081f);
    EXPECT_EQ(v.y, 0.0f);

    D3DXVECTOR3 zero(0, 0, 0), out;
    // A zero vector must give zeros, not the NaN of a division by zero length.
    Engine::Normalize(zero, out);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_FALSE(std::isnan(out.y));
    EXPECT_EQ(Engine::LengthSquared(D3DXVECTOR3(1, 2, 3)), 14.0f);
}

TEST(Utilities, CrossIsRightHanded)
{
    const D3DXVECTOR3 z = Engine::Cross(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 1.0f);
}

TEST(PathInfo, SplitsNormalisedPaths)
{
    // Paths come out in lower case with backslashes. The extension runs from the dot to the end
    // even when the dot is in a folder, so "a.b\file" yields ".b\file", while the name is still
    // "file".
    struct Case { const char* path; const char* folder; const char* name; const char* extension; } cases[] = {
        {"Models/Car.FBX", "models\\", "car", ".fbx"},
        {"a.b\\file", "a.b\\", "file", ".b\\file"},
        {"plain", "", "plain", ""},
        {"C:\\Data\\Level\\Prototype.level", "c:\\data\\level\\", "prototype", ".level"},
    };
    for (const auto& c : cases)
    {
        Engine::PathInfo info(c.path);
        EXPECT_EQ(info.folder, c.folder) << c.path;
        EXPECT_EQ(info.name, c.name) << c.path;
        EXPECT_EQ(info.extension, c.extension) << c.path;
    }
    EXPECT_EQ(Engine::PathInfo("Models/Car.FBX").WithExtension(".bin"), "models\\car.bin");
}
