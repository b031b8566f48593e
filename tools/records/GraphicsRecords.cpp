// Records of the graphics components.
//
//   "GraphicsComponent": { "name": "sign" }
//   "Model": {
//       "name": "crate",                       the component's name
//       "distanceCull": 1,                      optional, 0: always listed for drawing
//       "models": [ { "file": "box.bin", "glow": "box_glow.png" } ],   glow optional ("NULL": none)
//       "lights": [ { "radius": 6, "position": [0, 4, 0], "colour": [255, 200, 120],
//                     "intensity": 1.5, "type": 0 } ]                 optional; type optional (0)
//   }
// The record holds two entry counts whose sum is the number of entries: the models are counted
// first, the lights second. Each entry is a tag ("animation" or "Light") and its values.

#include "builder/Fields.h"
#include "records/Records.h"

namespace Builder
{
    namespace
    {
        void GraphicsComponentRecord(RecordWriter& w, const nlohmann::json& f, const std::string& where)
        {
            w.String(FieldString(f, "name", where));
        }

        const nlohmann::json& List(const nlohmann::json& f, const char* key, const std::string& where)
        {
            static const nlohmann::json empty = nlohmann::json::array();
            if (!f.contains(key))
                return empty;
            const nlohmann::json& list = f.at(key);
            if (!list.is_array())
                throw BuildError(where, std::string("field \"") + key + "\" is not a list");
            return list;
        }

        void ModelRecord(RecordWriter& w, const nlohmann::json& f, const std::string& where)
        {
            const nlohmann::json& models = List(f, "models", where);
            const nlohmann::json& lights = List(f, "lights", where);
            if (models.empty())
                throw BuildError(where, "a Model needs at least one entry in \"models\"");
            w.String(FieldString(f, "name", where));
            w.Int(int32_t(models.size()));
            w.Int(int32_t(lights.size()));
            w.String(f.contains("secondName") ? FieldString(f, "secondName", where) : std::string());
            w.Int(f.contains("distanceCull") ? FieldInt(f, "distanceCull", where) : 0);
            for (size_t i = 0; i < models.size(); ++i)
            {
                const std::string at = where + "/models[" + std::to_string(i) + "]";
                const std::string file = FieldString(models[i], "file", at);
                if (file == "NULL" || file == "Null" || file == "null")
                    throw BuildError(at, "\"NULL\" is not a model file");
                w.String("animation");
                w.String(file);
                w.String(models[i].contains("glow") ? FieldString(models[i], "glow", at) : std::string("NULL"));
            }
            for (size_t i = 0; i < lights.size(); ++i)
            {
                const std::string at = where + "/lights[" + std::to_string(i) + "]";
                const nlohmann::json& light = lights[i];
                const Vec3 position = FieldVec3(light, "position", at);
                const Vec3 colour = FieldVec3(light, "colour", at);
                w.String("Light");
                w.Int(FieldInt(light, "radius", at));
                w.Vector(position);
                w.Vector(colour);
                w.Float(FieldFloat(light, "intensity", at));
                w.Int(light.contains("type") ? FieldInt(light, "type", at) : 0);
            }
        }
    }

    void RegisterGraphicsRecords(RecordRegistry& records)
    {
        records.Add("GraphicsComponent", GraphicsComponentRecord);
        records.Add("Model", ModelRecord);
    }
}
