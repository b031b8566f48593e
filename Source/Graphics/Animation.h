#pragma once
// Animation: one clip of a skinned model, read from the model file's 'anim' chunk.
//
// One track per bone, in bone order; each track is a list of keys in increasing time (seconds),
// each key a bone-local position and rotation. Sampling blends the two keys around the time and
// remembers where it stopped (the caller's key index), so forward playback moves a key or two per
// frame. Clips are shared assets: every controller of the same model file holds the same one.

#include "Graphics/Asset.h"

#include "Platform/Math.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct AnimationKey
{
    float time = 0.0f;
    D3DXVECTOR3 position;
    D3DXQUATERNION rotation;
};

using AnimationTrack = std::vector<AnimationKey>;

// A bone-local pose: position and rotation.
struct BonePose
{
    D3DXVECTOR3 position;
    D3DXQUATERNION rotation;
};

class Animation : public Asset
{
public:
    // Reads the 'anim' chunk at the stream's position (header included). False with a message in
    // error when the chunk is malformed: a track without keys, keys out of time order, or counts
    // that do not fit the chunk.
    bool Load(std::istream& stream, std::string& error);

    // Pose of track i at time t; key is the track's cached key index, read and written.
    // Past the last key the last key holds; before the first the first two keys extrapolate.
    void Sample(uint32_t track, float t, BonePose& out, uint32_t& key) const;

    float m_duration = 0.0f;
    std::vector<AnimationTrack> m_tracks;
};
