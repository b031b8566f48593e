// Records of the game-logic components: the player and movement (the agents' records are in
// AgentRecords.cpp).
//
// Sound tables, written after the key "aiSounds" in the player's and the agent's records:
//   "sounds": [ { "name": "step", "file": "step.wav", "state": "Moving" }, ... ]
// "name" is optional (the game never reads it); "state" is one of the words the game reads
// (Idle, Moving, Jump, Shake, or their lower-case forms), or another word, which takes the state
// of the entry before it.

#include "builder/Fields.h"
#include "records/Records.h"

namespace Builder
{
    namespace
    {
        // { "jumpImpulse": 700000, "moveForce": 25000, "timeLimit": 300, "sounds": [...] (optional) }
        void PlayerRecord(RecordWriter& w, const nlohmann::json& f, const std::string& where)
        {
            w.Float(FieldFloat(f, "jumpImpulse", where));
            w.Float(FieldFloat(f, "moveForce", where));
            w.Float(FieldFloat(f, "timeLimit", where));
            if (!f.contains("sounds"))
            {
                w.Int(0);
                return;
            }
            w.Int(1);
            w.String("aiSounds");
            WriteSoundEntries(w, f.at("sounds"), where);
        }
    }

    void WriteSoundEntries(RecordWriter& w, const nlohmann::json& sounds, const std::string& where)
    {
        if (!sounds.is_array())
            throw BuildError(where, "field \"sounds\" is not a list");
        w.Int(int32_t(sounds.size()));
        for (size_t i = 0; i < sounds.size(); ++i)
        {
            const std::string at = where + "/sounds[" + std::to_string(i) + "]";
            const nlohmann::json& entry = sounds[i];
            w.String(entry.is_object() && entry.contains("name") ? FieldString(entry, "name", at) : std::string());
            w.String(FieldString(entry, "file", at));
            w.String(FieldString(entry, "state", at));
        }
    }

    void RegisterLogicRecords(RecordRegistry& records)
    {
        records.Add("Player", PlayerRecord);
        records.Add("Movement", NoRecord);
    }
}
