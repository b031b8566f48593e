/*
 * Turns a sound file into 16-bit samples held in memory. DecodeSoundFile clears the result,
 * resolves the path, vets the header, then reads chunk after chunk until the decoder gives no
 * more, counting frames as it goes. The result is filled in only at the end, so a refused file
 * leaves it empty. DownmixToMono averages the frames on the way out when one channel is wanted or
 * the file has more than two.
 */
#include "Platform/SoundDecoder.h"

#include "Platform/File.h"

#include <sndfile.h>

#include <cstdio>
#include <filesystem>

namespace Platform::Sound
{
    std::vector<int16_t> DownmixToMono(const std::vector<int16_t>& interleaved, int32_t channels)
    {
        if (channels <= 1)
            return interleaved;
        // Integer division drops an incomplete last frame: 7 samples in 2 channels give 3 mono
        // samples.
        std::vector<int16_t> mono(interleaved.size() / static_cast<size_t>(channels));
        for (size_t frame = 0; frame < mono.size(); ++frame)
        {
            int32_t sum = 0;
            for (int32_t c = 0; c < channels; ++c)
                sum += interleaved[frame * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            // An average of 16-bit values fits 16 bits again, so the cast loses nothing; -3 and -4
            // sum to -7 and give -3.
            mono[frame] = static_cast<int16_t>(sum / channels);
        }
        return mono;
    }

    Result DecodeSoundFile(const std::string& gamePath, bool toMono, DecodedSound* out)
    {
        if (!out)
            return ResultInvalidParam;
        *out = DecodedSound{};
        const std::string path = ResolvePath(gamePath);
        // With an error code, exists answers false for a path it cannot examine instead of
        // throwing.
        std::error_code unreadable;
        if (!std::filesystem::exists(path, unreadable))
            return ResultFileNotFound;

        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (!file)
            return ResultFormat;
        // The length check below divides by the channel count, so zero must not pass. The upper
        // limit keeps the chunk buffer at 4096 * 64 samples or fewer and the downmix's 32-bit sum
        // far from overflow.
        if (info.channels <= 0 || info.samplerate <= 0 || info.channels > 64)
        {
            sf_close(file);
            return ResultFormat;
        }
        // A header that declares too long a sound is believed: it is refused unread. (A count of
        // SF_COUNT_MAX means the length is not known, and the reading below bounds it.)
        if (info.frames != SF_COUNT_MAX && info.frames > MaxDecodedSamples / info.channels)
        {
            std::fprintf(stderr, "Sound \"%s\" declares %lld frames of %d channels, more than the %lld samples a sound may hold\n",
                         gamePath.c_str(), static_cast<long long>(info.frames), info.channels, static_cast<long long>(MaxDecodedSamples));
            sf_close(file);
            return ResultFormat;
        }
        // Float sources beyond full scale clip instead of wrapping around.
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

        // The header's frame count is only a hint (compressed formats estimate it): read to the end.
        const size_t channels = static_cast<size_t>(info.channels);
        std::vector<int16_t> samples;
        constexpr sf_count_t ChunkFrames = 4096;
        std::vector<int16_t> chunk(ChunkFrames * channels);
        int64_t frames = 0;
        bool tooLong = false;
        for (;;)
        {
            const sf_count_t got = sf_readf_short(file, chunk.data(), ChunkFrames);
            if (got <= 0)
                break;
            frames += got;
            // Tested before the chunk is stored, so the samples kept never pass the limit. Stereo
            // may reach exactly 8388608 frames; one more is refused.
            if (frames * info.channels > MaxDecodedSamples)
            {
                std::fprintf(stderr, "Sound \"%s\" holds more than the %lld samples a sound may hold\n", gamePath.c_str(),
                             static_cast<long long>(MaxDecodedSamples));
                tooLong = true;
                break;
            }
            samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(got) * static_cast<ptrdiff_t>(channels));
        }
        sf_close(file);
        if (tooLong || frames == 0)
            return ResultFormat;

        out->sampleRate = info.samplerate;
        if (toMono || info.channels > 2)
        {
            out->samples = DownmixToMono(samples, info.channels);
            out->channels = 1;
        }
        else
        {
            out->samples = std::move(samples);
            out->channels = info.channels;
        }
        return ResultOk;
    }
}
