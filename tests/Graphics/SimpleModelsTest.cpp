#include "Graphics/ModelFile.h"

#include "builder/BuildError.h"
#include "builder/SimpleModels.h"

#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

namespace
{
    struct ReadMesh
    {
        ModelFileData data;
        const float* vertices = nullptr; // eight floats each: position, normal, uv
        const uint32_t* indices = nullptr;
    };

    void Read(const Builder::ModelFileWriter& file, ReadMesh& mesh)
    {
        auto stream = ModelFixtures::Stream(file.Bytes());
        std::string error;
        ASSERT_TRUE(ReadModelFile(stream, "piece.bin", mesh.data, error)) << error;
        ASSERT_NE(mesh.data.mesh, nullptr);
        mesh.vertices = reinterpret_cast<const float*>(mesh.data.mesh->VertexData());
        mesh.indices = mesh.data.mesh->IndexData();
    }
}

TEST(SimpleModels, AWedgeHasTheCollisionWedgesCornersAndOutwardLitFaces)
{
    ReadMesh mesh;
    Read(Builder::MakeWedge({240, 80, 200}), mesh);
    ASSERT_EQ(mesh.data.mesh->m_triangleCount, 8u); // three quads and two end triangles
    // The collision wedge's corners (unit corners times the half sizes 120, 40, 100).
    const D3DXVECTOR3 corners[6] = {{-120, -40, -100}, {-120, -40, 100}, {-120, 40, -100},
                                    {120, 40, -100},   {120, -40, 100},  {120, -40, -100}};
    for (uint32_t i = 0; i < mesh.data.mesh->m_vertexCount; ++i)
    {
        const float* v = mesh.vertices + i * 8;
        bool isCorner = false;
        for (const D3DXVECTOR3& c : corners)
            isCorner = isCorner || (v[0] == c.x && v[1] == c.y && v[2] == c.z);
        EXPECT_TRUE(isCorner) << i;
        EXPECT_NEAR(v[3] * v[3] + v[4] * v[4] + v[5] * v[5], 1.0f, 1e-5f) << i;
    }
    // Each triangle is wound out of the wedge, along its vertices' normal; the slope faces up and
    // toward +z, its normal (0, hz, hy) made unit.
    bool slopeSeen = false;
    for (uint32_t t = 0; t < mesh.data.mesh->m_triangleCount; ++t)
    {
        const float* a = mesh.vertices + mesh.indices[3 * t] * 8;
        const float* b = mesh.vertices + mesh.indices[3 * t + 1] * 8;
        const float* c = mesh.vertices + mesh.indices[3 * t + 2] * 8;
        const D3DXVECTOR3 ab(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
        const D3DXVECTOR3 ac(c[0] - a[0], c[1] - a[1], c[2] - a[2]);
        D3DXVECTOR3 n;
        D3DXVec3Cross(&n, &ab, &ac);
        const D3DXVECTOR3 normal(a[3], a[4], a[5]);
        EXPECT_NEAR(D3DXVec3Dot(&n, &normal), D3DXVec3Length(&n), 1e-2f * D3DXVec3Length(&n)) << t;
        if (a[4] > 0)
        {
            slopeSeen = true;
            EXPECT_NEAR(a[4], 100.0f / std::sqrt(100.0f * 100.0f + 40.0f * 40.0f), 1e-5f);
            EXPECT_NEAR(a[5], 40.0f / std::sqrt(100.0f * 100.0f + 40.0f * 40.0f), 1e-5f);
        }
    }
    EXPECT_TRUE(slopeSeen);
    EXPECT_THROW(Builder::MakeWedge({1, 0, 1}), Builder::BuildError);
}

TEST(SimpleModels, TilingRepeatsTheTextureByTheFacesSize)
{
    // 400 along x and 120 along z at 40 units a repeat; y stretched once.
    ReadMesh mesh;
    Read(Builder::MakeBoxes({Builder::BoxPart{{400, 10, 120}, {0, 0, 0}}}, {40, 0, 40}), mesh);
    float topU = 0, topV = 0, sideV = 0;
    for (uint32_t i = 0; i < mesh.data.mesh->m_vertexCount; ++i)
    {
        const float* v = mesh.vertices + i * 8;
        if (v[4] == 1.0f) // the top face spans x and z
        {
            topU = std::max(topU, v[6]);
            topV = std::max(topV, v[7]);
        }
        if (v[5] == 1.0f) // the +z face spans x and y
            sideV = std::max(sideV, v[7]);
    }
    EXPECT_FLOAT_EQ(topU, 10.0f);
    EXPECT_FLOAT_EQ(topV, 3.0f);
    EXPECT_FLOAT_EQ(sideV, 1.0f);

    ReadMesh wedge;
    Read(Builder::MakeWedge({80, 30, 40}, {40, 40, 40}), wedge);
    float slopeV = 0;
    for (uint32_t i = 0; i < wedge.data.mesh->m_vertexCount; ++i)
        if (wedge.vertices[i * 8 + 4] > 0)
            slopeV = std::max(slopeV, wedge.vertices[i * 8 + 7]);
    EXPECT_FLOAT_EQ(slopeV, 50.0f / 40.0f) << "the slope is 50 long";
}
