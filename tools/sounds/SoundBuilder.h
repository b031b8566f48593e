#pragma once
// Resources/Sounds/ and the audio settings file from their sources:
//   content/Sounds/Sounds.json   { "sounds": [ { "file": "jump.wav", "kind": "tone", ... }, ... ] }
//                                (recipes: SoundSynth.h); ".wav" files are written as 16-bit WAV,
//                                ".mp3" files as MPEG layer III
//   content/Configs/AudioEngineSettings.txt   four volumes in percent: ambient, master, music,
//                                effects; checked and copied to Resources/Configs/
// A missing source writes nothing. Throws BuildError on bad content.

#include "sounds/SoundSynth.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Builder
{
    std::vector<SoundRecipe> ParseSoundRecipes(const nlohmann::json& source, const std::string& where);
    void BuildSounds(const std::string& contentFolder, const std::string& resourcesFolder);

    // The settings text normalised to one line, or BuildError unless it holds exactly four
    // numbers in [0, 100].
    std::string CheckAudioSettings(const std::string& text, const std::string& where);
    void BuildAudioSettings(const std::string& contentFolder, const std::string& resourcesFolder);
}
