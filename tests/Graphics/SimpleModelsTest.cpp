#include "Graphics/ModelFile.h"

#include "builder/BuildError.h"
#include "builder/SimpleModels.h"

#include "ModelFixtures.h"

#include <gtest/gtest.h>

// The builder's own models read back through the game's reader.
TEST(SimpleModels, BoxesReadBackAsStaticMeshesWithOutwardFaces)
{
    const auto bytes = Builder::MakeBoxes({Builder::BoxPart{{2, 2, 2}, {0, 1, 0}}}).Bytes();
    auto stream = ModelFixtures::Stream(bytes);
    ModelFileData data;
    std::string error;
    ASSERT_TRUE(ReadModelFile(stream, "box.bin", data, error)) << error;
    ASSERT_NE(data.mesh, nullptr);
    EXPECT_EQ(data.mesh->m_vertexCount, 24u);
    EXPECT_EQ(data.mesh->m_triangleCount, 12u);
    // Every triangle's (b - a) x (c - a) points the way of its normal, out of the box.
    const float* v = reinterpret_cast<const float*>(data.mesh->VertexData());
    const uint32_t* idx = data.mesh->IndexData();
    for (uint32_t t = 0; t < data.mesh->m_triangleCount; ++t)
    {
        const float* a = v + idx[3 * t] * 8;
        const float* b = v + idx[3 * t + 1] * 8;
        const float* c = v + idx[3 * t + 2] * 8;
        const D3DXVECTOR3 ab(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
        const D3DXVECTOR3 ac(c[0] - a[0], c[1] - a[1], c[2] - a[2]);
        D3DXVECTOR3 n;
        D3DXVec3Cross(&n, &ab, &ac);
        EXPECT_GT(n.x * a[3] + n.y * a[4] + n.z * a[5], 0.0f) << t;
    }
}

TEST(SimpleModels, FigureStandsOnTheGroundAndMovesItsFeetWhenRunning)
{
    for (const char* clip : {"idle", "run", "jump", "grind", "fall"})
    {
        const auto bytes = Builder::MakeFigure(clip).Bytes();
        auto stream = ModelFixtures::Stream(bytes);
        ModelFileData data;
        std::string error;
        ASSERT_TRUE(ReadModelFile(stream, "neon_run.bin", data, error)) << clip << ": " << error;
        ASSERT_NE(data.controller, nullptr);
        EXPECT_EQ(data.controller->GetSkeleton()->m_bones.size(), 9u);
    }

    const auto bytes = Builder::MakeFigure("run").Bytes();
    auto stream = ModelFixtures::Stream(bytes);
    ModelFileData data;
    std::string error;
    ASSERT_TRUE(ReadModelFile(stream, "figure.bin", data, error)) << error;
    Controller& controller = *data.controller;
    controller.Update(); // time 0
    const Skeleton& skeleton = *controller.GetSkeleton();
    const D3DXVECTOR3 left0 = skeleton.m_leftFoot;
    EXPECT_NEAR(left0.y, 0.45f, 0.05f); // the ankle joint, above the sole
    EXPECT_GT(left0.x, 0.0f);           // the left foot on +x
    controller.m_time = 0.3f;           // a quarter of the stride
    controller.Update();
    EXPECT_LT(skeleton.m_leftFoot.z, left0.z - 0.2f); // swung forward, toward -z
    EXPECT_GT(skeleton.m_rightFoot.z, 0.2f);          // and the other back

    // The bind pose skins to itself: inverse bind x posed bind is the identity at rest.
    const Bone& foot = skeleton.m_bones[6];
    EXPECT_EQ(foot.name, "l_foot");
    EXPECT_FLOAT_EQ(foot.inverseBind._42, -(0.95f - 0.05f - 0.45f));
}

TEST(SimpleModels, UnknownClipIsABuildError)
{
    EXPECT_THROW(Builder::MakeFigure("dance"), Builder::BuildError);
}
