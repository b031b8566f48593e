#pragma once
// Particle presets: named sets of emitter values read from text files at start-up.
//
// "presetmanifest.txt" in the particles folder lists the preset files of its "\Presets\"
// subfolder, one "label: file" entry each. A preset file holds 33 labelled entries in a fixed
// order and a 34th label followed by the word POOP (see ParticlePreset.cpp for the table); a
// label is any text up to a colon. The preset's name is the file name up to its first full stop,
// and the first file of a name wins. A file that does not read is reported (file, entry, what was
// wrong) and skipped; the game goes on with the presets that did read, and a system whose preset
// is missing uses its kind's built-in defaults.
//
// Units: lives, durations, pulses and burst delays count updates; speeds are units per second;
// angles radians; colours alpha, red, green, blue from 0 to 255.

#include "Particles/Particle.h"

#include "Platform/Math.h"

#include <cstdint>
#include <istream>
#include <map>
#include <string>

namespace Particles
{
    struct ParticlePreset
    {
        uint32_t flags = 0;          // Looping or Timed, Burst, Pulse
        uint32_t duration = 0;
        int maxParticles = 0;
        int emissionMin = 0, emissionMax = 0;
        int lifeMin = 0, lifeMax = 0;
        Colour startColourMin, startColourMax;
        Colour endColourMin, endColourMax;
        float startSizeMin = 0.0f, startSizeMax = 0.0f;
        float endSizeMin = 0.0f, endSizeMax = 0.0f;
        float yawMin = 0.0f, yawMax = 0.0f;
        float pitchMin = 0.0f, pitchMax = 0.0f;
        float speedMin = 0.0f, speedMax = 0.0f;
        float dragMin = 0.0f, dragMax = 0.0f;
        D3DXVECTOR3 acceleration;
        uint32_t pulseOnMin = 0, pulseOnMax = 0;
        uint32_t pulseOffMin = 0, pulseOffMax = 0;
        uint32_t burstDelayMin = 0, burstDelayMax = 0;
        std::string word;            // entry 33; no system reads it
    };

    using PresetMap = std::map<std::string, ParticlePreset>;

    // The most particles a preset may ask for: one full draw buffer of the smallest kind.
    inline constexpr int MaxPresetParticles = 196608;

    // Reads the manifest and every preset file it names into the map (the manager's Initialize).
    void LoadPresets();
    // Reads one file of the presets folder into the map.
    void LoadPresetFile(const std::string& fileName);
    // Extracts and discards characters up to and including the next colon, at most 3000 of them.
    void SkipLabel(std::istream& stream);
    // The preset of that name, or Presets().end().
    PresetMap::const_iterator FindPreset(const std::string& name);

    const PresetMap& Presets();
    void ClearPresets(); // tests start from an empty map
}
