/*
 * Turns a record's list of sounds into a map from agent state to sound key. ReadSoundTable hands
 * each word to StateOfSoundWord with the previous entry's state as fallback, so the order of
 * entries matters.
 */
#include "Logic/SoundTable.h"

#include "Logic/AgentState.h"

#include "Engine/HashString.h"
#include "Engine/FileRW.h"

namespace Logic
{
    int32_t StateOfSoundWord(const std::string& word, int32_t fallback)
    {
        if (word == "Idle" || word == "idle")
            return AgentState::Idle;
        if (word == "Moving" || word == "moving")
            return AgentState::Moving;
        if (word == "Jump" || word == "jump")
            return AgentState::Jump;
        if (word == "Shake" || word == "shake")
            return AgentState::Shake;
        return fallback;
    }

    void ReadSoundTable(ZReader& reader, SoundTable& table)
    {
        int32_t count = 0;
        reader.Read(count);
        int32_t state = AgentState::Idle;
        for (int32_t i = 0; i < count; ++i)
        {
            std::string unused, file, word;
            reader.ReadString(unused);
            reader.ReadString(file);
            reader.ReadString(word);
            state = StateOfSoundWord(word, state);
            // Starting from an empty table, the words "Jump", "other", "Idle" give Jump, Jump,
            // Idle; emplace drops the second entry because Jump is taken.
            table.emplace(state, Engine::Hash(file.c_str()));
        }
    }
}
