// The body record ("PhysicsComponent").
//
// Fields:
//   "mass"        number; 0 or less makes a kinematic body
//   "rotations"   up to three [axis x, axis y, axis z, angle in radians], applied in order; missing ones are none
//   "coefficient" number, default 0.3 (stored by the game, read by nothing)
//   "shape"       one of the shape names below ("CollisionSphere" is refused: it would never
//                 collide); left out, the body has no shape
//   "values"      the shape's numbers, as many as its row says
//   "size"        instead of "values", for "ExtentsDefinedBox" and "WedgeCollision": the shape's
//                 full size [x, y, z] in level units, written as the values that give it
// Written as: coefficient, a dropped 0, the three axis-angle pairs, mass, a dropped false,
// has-shape (1 or 0), then the shape name and its values.

#include "builder/BuildError.h"
#include "builder/Fields.h"
#include "records/Records.h"

#include <set>
#include <string>
#include <vector>

namespace Builder
{
    namespace
    {
        using nlohmann::json;

        struct ShapeRow
        {
            const char* name;
            size_t values;
            const char* meaning;
        };

        const ShapeRow ShapeRows[] = {
            {"PlayerCollisionBox", 6, "the solid box's half extents, then the trigger box's"},
            {"EnemyCollisionBox", 3, "half extents"},
            {"CollisionBox", 0, "sized by the object's scale"},
            {"ExtentsDefinedBox", 3, "ten times the half extents"},
            {"CollisionSphere", 1, "radius"},
            {"TriggerSphere", 1, "radius"},
            {"CollisionPlane", 7, "seven values the game reads and ignores"},
            {"WedgeCollision", 3, "half extents"},
            {"CarCollision", 0, ""},
            {"LargeTrain", 0, ""},
            {"SmallTrain", 0, ""},
            {"SewerCollision", 0, ""},
            {"Gate", 0, ""},
            {"SewerMain", 0, ""},
            {"SewerPiece", 0, "its length is the object's x scale"},
            {"TunnelEntrance", 0, ""},
            {"MiddlePipe", 0, ""},
            {"MiddleSidePipe", 0, ""},
            {"SidePipe", 0, ""},
            {"Corner", 0, ""},
            {"Road4", 0, ""},
            {"Guitar", 0, ""},
        };

        const ShapeRow* FindShape(const std::string& name)
        {
            for (const ShapeRow& row : ShapeRows)
                if (name == row.name)
                    return &row;
            return nullptr;
        }

        std::vector<float> Numbers(const json& list, const std::string& where)
        {
            if (!list.is_array())
                throw BuildError(where, "expected a list of numbers");
            std::vector<float> out;
            for (const json& v : list)
            {
                if (!v.is_number())
                    throw BuildError(where, "expected a list of numbers");
                out.push_back(v.get<float>());
            }
            return out;
        }

        // The values that give a shape its full size: the extents-defined box reads tenths of
        // a half extent, the wedge half extents.
        std::vector<float> ValuesOfSize(const json& f, const std::string& shape, const std::string& where)
        {
            if (f.contains("values"))
                throw BuildError(where, "give \"size\" or \"values\", not both");
            float factor = 0;
            if (shape == "ExtentsDefinedBox")
                factor = 5.0f;
            else if (shape == "WedgeCollision")
                factor = 0.5f;
            else
                throw BuildError(where, "\"size\" is for ExtentsDefinedBox and WedgeCollision, not \"" + shape + "\"");
            const Vec3 size = FieldVec3(f, "size", where);
            std::vector<float> values;
            for (float s : size)
            {
                if (!(s > 0.0f))
                    throw BuildError(where, "\"size\" must be above 0 on every axis");
                values.push_back(s * factor);
            }
            return values;
        }

        void WriteBody(RecordWriter& w, const json& f, const std::string& where)
        {
            static const std::set<std::string> known = {"mass", "rotations", "coefficient", "shape", "values", "size"};
            if (!f.is_object())
                throw BuildError(where, "the fields are not an object");
            for (const auto& [key, ignored] : f.items())
                if (!known.count(key))
                    throw BuildError(where, "unknown field \"" + key + "\"");

            w.Float(f.contains("coefficient") ? FieldFloat(f, "coefficient", where) : 0.3f);
            w.Float(0.0f);

            std::vector<std::vector<float>> rotations;
            if (f.contains("rotations"))
            {
                const json& list = f.at("rotations");
                if (!list.is_array() || list.size() > 3)
                    throw BuildError(where + ".rotations", "expected at most three [x, y, z, angle]");
                for (const json& r : list)
                {
                    std::vector<float> pair = Numbers(r, where + ".rotations");
                    if (pair.size() != 4)
                        throw BuildError(where + ".rotations", "expected at most three [x, y, z, angle]");
                    rotations.push_back(pair);
                }
            }
            rotations.resize(3, std::vector<float>(4, 0.0f));
            for (const std::vector<float>& r : rotations)
                for (float v : r)
                    w.Float(v);

            w.Float(FieldFloat(f, "mass", where));
            w.Bool(false);

            if (!f.contains("shape"))
            {
                if (f.contains("values") || f.contains("size"))
                    throw BuildError(where, "\"values\" or \"size\" without a \"shape\"");
                w.Float(0.0f);
                return;
            }
            const std::string name = FieldString(f, "shape", where);
            const ShapeRow* row = FindShape(name);
            if (!row)
                throw BuildError(where, "unknown shape \"" + name + "\"");
            // The game files a sphere of a body as an environment shape, and environment shapes
            // only collide by their faces, which a sphere has none of: it would never be touched.
            if (name == "CollisionSphere")
                throw BuildError(where, "the shape \"CollisionSphere\" never collides (an environment sphere has no "
                                        "faces); use a box, or \"TriggerSphere\" for a trigger");
            const std::vector<float> values =
                f.contains("size") ? ValuesOfSize(f, name, where)
                                   : (f.contains("values") ? Numbers(f.at("values"), where + ".values") : std::vector<float>());
            if (values.size() != row->values)
                throw BuildError(where, "the shape \"" + name + "\" takes " + std::to_string(row->values) + " values (" +
                                            (row->values ? row->meaning : "none") + "), not " + std::to_string(values.size()));
            w.Float(1.0f);
            w.String(name);
            for (float v : values)
                w.Float(v);
        }
    }

    void RegisterPhysicsRecords(RecordRegistry& records)
    {
        records.Add("PhysicsComponent", WriteBody);
    }
}
