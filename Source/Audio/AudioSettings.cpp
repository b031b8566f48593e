/*
 * Reads the volumes in file order and stops at the first value that does not parse.
 */
#include "Audio/AudioSettings.h"

#include "Platform/File.h"

namespace Audio
{
    AudioSettings LoadAudioSettings(const std::string& path)
    {
        AudioSettings settings;
        std::ifstream in = Platform::OpenInputStream(path);
        if (!in.is_open())
            return settings;
        float* const order[] = {&settings.ambient, &settings.master, &settings.music, &settings.effects};
        for (float* volume : order)
        {
            // Read into a local first, because a failed extraction can write 0, which would
            // silence that volume.
            float percent = 0.0f;
            if (!(in >> percent))
                break;
            *volume = percent / 100.0f;
        }
        return settings;
    }
}
