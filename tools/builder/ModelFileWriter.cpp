/*
 * Serialises meshes, skeletons and animation clips into a chunked binary model file. Mesh,
 * Skeleton and Animation each build a payload and append it to m_chunks behind a tag and a size,
 * so chunks appear in the order of the calls. Bytes puts the file header in front, and Save writes
 * the result to disk. Numbers go through PutU32, which fixes their byte order whatever the
 * machine.
 */
#include "builder/ModelFileWriter.h"

#include "builder/BuildError.h"

#include <cstring>
#include <fstream>

namespace Builder
{
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    void PutU32(std::vector<uint8_t>& out, uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<uint8_t>(value >> shift));
    }

    void PutI32(std::vector<uint8_t>& out, int32_t value) { PutU32(out, static_cast<uint32_t>(value)); }

    void PutFloat(std::vector<uint8_t>& out, float value)
    {
        uint32_t bits;
        // Copies the bit pattern without converting the value; memcpy does this without breaking
        // the aliasing rules.
        std::memcpy(&bits, &value, 4);
        PutU32(out, bits);
    }

    // The first character lands in the highest byte, so "mesh" is 0x6D657368. PutU32 then writes
    // the lowest byte first, and the file shows the letters reversed, "hsem". The array type
    // admits only char arrays of four characters plus the terminator.
    uint32_t ChunkTag(const char (&tag)[5])
    {
        return (uint32_t(uint8_t(tag[0])) << 24) | (uint32_t(uint8_t(tag[1])) << 16) | (uint32_t(uint8_t(tag[2])) << 8) |
               uint32_t(uint8_t(tag[3]));
    }

    namespace
    {
        template <size_t N>
        void PutFloats(std::vector<uint8_t>& out, const std::array<float, N>& values)
        {
            for (float v : values)
                PutFloat(out, v);
        }
    }

    void ModelFileWriter::Mesh(uint32_t format, const std::vector<ModelVertex>& vertices, const std::vector<uint32_t>& indices)
    {
        if (format > 1)
            throw BuildError("model", "the builder writes vertex formats 0 and 1 only");
        std::vector<uint8_t> payload;
        PutU32(payload, format);
        // Each count precedes its list, so a reader knows how many items follow. Indices are
        // stored as given and are not compared with the vertex count.
        PutU32(payload, uint32_t(indices.size()));
        for (uint32_t i : indices)
            PutU32(payload, i);
        PutU32(payload, uint32_t(vertices.size()));
        for (const ModelVertex& v : vertices)
        {
            PutFloats(payload, v.position);
            PutFloats(payload, v.normal);
            PutFloats(payload, v.uv);
            // Only format 1 carries skinning data, so the size of a vertex depends on the format
            // number written at the start of the payload.
            if (format == 1)
            {
                PutFloats(payload, v.weights);
                payload.insert(payload.end(), v.bones.begin(), v.bones.end());
            }
        }
        Chunk("mesh", payload);
    }

    void ModelFileWriter::Skeleton(const std::vector<ModelBone>& bones)
    {
        std::vector<uint8_t> payload;
        PutU32(payload, uint32_t(bones.size()));
        for (const ModelBone& bone : bones)
        {
            // The length is stored in a single byte and the name has no terminator; 256 would be
            // cut to 0 and shift everything read after it.
            if (bone.name.size() > 255)
                throw BuildError("model", "bone name longer than 255 bytes: " + bone.name);
            payload.push_back(uint8_t(bone.name.size()));
            payload.insert(payload.end(), bone.name.begin(), bone.name.end());
            PutI32(payload, bone.parent);
            PutFloats(payload, bone.bindTranslation);
            PutFloats(payload, bone.bindRotation);
            PutFloats(payload, bone.inverseBindTranslation);
            PutFloats(payload, bone.inverseBindRotation);
        }
        Chunk("skel", payload);
    }

    void ModelFileWriter::Animation(const ModelClip& clip)
    {
        std::vector<uint8_t> payload;
        PutFloat(payload, clip.duration);
        PutU32(payload, uint32_t(clip.tracks.size()));
        // Each track has its own key count, so tracks may differ in length and an empty one is
        // just a zero. Their order is kept, as no bone name or index is written with them.
        for (const auto& track : clip.tracks)
        {
            PutU32(payload, uint32_t(track.size()));
            for (const ModelKey& key : track)
            {
                PutFloat(payload, key.time);
                PutFloats(payload, key.position);
                PutFloats(payload, key.rotation);
            }
        }
        Chunk("anim", payload);
    }

    void ModelFileWriter::Chunk(const char (&tag)[5], const std::vector<uint8_t>& payload)
    {
        ChunkWithSize(tag, uint32_t(payload.size()), payload);
    }

    // Writes the size as given, without comparing it with the payload; Chunk is the caller that
    // passes the true length.
    void ModelFileWriter::ChunkWithSize(const char (&tag)[5], uint32_t size, const std::vector<uint8_t>& payload)
    {
        PutU32(m_chunks, ChunkTag(tag));
        PutU32(m_chunks, size);
        m_chunks.insert(m_chunks.end(), payload.begin(), payload.end());
    }

    std::vector<uint8_t> ModelFileWriter::Bytes() const
    {
        std::vector<uint8_t> file;
        PutU32(file, ChunkTag("cvm2"));
        // The size covers the chunks but not these 8 header bytes: one chunk with a 12-byte
        // payload takes 20 bytes, so the field says 20 and the file is 28 long. m_chunks is only
        // read, so more chunks can be added and Bytes called again.
        PutU32(file, uint32_t(m_chunks.size()));
        file.insert(file.end(), m_chunks.begin(), m_chunks.end());
        return file;
    }

    void ModelFileWriter::Save(const std::string& path) const
    {
        const std::vector<uint8_t> bytes = Bytes();
        // Binary mode stops the stream from turning 0x0A bytes into line endings on Windows.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            throw BuildError(path, "cannot write the model file");
    }
}
