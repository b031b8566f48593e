#pragma once
// Skeleton: the bones of a skinned model, read from the model file's 'skel' chunk.
//
// Bones stand parent before child; a bone's index is its place in the list and the index its
// vertices name in their blend indices. Each bone keeps its inverse bind matrix (model space to
// bone space), which the renderer multiplies with the posed matrix to skin. Posing writes the
// model-space positions of the feet ("r_foot", "l_foot"), which the ribbon trails follow; they
// belong to the shared skeleton, so of two users posed in one frame the later one wins.

#include "Graphics/Animation.h"
#include "Graphics/Asset.h"

#include "Platform/Math.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct Bone
{
    std::string name;
    int32_t parent = -1;
    D3DXVECTOR3 bindTranslation;
    D3DXQUATERNION bindRotation;
    D3DXMATRIX inverseBind;
    D3DXVECTOR3 inverseBindTranslation;
    D3DXQUATERNION inverseBindRotation;
};

class Skeleton : public Asset
{
public:
    // Reads the 'skel' chunk at the stream's position (header included). False with a message in
    // error when it is malformed: a parent that is neither -1 nor an earlier bone, or counts that
    // do not fit the chunk.
    bool Load(std::istream& stream, std::string& error);

    // Every bone's inverse bind matrix from its inverse bind rotation and translation.
    void BuildHierarchy();

    // Poses every bone at time t of the clip into posed (model space, one matrix per bone),
    // using scratch for the local poses and keyCache for the clip's key indices.
    void Animate(float t, const Animation& clip, std::vector<D3DXMATRIX>& posed, std::vector<BonePose>& scratch,
                 std::vector<uint32_t>& keyCache);

    std::vector<Bone> m_bones;
    D3DXVECTOR3 m_rightFoot;
    D3DXVECTOR3 m_leftFoot;
};
