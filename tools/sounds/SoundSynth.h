#pragma once
// The game's own sounds, synthesised from short recipes (content/Sounds/Sounds.json).
//
// Kinds:
//   "tone"    a sine that glides from `frequency` to `sweepTo` Hz, sharp attack, decaying: jumps, pick-ups
//   "noise"   white noise smoothed by `smoothing` (0 bright .. 0.99 dull), decaying: thuds, rattles
//   "ambient" smoothed noise under a slow swell, made to loop without a seam: wind, hum
//   "music"   a stereo tune: `notes` (MIDI numbers, 0 a rest, one beat each at `tempo` beats per
//             minute) over `bass` (one note per bar of four beats), repeated to fill `seconds`
// `volume` is the peak in [0, 1]. Effects and ambient sounds are mono at 44.1 kHz: the game places
// them in space, which only mono sounds can be.
//
// Noise draws from the game's random sequence, restarted for each sound, so builds repeat exactly.

#include <cstdint>
#include <string>
#include <vector>

namespace Builder
{
    struct SoundRecipe
    {
        std::string file;
        std::string kind;
        float seconds = 0.5f;
        float volume = 0.5f;
        float frequency = 440.0f;
        float sweepTo = 440.0f;
        float smoothing = 0.5f;
        float tempo = 120.0f;
        std::vector<int32_t> notes;
        std::vector<int32_t> bass;
    };

    struct SynthSound
    {
        int32_t rate = 44100;
        int32_t channels = 1;
        std::vector<float> samples;  // interleaved
    };

    // Throws BuildError (naming `where`) for an unknown kind or values out of range.
    SynthSound Synthesise(const SoundRecipe& recipe, const std::string& where);
}
