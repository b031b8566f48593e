// Records of the agents and their behaviours, the goal trigger and the sound generator.
//
// "Agent": { "lethal": false, "sounds": [...] (optional), "behaviour": { "kind": ..., ... } (optional) }
//   "sounds" as in the player's record (LogicRecords.cpp). "behaviour" names its kind and that
//   kind's fields, all required:
//     "Rail", "Rideable Wall"  speedScale
//     "Particle Elevator"      direction [x, y, z], magnitude
//     "LightEffect"            mode (0 trigger: model lights, 1 blink, 2 blink at random,
//                              3 trigger: darkened level, 4 none), on (true/false), period (seconds)
//     "CheckPoint"             respawnYaw (radians)
//     "Collectible"            spinRate, radius
//     "Falling Platform"       shakeTime (seconds), fallSpeed, respawns (true/false)
//     "Mute"                   chaseRadius (written squared, as the game reads it), walkSpeed, chaseSpeed
//     "Car"                    nothing
//     "Traffic Controller"     maxCars, interval, intervalJitter, speed, speedJitter, road [[x, y, z], ...]
//     "Track"                  mode (2 one leg at a time while triggered, else a loop),
//                              points [ { "position": [x, y, z], "time": seconds }, ... ]
//   A field the kind does not know is an error, so that a misspelt one is not silently left out.
// "Trigger": { "goal": true }
// "SoundGenerator": { "scaleVolume": false, "file": "wind.wav", "times": [0, 30, 60] }
//   times in whole seconds of the game clock.
//
// The strings the game reads and never uses (names of points and times) are written empty.

#include "builder/Fields.h"
#include "records/Records.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Builder
{
    namespace
    {
        using nlohmann::json;
        using BehaviourWriter = void (*)(RecordWriter&, const json&, const std::string&);

        void SpeedScale(RecordWriter& w, const json& f, const std::string& where) { w.Float(FieldFloat(f, "speedScale", where)); }

        void Elevator(RecordWriter& w, const json& f, const std::string& where)
        {
            w.Vector(FieldVec3(f, "direction", where));
            w.Float(FieldFloat(f, "magnitude", where));
        }

        void Light(RecordWriter& w, const json& f, const std::string& where)
        {
            const int32_t mode = FieldInt(f, "mode", where);
            if (mode < 0 || mode > 4)
                throw BuildError(where, "field \"mode\" must be 0 to 4");
            w.Int(mode);
            w.Int(FieldBool(f, "on", where) ? 1 : 0);
            w.Float(FieldFloat(f, "period", where));
        }

        void CheckPoint(RecordWriter& w, const json& f, const std::string& where) { w.Float(FieldFloat(f, "respawnYaw", where)); }

        void Collectible(RecordWriter& w, const json& f, const std::string& where)
        {
            w.Float(FieldFloat(f, "spinRate", where));
            w.Float(FieldFloat(f, "radius", where));
        }

        void FallingPlatform(RecordWriter& w, const json& f, const std::string& where)
        {
            w.Float(FieldFloat(f, "shakeTime", where));
            w.Float(FieldFloat(f, "fallSpeed", where));
            w.Int(FieldBool(f, "respawns", where) ? 1 : 0);
        }

        void Mute(RecordWriter& w, const json& f, const std::string& where)
        {
            const float radius = FieldFloat(f, "chaseRadius", where);
            w.Float(radius * radius);
            w.Float(0.0f); // read and not used
            w.Float(FieldFloat(f, "walkSpeed", where));
            w.Float(FieldFloat(f, "chaseSpeed", where));
        }

        void Car(RecordWriter&, const json&, const std::string&) {}

        void TrafficController(RecordWriter& w, const json& f, const std::string& where)
        {
            w.Int(FieldInt(f, "maxCars", where));
            w.Float(FieldFloat(f, "interval", where));
            w.Float(FieldFloat(f, "intervalJitter", where));
            w.Float(FieldFloat(f, "speed", where));
            w.Float(FieldFloat(f, "speedJitter", where));
            const json& road = Field(f, "road", where);
            if (!road.is_array())
                throw BuildError(where, "field \"road\" is not a list");
            w.Int(int32_t(road.size()));
            for (size_t i = 0; i < road.size(); ++i)
            {
                w.String("");
                w.Vector(ToVec3(road[i], where + ".road[" + std::to_string(i) + "]"));
            }
        }

        void Track(RecordWriter& w, const json& f, const std::string& where)
        {
            w.Int(FieldInt(f, "mode", where));
            w.String("");
            const json& points = Field(f, "points", where);
            if (!points.is_array())
                throw BuildError(where, "field \"points\" is not a list");
            w.Int(int32_t(points.size()));
            for (size_t i = 0; i < points.size(); ++i)
            {
                const std::string at = where + ".points[" + std::to_string(i) + "]";
                w.String("");
                w.Vector(FieldVec3(points[i], "position", at));
                w.Float(FieldFloat(points[i], "time", at));
            }
        }

        struct Kind
        {
            BehaviourWriter write;
            std::set<std::string> fields;
        };

        const std::map<std::string, Kind>& Kinds()
        {
            static const std::map<std::string, Kind> kinds = {
                {"Rail", {SpeedScale, {"speedScale"}}},
                {"Rideable Wall", {SpeedScale, {"speedScale"}}},
                {"Particle Elevator", {Elevator, {"direction", "magnitude"}}},
                {"LightEffect", {Light, {"mode", "on", "period"}}},
                {"CheckPoint", {CheckPoint, {"respawnYaw"}}},
                {"Collectible", {Collectible, {"spinRate", "radius"}}},
                {"Falling Platform", {FallingPlatform, {"shakeTime", "fallSpeed", "respawns"}}},
                {"Mute", {Mute, {"chaseRadius", "walkSpeed", "chaseSpeed"}}},
                {"Car", {Car, {}}},
                {"Traffic Controller", {TrafficController, {"maxCars", "interval", "intervalJitter", "speed", "speedJitter", "road"}}},
                {"Track", {Track, {"mode", "points"}}},
            };
            return kinds;
        }

        void Behaviour(RecordWriter& w, const json& behaviour, const std::string& where)
        {
            if (!behaviour.is_object())
                throw BuildError(where, "field \"behaviour\" is not an object");
            const std::string kind = FieldString(behaviour, "kind", where);
            const auto it = Kinds().find(kind);
            if (it == Kinds().end())
                throw BuildError(where, "unknown behaviour kind \"" + kind + "\"");
            for (const auto& [key, value] : behaviour.items())
                if (key != "kind" && !it->second.fields.count(key))
                    throw BuildError(where, "the behaviour \"" + kind + "\" has no field \"" + key + "\"");
            w.String(kind);
            it->second.write(w, behaviour, where + "/" + kind);
        }

        void AgentRecord(RecordWriter& w, const json& f, const std::string& where)
        {
            for (const auto& [key, value] : f.items())
                if (key != "lethal" && key != "sounds" && key != "behaviour")
                    throw BuildError(where, "the agent has no field \"" + key + "\"");
            const bool hasSounds = f.contains("sounds");
            const bool hasBehaviour = f.contains("behaviour");
            w.Int(int32_t(hasSounds) + int32_t(hasBehaviour));
            w.Int(FieldBool(f, "lethal", where) ? 1 : 0);
            if (hasSounds)
            {
                w.String("aiSounds");
                WriteSoundEntries(w, f.at("sounds"), where);
            }
            if (hasBehaviour)
                Behaviour(w, f.at("behaviour"), where);
        }

        void TriggerRecord(RecordWriter& w, const json& f, const std::string& where)
        {
            w.Int(FieldBool(f, "goal", where) ? 1 : 0);
        }

        void SoundGeneratorRecord(RecordWriter& w, const json& f, const std::string& where)
        {
            w.Int(FieldBool(f, "scaleVolume", where) ? 1 : 0);
            const std::string file = FieldString(f, "file", where);
            if (file.empty() || file.find_first_of("/\\") != std::string::npos)
                throw BuildError(where, "\"file\" must be a file name in the sounds folder, without a folder");
            w.String(file);
            const json& times = Field(f, "times", where);
            if (!times.is_array())
                throw BuildError(where, "field \"times\" is not a list");
            w.Int(int32_t(times.size()));
            for (size_t i = 0; i < times.size(); ++i)
            {
                const json& t = times[i];
                if (!t.is_number_integer() || t.get<int64_t>() < INT32_MIN || t.get<int64_t>() > INT32_MAX)
                    throw BuildError(where + ".times[" + std::to_string(i) + "]", "expected whole seconds");
                w.String("");
                w.Int(int32_t(times[i].get<int64_t>()));
            }
        }
    }

    void RegisterAgentRecords(RecordRegistry& records)
    {
        records.Add("Agent", AgentRecord);
        records.Add("Trigger", TriggerRecord);
        records.Add("SoundGenerator", SoundGeneratorRecord);
    }
}
