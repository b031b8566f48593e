#pragma once
// Reading a record's fields from the level source, with errors that say where and what.
// Every field a record names must be present and of its type; `where` is the object and
// component the fields belong to ("Player/PhysicsComponent").

#include "builder/BuildError.h"
#include "builder/ObjectHead.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace Builder
{
    const nlohmann::json& Field(const nlohmann::json& fields, const char* key, const std::string& where);
    float FieldFloat(const nlohmann::json& fields, const char* key, const std::string& where);
    int32_t FieldInt(const nlohmann::json& fields, const char* key, const std::string& where);
    uint32_t FieldUInt(const nlohmann::json& fields, const char* key, const std::string& where);
    bool FieldBool(const nlohmann::json& fields, const char* key, const std::string& where);
    std::string FieldString(const nlohmann::json& fields, const char* key, const std::string& where);
    Vec3 FieldVec3(const nlohmann::json& fields, const char* key, const std::string& where);
    Vec3 ToVec3(const nlohmann::json& value, const std::string& where);
}
