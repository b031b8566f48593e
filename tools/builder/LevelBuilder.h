#pragma once
// Levels from their readable sources.
//
// A level source is JSON:
//   { "objects": [
//       { "name": "Player",
//         "transform": { "position": [0, 5, 0], "scale": [1, 1, 1] },
//         "components": [ { "creator": "InputComponent" },
//                         { "creator": "SomeCreator", "fields": { ... } } ] } ] }
// A transform key left out takes its default: right (1,0,0), up (0,1,0), position and velocity
// (0,0,0), scale (1,1,1). A component's fields are what its creator's record writer reads.
//
// A level "X.json" becomes the level file "X.level" (the object names, one per line, in source
// order) and its objects become entries of the shared "Objects.zip": the 120-byte head, then per
// component its creator name and record.

#include "builder/ObjectHead.h"
#include "builder/RecordRegistry.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Builder
{
    struct ComponentSource
    {
        std::string creator;
        nlohmann::json fields = nlohmann::json::object();
    };

    struct ObjectSource
    {
        std::string name;
        ObjectTransform transform;
        std::vector<ComponentSource> components;
    };

    struct LevelSource
    {
        std::string name; // the level file's name without ".level"
        std::vector<ObjectSource> objects;
    };

    // `source` names the file in error messages.
    LevelSource ParseLevel(const nlohmann::json& level, const std::string& name, const std::string& source);
    LevelSource LoadLevelSource(const std::string& path);

    std::vector<uint8_t> BuildObjectEntry(const ObjectSource& object, const RecordRegistry& records);
    std::string LevelFileText(const LevelSource& level);

    // Writes every level's file and one "Objects.zip" with all their objects into the folder.
    // Object names must be unique without regard to case: the game finds entries that way.
    void WriteLevels(const std::vector<LevelSource>& levels, const RecordRegistry& records, const std::string& folder);
}
