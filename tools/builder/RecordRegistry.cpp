/*
 * Holds the creator-to-writer table: Add fills it and Find looks names up, giving null for an
 * unknown one.
 */
#include "builder/RecordRegistry.h"

#include <stdexcept>

namespace Builder
{
    void RecordRegistry::Add(const std::string& creator, RecordFunction write)
    {
        // On a duplicate, emplace keeps the function already filed.
        if (!m_writers.emplace(creator, std::move(write)).second)
            throw std::logic_error("record writer filed twice: " + creator);
    }

    const RecordFunction* RecordRegistry::Find(const std::string& creator) const
    {
        auto found = m_writers.find(creator);
        return found == m_writers.end() ? nullptr : &found->second;
    }
}
