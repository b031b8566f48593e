#pragma once
// Writes model files (".bin"): little-endian chunks, each a four-character tag stored as a 32-bit
// number whose most significant byte is the tag's first character (so the characters stand
// reversed on disk) and a 32-bit payload size. The file is the header chunk 'cvm2', whose payload
// is every chunk after it, then 'mesh', and for a skinned model 'skel' and 'anim':
//   mesh  u32 format, u32 index count, indices (u32), u32 vertex count, vertices (format's stride)
//   skel  u32 bone count; per bone u8 name length, name, i32 parent (-1 root), bind translation
//         (3 floats), bind rotation (x, y, z, w), inverse bind translation, inverse bind rotation
//   anim  float duration, u32 track count (one per bone); per track u32 key count, then keys of
//         32 bytes: time, position x, y, z, rotation x, y, z, w
// Vertex formats: 0 position, normal, uv (32 bytes); 1 the same plus four blend weights and four
// u8 bone indices (52 bytes); 2 position, colour (16); 3 position, colour, normal, uv (36).
// Written from the format, not from the game's reader, so a fault on one side shows on the other.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Builder
{
    struct ModelVertex
    {
        std::array<float, 3> position{0, 0, 0};
        std::array<float, 3> normal{0, 1, 0};
        std::array<float, 2> uv{0, 0};
        std::array<float, 4> weights{1, 0, 0, 0}; // skinned vertices only
        std::array<uint8_t, 4> bones{0, 0, 0, 0};
    };

    struct ModelBone
    {
        std::string name;
        int32_t parent = -1;
        std::array<float, 3> bindTranslation{0, 0, 0};
        std::array<float, 4> bindRotation{0, 0, 0, 1};
        std::array<float, 3> inverseBindTranslation{0, 0, 0};
        std::array<float, 4> inverseBindRotation{0, 0, 0, 1};
    };

    struct ModelKey
    {
        float time = 0;
        std::array<float, 3> position{0, 0, 0};
        std::array<float, 4> rotation{0, 0, 0, 1};
    };

    struct ModelClip
    {
        float duration = 0;
        std::vector<std::vector<ModelKey>> tracks; // one per bone
    };

    // Assembles one model file chunk by chunk, in the order the calls come.
    class ModelFileWriter
    {
    public:
        // Format 0 (static) or 1 (skinned) from the vertices.
        void Mesh(uint32_t format, const std::vector<ModelVertex>& vertices, const std::vector<uint32_t>& indices);
        void Skeleton(const std::vector<ModelBone>& bones);
        void Animation(const ModelClip& clip);
        // Any chunk as given: tests use it for unknown tags and broken payloads.
        void Chunk(const char (&tag)[5], const std::vector<uint8_t>& payload);
        // Any chunk with a size that need not match its payload.
        void ChunkWithSize(const char (&tag)[5], uint32_t size, const std::vector<uint8_t>& payload);

        // The whole file: the 'cvm2' header and the chunks.
        std::vector<uint8_t> Bytes() const;
        // Writes the file; throws BuildError when it cannot.
        void Save(const std::string& path) const;

    private:
        std::vector<uint8_t> m_chunks;
    };

    // Little-endian payload helpers, shared with the tests' hand-made chunks.
    void PutU32(std::vector<uint8_t>& out, uint32_t value);
    void PutI32(std::vector<uint8_t>& out, int32_t value);
    void PutFloat(std::vector<uint8_t>& out, float value);
    uint32_t ChunkTag(const char (&tag)[5]);
}
