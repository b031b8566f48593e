#pragma once
// The audio settings file: four numbers in percent (100 = full), separated by white space, in the
// order ambient, master, music, effects. The game reads it once and never writes it.

#include <string>

namespace Audio
{
    struct AudioSettings
    {
        float ambient = 1.0f;
        float master = 1.0f;
        float music = 1.0f;
        float effects = 1.0f;
    };

    // The volumes as fractions (the percentages divided by 100), unclamped. A missing file gives
    // 1 for all four; a file that holds fewer numbers, or stops at something else, sets the
    // volumes it has and leaves the rest at 1.
    AudioSettings LoadAudioSettings(const std::string& path);
}
