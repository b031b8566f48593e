#pragma once
// Reading a sound file whole into 16-bit samples, for the sound system's buffers.
//
// Any format libsndfile reads (WAV, Ogg Vorbis, FLAC, MP3). A sound placed in space must be mono
// (only mono buffers are positioned), so with toMono every frame becomes the average of its
// channels. Without it, mono and stereo files keep their channels, and a file of more channels is
// mixed down to mono as well, since only mono and stereo buffers can be played.

#include "Platform/Sound.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Sound
{
    struct DecodedSound
    {
        int32_t channels = 0;             // 1 or 2
        int32_t sampleRate = 0;
        std::vector<int16_t> samples;     // interleaved
    };

    // Most samples a sound may hold, all channels together, as the file gives them: 32 MiB of
    // 16-bit samples, about three minutes of stereo at 48 kHz (the game's longest sound, its
    // music, is half a minute). A file whose header declares more is refused before reading.
    inline constexpr int64_t MaxDecodedSamples = int64_t(1) << 24;

    // ResultFileNotFound when the file does not exist, ResultFormat when it cannot be decoded or
    // holds no samples or too many, ResultOk with the samples otherwise.
    Result DecodeSoundFile(const std::string& gamePath, bool toMono, DecodedSound* out);

    // Mixes interleaved frames down to one channel: each frame's average, rounded toward zero.
    std::vector<int16_t> DownmixToMono(const std::vector<int16_t>& interleaved, int32_t channels);
}
