/*
 * A thin wrapper over a map; Get may insert, so even a read can grow the table.
 */
#include "Logic/TriggerManager.h"

void TriggerManager::Register(uint32_t id)
{
    m_values.emplace(id, 0);
}

int32_t TriggerManager::Get(uint32_t id)
{
    return m_values[id];
}

void TriggerManager::Set(uint32_t id, int32_t value)
{
    m_values[id] = value;
}

void TriggerManager::Clear()
{
    m_values.clear();
}
