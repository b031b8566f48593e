/*
 * Reads a model file in one pass over its chunks. Each known chunk is loaded into a locally held
 * asset, and the checks that span chunks run as soon as both sides are present. The result is
 * written to out only after the last check, so a refusal at any point leaves out as it was passed
 * in, while the local holders release whatever had been loaded.
 */
#include "Graphics/ModelFile.h"

#include "Graphics/FileReader.h"
#include "Graphics/Vertex.h"

namespace
{
    // Releases an asset reference on every way out.
    template <class T>
    struct Held
    {
        T* asset = nullptr;
        ~Held()
        {
            if (asset)
                asset->Release();
        }
    };

    // The one chunk of its kind a file may hold, read into a new asset.
    template <class T>
    bool LoadSingleChunk(Held<T>& held, const char* tag, std::istream& stream, std::string& error)
    {
        if (held.asset)
        {
            error = std::string("has more than one '") + tag + "' chunk";
            return false;
        }
        // Held before Load runs, so an asset whose loading fails is still released when the caller
        // returns.
        held.asset = new T();
        std::string what;
        if (held.asset->Load(stream, what))
            return true;
        error = what;
        return false;
    }

    // Every blend index must name an existing bone, because skinning uses it to pick a matrix.
    // With 30 bones, index 29 passes and 30 is refused. Meshes of a format other than 1 pass
    // unchecked.
    bool CheckBlendIndices(const Mesh& mesh, size_t boneCount, std::string& error)
    {
        if (mesh.m_format != 1)
            return true;
        for (uint32_t v = 0; v < mesh.m_vertexCount; ++v)
        {
            const uint8_t* indices = mesh.VertexData() + static_cast<size_t>(v) * mesh.m_stride + SkinnedBlendIndicesOffset;
            for (int k = 0; k < 4; ++k)
                if (indices[k] >= boneCount)
                {
                    error = "vertex " + std::to_string(v) + " names bone " + std::to_string(indices[k]) + " of " +
                            std::to_string(boneCount);
                    return false;
                }
        }
        return true;
    }
}

ModelFileData::~ModelFileData()
{
    if (mesh)
        mesh->Release();
}

// Passes the mesh reference to the caller; the destructor then finds null and releases nothing.
Mesh* ModelFileData::TakeMesh()
{
    Mesh* taken = mesh;
    mesh = nullptr;
    return taken;
}

bool ReadModelFile(std::istream& stream, const std::string& path, ModelFileData& out, std::string& error)
{
    stream.seekg(0, std::ios::end);
    const std::streamoff fileSize = stream.tellg();
    stream.seekg(0, std::ios::beg);
    if (!stream || fileSize < 0)
    {
        error = "cannot be read";
        return false;
    }

    // Only the first chunk's header is consumed, not its payload, so the loop below goes on with
    // the chunks nested inside it.
    const ChunkHeader first = FileReader::ReadChunkHeader(stream);
    if (first.tag != FileReader::HeaderTag)
    {
        error = "does not start with a 'cvm2' chunk";
        return false;
    }

    Held<Mesh> mesh;
    Held<Skeleton> skeleton;
    Held<Animation> clip;
    for (;;)
    {
        const ChunkHeader header = FileReader::ReadChunkHeader(stream);
        // The header is only peeked at: each Load reads it again for itself, and the skip at the
        // end of the loop seeks to an absolute position.
        FileReader::UnreadChunkHeader(stream);
        if (header.tag == 0)
            break;
        const std::string tag = ChunkTagText(header.tag);
        // A payload starting at byte 108 with size 50 ends at 158, so a file of 150 bytes is
        // refused before anything is allocated for that chunk.
        if (static_cast<std::streamoff>(header.start) + header.size > fileSize)
        {
            error = "'" + tag + "' chunk at byte " + std::to_string(header.start - 8) + " runs past the end of the file";
            return false;
        }
        if (header.tag == FileReader::MeshTag)
        {
            if (!LoadSingleChunk(mesh, "mesh", stream, error))
                return false;
        }
        else if (header.tag == FileReader::SkeletonTag)
        {
            if (!LoadSingleChunk(skeleton, "skel", stream, error))
                return false;
            skeleton.asset->BuildHierarchy();
        }
        else if (header.tag == FileReader::AnimationTag)
        {
            // The skeleton has to come first because the clip's track count is compared with its
            // bones right after loading.
            if (!skeleton.asset)
            {
                error = "has an 'anim' chunk before any 'skel' chunk";
                return false;
            }
            if (!LoadSingleChunk(clip, "anim", stream, error))
                return false;
            if (clip.asset->m_tracks.size() != skeleton.asset->m_bones.size())
            {
                error = "'anim' chunk has " + std::to_string(clip.asset->m_tracks.size()) + " tracks for " +
                        std::to_string(skeleton.asset->m_bones.size()) + " bones";
                return false;
            }
        }
        else
            stream.seekg(header.end, std::ios::beg);
    }

    if (skeleton.asset && !clip.asset)
    {
        error = "has a 'skel' chunk without an 'anim' chunk";
        return false;
    }
    // Done after the loop because the mesh may stand before the skeleton in the file.
    if (mesh.asset && skeleton.asset && !CheckBlendIndices(*mesh.asset, skeleton.asset->m_bones.size(), error))
        return false;

    if (skeleton.asset)
    {
        out.animated = 1;
        out.controller = std::make_unique<Controller>(path);
        out.controller->SetSkeleton(skeleton.asset);
        out.controller->AddClip(clip.asset);
    }
    // The mesh reference moves to out, so its holder is emptied. The skeleton's and clip's holders
    // still drop theirs on return, so the controller must keep references of its own.
    out.mesh = mesh.asset;
    mesh.asset = nullptr;
    return true;
}
