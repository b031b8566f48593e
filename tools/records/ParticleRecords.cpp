// Records of the particle subsystem's components.
//
//   "BasicParticleEmitter": { "offset": [x, y, z],                       (optional, default 0)
//       "emitters": [ { "type": "PointParticles" | "QuadParticles" | "SpriteParticles",
//                       "offset": [x, y, z],                              (optional, default 0)
//                       "direction": [x, y, z],                (optional; [0, 0, 0] is none)
//                       "inheritMotion": true | false,            (optional, default false)
//                       "preset": "sparks.txt",     (a preset file; its name is cut at the first '.')
//                       "texture": "musicparticle.png" }, ... ] }  (sprites only, required there)
// The record: the offset (three typed floats), the emitter count (typed int), then per emitter
// the type name (string), its offset and direction (three typed floats each), inherit motion
// (typed int, 0 or 1), the preset file name (string) and, after "SpriteParticles" only, the
// texture name (string).

#include "builder/BuildError.h"
#include "builder/Fields.h"
#include "records/Records.h"

namespace Builder
{
    namespace
    {
        Vec3 OptionalVec3(const nlohmann::json& fields, const char* key, const std::string& where)
        {
            return fields.contains(key) ? FieldVec3(fields, key, where) : Vec3{0, 0, 0};
        }

        void EmitterRecord(RecordWriter& w, const nlohmann::json& fields, const std::string& where)
        {
            w.Vector(OptionalVec3(fields, "offset", where));
            const nlohmann::json& emitters = Field(fields, "emitters", where);
            if (!emitters.is_array())
                throw BuildError(where, "field \"emitters\" is not a list");
            w.Int(static_cast<int32_t>(emitters.size()));
            for (size_t i = 0; i < emitters.size(); ++i)
            {
                const std::string here = where + ".emitters[" + std::to_string(i) + "]";
                const nlohmann::json& e = emitters[i];
                const std::string type = FieldString(e, "type", here);
                if (type != "PointParticles" && type != "QuadParticles" && type != "SpriteParticles")
                    throw BuildError(here, "\"type\" must be PointParticles, QuadParticles or SpriteParticles, not \"" + type + "\"");
                const std::string preset = FieldString(e, "preset", here);
                if (preset.empty() || preset.find_first_of("/\\") != std::string::npos)
                    throw BuildError(here, "\"preset\" must be a file name of the presets folder, without a folder");
                w.String(type);
                w.Vector(OptionalVec3(e, "offset", here));
                w.Vector(OptionalVec3(e, "direction", here));
                w.Int(e.contains("inheritMotion") && FieldBool(e, "inheritMotion", here) ? 1 : 0);
                w.String(preset);
                if (type == "SpriteParticles")
                    w.String(FieldString(e, "texture", here));
            }
        }
    }

    void RegisterParticleRecords(RecordRegistry& records)
    {
        records.Add("BasicParticleEmitter", EmitterRecord);
    }
}
