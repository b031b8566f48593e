/*
 * Typed access to the members of a JSON object, where a missing or mistyped value throws a
 * BuildError instead of falling back to a default. The typed readers fetch the value through
 * Field, check its JSON type, and only then convert it, so the library's own type errors are not
 * what the user sees.
 */
#include "builder/Fields.h"

#include <limits>

namespace Builder
{
    using nlohmann::json;

    const json& Field(const json& fields, const char* key, const std::string& where)
    {
        // The object test comes first, so a list or a number in place of an object is reported as
        // a missing field.
        if (!fields.is_object() || !fields.contains(key))
            throw BuildError(where, std::string("missing field \"") + key + "\"");
        return fields.at(key);
    }

    float FieldFloat(const json& fields, const char* key, const std::string& where)
    {
        const json& v = Field(fields, key, where);
        // Whole numbers pass as well: both 2 and 2.5 are accepted.
        if (!v.is_number())
            throw BuildError(where, std::string("field \"") + key + "\" is not a number");
        return v.get<float>();
    }

    int32_t FieldInt(const json& fields, const char* key, const std::string& where)
    {
        const json& v = Field(fields, key, where);
        // The type test must precede the conversions. A value written as 3.0 is a floating-point
        // number in JSON terms and is refused.
        if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            v.get<int64_t>() > std::numeric_limits<int32_t>::max())
            throw BuildError(where, std::string("field \"") + key + "\" is not a 32-bit integer");
        return int32_t(v.get<int64_t>());
    }

    uint32_t FieldUInt(const json& fields, const char* key, const std::string& where)
    {
        const json& v = Field(fields, key, where);
        // Compared in 64 bits, so 4294967295 passes and 4294967296 is refused rather than wrapping
        // to 0.
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > int64_t(std::numeric_limits<uint32_t>::max()))
            throw BuildError(where, std::string("field \"") + key + "\" is not an unsigned 32-bit integer");
        return uint32_t(v.get<int64_t>());
    }

    bool FieldBool(const json& fields, const char* key, const std::string& where)
    {
        const json& v = Field(fields, key, where);
        if (!v.is_boolean())
            throw BuildError(where, std::string("field \"") + key + "\" is not true or false");
        return v.get<bool>();
    }

    std::string FieldString(const json& fields, const char* key, const std::string& where)
    {
        const json& v = Field(fields, key, where);
        if (!v.is_string())
            throw BuildError(where, std::string("field \"") + key + "\" is not a string");
        return v.get<std::string>();
    }

    Vec3 ToVec3(const json& v, const std::string& where)
    {
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            throw BuildError(where, "expected three numbers [x, y, z]");
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }

    Vec3 FieldVec3(const json& fields, const char* key, const std::string& where)
    {
        // ToVec3 does not know the key, so it is joined to the location: "Player/PhysicsComponent"
        // and "size" give "Player/PhysicsComponent.size".
        return ToVec3(Field(fields, key, where), where + "." + key);
    }
}
