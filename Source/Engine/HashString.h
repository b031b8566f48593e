#pragma once
// Hashed names: how events, component families, creators, containers and level objects are known.
//
// hash = hash * 65599 + c over the name's bytes, each taken as a signed 8-bit value, from 0.
// Equality and ordering compare the unsigned hash alone: two names with one hash are one name.

#include <cstdint>
#include <string>

namespace Engine
{
    constexpr uint32_t Hash(const char* text)
    {
        uint32_t h = 0;
        for (; *text; ++text)
            h = h * 65599u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*text)));
        return h;
    }

    class HashString
    {
    public:
        HashString(const char* text = "");
        HashString(const std::string& text) : HashString(text.c_str()) {}
        virtual ~HashString() = default;

        const char* GetText() const { return m_text.c_str(); }
        uint32_t GetLength() const { return m_length; }
        uint32_t GetHash() const { return m_hash; }

        bool operator==(const HashString& other) const { return m_hash == other.m_hash; }
        bool operator!=(const HashString& other) const { return m_hash != other.m_hash; }
        bool operator<(const HashString& other) const { return m_hash < other.m_hash; }

    private:
        std::string m_text;
        uint32_t m_length = 0;
        uint32_t m_hash = 0;
    };

    // The id of no object, and the event type whose listeners receive every event.
    inline const HashString INVALID("INVALID");
    inline const HashString AllEvents("AllEvents");
}
