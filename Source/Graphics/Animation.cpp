/*
 * Loads a clip's key tracks from a chunk and samples a bone's pose from them. Load refuses empty
 * tracks and falling key times, and Sample depends on both: it takes the last key's index without
 * a check and searches by walking from the caller's key. Sample changes nothing in the clip, so
 * controllers can share it while each keeps its own key indices.
 */
#include "Graphics/Animation.h"

#include "Graphics/FileReader.h"
#include "Graphics/Quaternion.h"

namespace
{
    constexpr uint64_t KeyBytes = 32; // time, position, rotation
}

bool Animation::Load(std::istream& stream, std::string& error)
{
    const ChunkHeader header = FileReader::ReadChunkHeader(stream);
    if (header.tag != FileReader::AnimationTag)
    {
        error = "expected an 'anim' chunk";
        return false;
    }
    ChunkReader chunk(stream, header);
    uint32_t trackCount = 0;
    // Each track takes at least the 4 bytes of its key count, so an impossible track count is
    // refused before it sizes the vector.
    if (!chunk.Read(m_duration) || !chunk.Read(trackCount) || !chunk.Fits(trackCount, 4))
    {
        error = "'anim' chunk is cut short";
        return false;
    }
    m_tracks.assign(trackCount, AnimationTrack());
    for (uint32_t i = 0; i < trackCount; ++i)
    {
        uint32_t keyCount = 0;
        if (!chunk.Read(keyCount) || !chunk.Fits(keyCount, KeyBytes))
        {
            error = "'anim' chunk is cut short in track " + std::to_string(i);
            return false;
        }
        if (keyCount == 0)
        {
            error = "'anim' track " + std::to_string(i) + " has no keys";
            return false;
        }
        AnimationTrack& track = m_tracks[i];
        track.resize(keyCount);
        for (uint32_t k = 0; k < keyCount; ++k)
        {
            float raw[8];
            chunk.ReadArray(raw, 8);
            track[k].time = raw[0];
            track[k].position = D3DXVECTOR3(raw[1], raw[2], raw[3]);
            track[k].rotation = D3DXQUATERNION(raw[4], raw[5], raw[6], raw[7]);
            // Written as a negated >= so that a NaN time is refused too; equal times pass.
            if (k > 0 && !(track[k].time >= track[k - 1].time))
            {
                error = "'anim' track " + std::to_string(i) + " has keys out of time order";
                return false;
            }
        }
    }
    if (chunk.Remaining() != 0)
    {
        error = "'anim' chunk size does not match its fields";
        return false;
    }
    return true;
}

void Animation::Sample(uint32_t track, float t, BonePose& out, uint32_t& key) const
{
    const AnimationTrack& keys = m_tracks[track];
    const uint32_t n = static_cast<uint32_t>(keys.size());
    // An index beyond this track is pulled back to its last key, and the two walks then correct
    // it.
    uint32_t k = key < n ? key : n - 1;
    // For keys at 0, 1 and 2 seconds, t = 1.5 from key 0 stops at key 1 and blends with s = 0.5.
    while (k != n - 1 && t > keys[k + 1].time)
        ++k;
    // Walks back when time has jumped backwards, as when a clip restarts. It stops at key 0, where
    // an earlier t makes s negative.
    while (k != 0 && t < keys[k].time)
        --k;
    if (k == n - 1)
    {
        out.position = keys[k].position;
        out.rotation = keys[k].rotation;
    }
    else
    {
        const AnimationKey& a = keys[k];
        const AnimationKey& b = keys[k + 1];
        const float span = b.time - a.time;
        // Two keys at one time: no span to blend over, so the first holds.
        const float s = span > 0.0f ? (t - a.time) / span : 0.0f;
        const float r = 1.0f - s;
        out.position = D3DXVECTOR3(a.position.x * r + b.position.x * s, a.position.y * r + b.position.y * s,
                                   a.position.z * r + b.position.z * s);
        out.rotation = QuaternionBlend(a.rotation, b.rotation, s);
    }
    key = k;
}
