#pragma once
// The sound table of the player and of the agents: AgentState -> sound key.
//
// Both records store it the same way after their "aiSounds" key: an i32 count, then count entries
// of three strings (a name nothing uses, the sound's file name, the state word). The key is the
// hash of the file name as written (no folder), which the object's voice knows the sound by.

#include <cstdint>
#include <map>
#include <string>

class ZReader;

namespace Logic
{
    using SoundTable = std::map<int32_t, uint32_t>;

    // The state of a word: "Idle"/"idle" 6, "Moving"/"moving" 7, "Jump"/"jump" 5,
    // "Shake"/"shake" 9; any other word gives the fallback.
    int32_t StateOfSoundWord(const std::string& word, int32_t fallback);

    // Reads the count and the entries. An entry whose word is unknown takes the state of the entry
    // before it (the first such entry takes Idle); the first entry of a state wins. Nothing is read
    // after a count of 0 or less.
    void ReadSoundTable(ZReader& reader, SoundTable& table);
}
