/*
 * Builds model files in memory with the builder's writer, parses them with ReadModelFile and
 * checks the result: mesh and controller for good files, a refusal with its reason for broken
 * ones. A file is a header chunk followed by tagged, sized chunks, of which 'mesh', 'skel' and
 * 'anim' are understood here; a clip needs its skeleton first, and a skeleton needs a clip. The
 * table of broken files spoils one thing per row, by hand-laid payloads, false chunk sizes or
 * edited fixtures.
 */
#include "Graphics/ModelFile.h"

#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace ModelFixtures;
using Builder::ModelFileWriter;
using Builder::PutFloat;
using Builder::PutI32;
using Builder::PutU32;

namespace
{
    // The path opens nothing, since the bytes come from memory; for a skinned file it turns up
    // again as the controller's name. The stream is gone once this returns, so whatever the tests
    // look at in out must not depend on it.
    bool Read(const std::vector<uint8_t>& bytes, ModelFileData& out, std::string& error, const std::string& path = "box.bin")
    {
        auto stream = Stream(bytes);
        return ReadModelFile(stream, path, out, error);
    }
}

TEST(ModelFile, StaticFileGivesItsMeshAndNoController)
{
    ModelFileWriter file;
    file.Mesh(0, QuadVertices(), QuadIndices());
    ModelFileData data;
    std::string error;
    ASSERT_TRUE(Read(file.Bytes(), data, error)) << error;
    // ASSERT rather than EXPECT: the lines below dereference the mesh, and a null one would bring
    // down the whole run.
    ASSERT_NE(data.mesh, nullptr);
    EXPECT_EQ(data.mesh->m_format, 0u);
    EXPECT_EQ(data.mesh->m_stride, 32u);
    EXPECT_EQ(data.mesh->m_vertexCount, 4u);
    EXPECT_EQ(data.mesh->m_indexCount, 6u);
    EXPECT_EQ(data.mesh->m_triangleCount, 2u);
    EXPECT_EQ(data.mesh->IndexData()[5], 3u);
    float x;
    // With a 32-byte stride, byte 32 is where vertex 1 starts, and its position comes first.
    // memcpy reads the float without assuming that the byte pointer is aligned for one.
    std::memcpy(&x, data.mesh->VertexData() + 32, 4); // vertex 1's x
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(data.animated, 0);
    EXPECT_EQ(data.controller, nullptr);
}

TEST(ModelFile, SkinnedFileGivesAControllerWithSkeletonAndClip)
{
    ModelFileData data;
    std::string error;
    ASSERT_TRUE(Read(SkinnedFile().Bytes(), data, error, "c:\\models\\figure.bin")) << error;
    EXPECT_EQ(data.animated, 1);
    ASSERT_NE(data.controller, nullptr);
    EXPECT_EQ(data.controller->GetName(), "c:\\models\\figure.bin");
    ASSERT_NE(data.controller->GetSkeleton(), nullptr);
    EXPECT_EQ(data.controller->GetSkeleton()->m_bones.size(), 2u);
    EXPECT_EQ(data.controller->GetSkeleton()->m_bones[1].name, "r_foot");
    // The loader let go of its own references: the controller's are the only ones.
    EXPECT_EQ(data.controller->GetSkeleton()->GetRefCount(), 1);
    // The clip is current straight after loading, with no further call to select it.
    ASSERT_NE(data.controller->m_currentClip, nullptr);
    EXPECT_EQ(data.controller->m_currentClip->GetRefCount(), 1);
    // The inverse bind matrix carries the inverse bind translation in its fourth row.
    EXPECT_EQ(data.controller->GetSkeleton()->m_bones[1].inverseBind._41, -1.0f);
    // Format 1 vertices take 20 bytes more than the 32 of format 0.
    EXPECT_EQ(data.mesh->m_stride, 52u);
}

TEST(ModelFile, OtherChunksAreSkippedAndTagZeroEndsTheFile)
{
    ModelFileWriter file;
    // Unknown tags on both sides of the mesh are stepped over by their size, 3 bytes here and 0
    // for the one after it. A wrong step would leave the reader off the 'mesh' tag.
    file.Chunk("note", {1, 2, 3});
    file.Mesh(0, QuadVertices(), QuadIndices());
    file.Chunk("pad ", {});
    std::vector<uint8_t> bytes = file.Bytes();
    // A zero tag, then bytes that would be a broken mesh if they were read.
    PutU32(bytes, 0);
    PutU32(bytes, 4);
    PutU32(bytes, Builder::ChunkTag("mesh"));
    PutU32(bytes, 1000);
    ModelFileData data;
    std::string error;
    ASSERT_TRUE(Read(bytes, data, error)) << error;
    ASSERT_NE(data.mesh, nullptr);
    EXPECT_EQ(data.mesh->m_vertexCount, 4u);
}

TEST(ModelFile, HeaderOnlyFileLoadsWithoutAMesh)
{
    ModelFileData data;
    std::string error;
    // Success does not promise a mesh: a caller has to test data.mesh for null even after true.
    ASSERT_TRUE(Read(ModelFileWriter().Bytes(), data, error)) << error;
    EXPECT_EQ(data.mesh, nullptr);
    EXPECT_EQ(data.controller, nullptr);
}

// Every way a file can break the format is refused with a message that says what.
TEST(ModelFile, MalformedFilesAreRefusedWithTheReason)
{
    // Lays out a 'mesh' payload field by field, so that a row can pass indices or a format the
    // loader must refuse. The vertices are all zero bytes. Indices {0, 1, 2} with 3 vertices of 32
    // bytes give 4 + 4 + 12 + 4 + 96 = 120 bytes; the stride must suit the format, or the size
    // check fails before the fault under test.
    auto meshPayload = [](uint32_t format, std::vector<uint32_t> indices, uint32_t vertexCount, uint32_t stride) {
        std::vector<uint8_t> p;
        PutU32(p, format);
        PutU32(p, uint32_t(indices.size()));
        for (uint32_t i : indices)
            PutU32(p, i);
        PutU32(p, vertexCount);
        p.resize(p.size() + size_t(vertexCount) * stride, 0);
        return p;
    };
    // One bone with an empty name, which is why the expected message shows "()". A parent must
    // come earlier in the list, so for bone 0 even parent 0 is refused: it would be its own
    // parent.
    auto skeletonWithParent = [](int32_t parent) {
        std::vector<uint8_t> p;
        PutU32(p, 1);
        p.push_back(0);
        PutI32(p, parent);
        for (int i = 0; i < 14; ++i)
            PutFloat(p, 0);
        return p;
    };

    // Two rows hold sizes that 32-bit arithmetic would wrap. 0x40000000 indices of 4 bytes come to
    // 2^32, which wraps to 0 and would seem to fit. The 'junk' payload starts at byte 16, and 16 +
    // 0xFFFFFFF0 is 2^32 again.
    struct Case
    {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
        // Only a part of the message, so wording around it may change without breaking the row.
        const char* reason;
    } cases[] = {
        {"not a model file", [] { std::vector<uint8_t> b; PutU32(b, Builder::ChunkTag("RIFF")); PutU32(b, 0); return b; },
         "does not start with a 'cvm2' chunk"},
        {"empty file", [] { return std::vector<uint8_t>(); }, "does not start with a 'cvm2' chunk"},
        {"unknown vertex format", [&] { ModelFileWriter f; f.Chunk("mesh", meshPayload(7, {0, 0, 0}, 1, 32)); return f.Bytes(); },
         "vertex format 7"},
        {"index beyond the vertices", [&] { ModelFileWriter f; f.Chunk("mesh", meshPayload(0, {0, 1, 4}, 4, 32)); return f.Bytes(); },
         "names vertex 4 of 4"},
        {"index count larger than the chunk",
         [&] { std::vector<uint8_t> p; PutU32(p, 0); PutU32(p, 0x40000000u); ModelFileWriter f; f.Chunk("mesh", p); return f.Bytes(); },
         "cut short in its indices"},
        {"vertex count larger than the chunk",
         [&] { std::vector<uint8_t> p = meshPayload(0, {}, 0, 32); p.resize(8); PutU32(p, 1000); ModelFileWriter f; f.Chunk("mesh", p); return f.Bytes(); },
         "cut short in its vertices"},
        {"mesh size larger than its fields",
         [&] { std::vector<uint8_t> p = meshPayload(0, {0, 1, 2}, 3, 32); p.resize(p.size() + 4); ModelFileWriter f; f.Chunk("mesh", p); return f.Bytes(); },
         "size does not match its fields"},
        {"chunk running past the end of the file",
         [&] { ModelFileWriter f; f.ChunkWithSize("mesh", 500, meshPayload(0, {0, 1, 2}, 3, 32)); return f.Bytes(); },
         "runs past the end of the file"},
        {"unknown chunk running past the end of the file",
         [&] { ModelFileWriter f; f.ChunkWithSize("junk", 0xFFFFFFF0u, {}); return f.Bytes(); },
         "'junk' chunk at byte 8 runs past the end"},
        {"two meshes",
         [&] { ModelFileWriter f; f.Mesh(0, QuadVertices(), QuadIndices()); f.Mesh(0, QuadVertices(), QuadIndices()); return f.Bytes(); },
         "more than one 'mesh' chunk"},
        {"parent after its child", [&] { ModelFileWriter f; f.Chunk("skel", skeletonWithParent(0)); return f.Bytes(); },
         "bone 0 () has parent 0, not an earlier bone"},
        {"parent below -1", [&] { ModelFileWriter f; f.Chunk("skel", skeletonWithParent(-2)); return f.Bytes(); },
         "has parent -2"},
        {"anim before skel", [] { ModelFileWriter f; f.Animation(TwoBoneClip()); return f.Bytes(); },
         "'anim' chunk before any 'skel' chunk"},
        {"skel without anim", [] { ModelFileWriter f; f.Skeleton(TwoBones()); return f.Bytes(); },
         "'skel' chunk without an 'anim' chunk"},
        {"tracks do not match bones",
         [] { ModelFileWriter f; f.Skeleton(TwoBones()); Builder::ModelClip c = TwoBoneClip(); c.tracks.pop_back(); f.Animation(c); return f.Bytes(); },
         "1 tracks for 2 bones"},
        {"track without keys",
         [] { ModelFileWriter f; f.Skeleton(TwoBones()); Builder::ModelClip c = TwoBoneClip(); c.tracks[1].clear(); f.Animation(c); return f.Bytes(); },
         "track 1 has no keys"},
        {"keys out of time order",
         [] { ModelFileWriter f; f.Skeleton(TwoBones()); Builder::ModelClip c = TwoBoneClip(); c.tracks[0][1].time = -1; f.Animation(c); return f.Bytes(); },
         "track 0 has keys out of time order"},
        {"skinned vertex naming a missing bone",
         [] {
             ModelFileWriter f;
             std::vector<Builder::ModelVertex> v = QuadVertices();
             v[2].bones = {0, 0, 9, 0};
             // The mesh precedes the skeleton, so its bone numbers can be checked only after a
             // later chunk has given the bone count. With two bones just 0 and 1 are valid.
             f.Mesh(1, v, QuadIndices());
             f.Skeleton(TwoBones());
             f.Animation(TwoBoneClip());
             return f.Bytes();
         },
         "vertex 2 names bone 9 of 2"},
    };
    for (const Case& c : cases)
    {
        ModelFileData data;
        std::string error;
        EXPECT_FALSE(Read(c.bytes(), data, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // Nothing half-loaded comes back: in the "two meshes" row the first mesh is sound, yet the
        // refusal still leaves the pointer null.
        EXPECT_EQ(data.mesh, nullptr) << c.name;
        EXPECT_EQ(data.controller, nullptr) << c.name;
    }
}
