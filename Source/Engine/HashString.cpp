/*
 * Copies a name, null becoming empty, then measures and hashes the copy.
 */
#include "Engine/HashString.h"

#include <cstring>

namespace Engine
{
    HashString::HashString(const char* text)
        : m_text(text ? text : ""), m_length(static_cast<uint32_t>(m_text.size())), m_hash(Hash(m_text.c_str()))
    {
    }
}
