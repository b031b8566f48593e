#pragma once
// Writing sound files, for the resource builder and test fixtures: the game itself never writes one.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Sound
{
    enum class FileType
    {
        Wav16,  // 16-bit PCM WAV
        Mp3,    // MPEG layer III
    };

    // Writes interleaved samples in [-1, 1] (beyond that they clip). False with a reason in error
    // when the file cannot be written.
    bool WriteSoundFile(const std::string& path, FileType type, int32_t sampleRate, int32_t channels,
                        const std::vector<float>& interleaved, std::string* error);
}
