/*
 * Loads bones from a chunk, prepares their inverse bind matrices and poses them from a clip. Load
 * must succeed before BuildHierarchy, which turns the stored inverse poses into matrices. Animate
 * then samples one local pose per bone and chains it onto its parent's finished matrix in a single
 * forward pass, which works only because Load refuses any parent that is not an earlier bone.
 */
#include "Graphics/Skeleton.h"

#include "Graphics/FileReader.h"
#include "Graphics/Quaternion.h"

namespace
{
    // 61 bytes, used to test the bone count against the chunk before the bone list is allocated
    // from it.
    constexpr uint64_t SmallestBoneBytes = 1 + 4 + 14 * 4; // empty name, parent, two poses

    bool ReadFloats(ChunkReader& chunk, float* out, int count) { return chunk.ReadArray(out, static_cast<uint64_t>(count)); }

    D3DXMATRIX Identity()
    {
        D3DXMATRIX m;
        QuaternionToMatrix(D3DXQUATERNION(0, 0, 0, 1), m);
        return m;
    }
}

bool Skeleton::Load(std::istream& stream, std::string& error)
{
    const ChunkHeader header = FileReader::ReadChunkHeader(stream);
    if (header.tag != FileReader::SkeletonTag)
    {
        error = "expected a 'skel' chunk";
        return false;
    }
    ChunkReader chunk(stream, header);
    uint32_t boneCount = 0;
    if (!chunk.Read(boneCount) || !chunk.Fits(boneCount, SmallestBoneBytes))
    {
        error = "'skel' chunk is cut short";
        return false;
    }
    m_bones.assign(boneCount, Bone());
    for (uint32_t i = 0; i < boneCount; ++i)
    {
        Bone& bone = m_bones[i];
        uint8_t nameLength = 0;
        // The length is one byte, at most 255, so the name always fits. It is not null-terminated,
        // hence the assign with a length.
        char name[256];
        float pose[14];
        if (!chunk.Read(nameLength) || !chunk.ReadArray(name, nameLength) || !chunk.Read(bone.parent) ||
            !ReadFloats(chunk, pose, 14))
        {
            error = "'skel' chunk is cut short in bone " + std::to_string(i);
            return false;
        }
        bone.name.assign(name, nameLength);
        // Bone 0 can only have parent -1; bone 3 may have -1, 0, 1 or 2.
        if (bone.parent < -1 || bone.parent >= static_cast<int32_t>(i))
        {
            error = "'skel' bone " + std::to_string(i) + " (" + bone.name + ") has parent " +
                    std::to_string(bone.parent) + ", not an earlier bone";
            return false;
        }
        bone.bindTranslation = D3DXVECTOR3(pose[0], pose[1], pose[2]);
        bone.bindRotation = D3DXQUATERNION(pose[3], pose[4], pose[5], pose[6]);
        bone.inverseBindTranslation = D3DXVECTOR3(pose[7], pose[8], pose[9]);
        bone.inverseBindRotation = D3DXQUATERNION(pose[10], pose[11], pose[12], pose[13]);
    }
    // Leftover bytes mean the count and the fields disagree with the chunk size.
    if (chunk.Remaining() != 0)
    {
        error = "'skel' chunk size does not match its fields";
        return false;
    }
    return true;
}

void Skeleton::BuildHierarchy()
{
    for (Bone& bone : m_bones)
    {
        QuaternionToMatrix(bone.inverseBindRotation, bone.inverseBind);
        // Row-vector matrices carry the translation in the fourth row, which QuaternionToMatrix
        // leaves at zero.
        bone.inverseBind._41 = bone.inverseBindTranslation.x;
        bone.inverseBind._42 = bone.inverseBindTranslation.y;
        bone.inverseBind._43 = bone.inverseBindTranslation.z;
    }
}

void Skeleton::Animate(float t, const Animation& clip, std::vector<D3DXMATRIX>& posed, std::vector<BonePose>& scratch,
                       std::vector<uint32_t>& keyCache)
{
    const size_t count = m_bones.size();
    // The local poses start afresh on every call, while keyCache keeps its indices from the
    // previous one and only new entries start at 0.
    scratch.assign(count, BonePose());
    posed.resize(count);
    keyCache.resize(count, 0);
    const D3DXMATRIX identity = Identity();
    for (size_t i = 0; i < count; ++i)
    {
        // The loader gives every bone a track; a clip with fewer leaves the rest at rest.
        if (i < clip.m_tracks.size())
            clip.Sample(static_cast<uint32_t>(i), t, scratch[i], keyCache[i]);
        D3DXMATRIX local;
        QuaternionToMatrix(scratch[i].rotation, local);
        local._41 = scratch[i].position.x;
        local._42 = scratch[i].position.y;
        local._43 = scratch[i].position.z;
        const int32_t parent = m_bones[i].parent;
        const D3DXMATRIX& parentMatrix = parent >= 0 ? posed[static_cast<size_t>(parent)] : identity;
        // Local first, then parent: with no rotation, a bone at x = 2 under a parent posed at x =
        // 5 ends at x = 7.
        D3DXMatrixMultiply(&posed[i], &local, &parentMatrix);
        // The match is exact and case-sensitive; a skeleton without these names leaves the foot
        // positions unchanged.
        if (m_bones[i].name == "l_foot")
            m_leftFoot = D3DXVECTOR3(posed[i]._41, posed[i]._42, posed[i]._43);
        else if (m_bones[i].name == "r_foot")
            m_rightFoot = D3DXVECTOR3(posed[i]._41, posed[i]._42, posed[i]._43);
    }
}
