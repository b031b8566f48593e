/*
 * Writes float samples to a WAV or MP3 file through libsndfile. Layout and format are checked
 * before the file is opened, and each failure goes through one helper that fills the caller's
 * error text if there is one.
 */
#include "Platform/SoundFileWriter.h"

#include "Platform/File.h"

#include <sndfile.h>

namespace Platform::Sound
{
    bool WriteSoundFile(const std::string& path, FileType type, int32_t sampleRate, int32_t channels,
                        const std::vector<float>& interleaved, std::string* error)
    {
        auto fail = [&](const std::string& why) {
            if (error)
                *error = path + ": " + why;
            return false;
        };
        // The channel count is tested before the modulus divides by it; 5 samples in 2 channels
        // are refused as a broken frame.
        if (sampleRate <= 0 || channels <= 0 || interleaved.size() % static_cast<size_t>(channels) != 0)
            return fail("bad sample layout");

        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = channels;
        info.format = type == FileType::Wav16 ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16)
                                              : (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
        if (!sf_format_check(&info))
            return fail("this libsndfile cannot write the format");

        SNDFILE* file = sf_open(ResolvePath(path).c_str(), SFM_WRITE, &info);
        if (!file)
            return fail(sf_strerror(nullptr));
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels));
        const sf_count_t written = sf_writef_float(file, interleaved.data(), frames);
        // The reason is fetched while the handle is still open, because sf_close ends its life; a
        // write error then outranks a closing error.
        const std::string why = written == frames ? std::string() : sf_strerror(file);
        if (sf_close(file) != 0 && why.empty())
            return fail("closing failed");
        return why.empty() ? true : fail(why);
    }
}
