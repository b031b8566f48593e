/*
 * Counts pair indices and allocates, resets and releases the square axis table.
 */
#include "Physics/PairTable.h"

namespace Physics
{
    uint32_t PairTable::NextIndex() { return m_handedOut++; }

    void PairTable::Build()
    {
        // A second build while a table exists replaces it.
        m_size = m_handedOut;
        // Three indices give 9 entries, the pair (1, 2) at 1 * 3 + 2 = 5.
        m_entries.assign(static_cast<size_t>(m_size) * m_size, D3DXVECTOR3(0, 1, 0));
        m_built = true;
    }

    void PairTable::Free()
    {
        m_entries.clear();
        m_entries.shrink_to_fit();
        m_size = 0;
        m_handedOut = 0;
        m_built = false;
    }

    void PairTable::ResetEntries()
    {
        for (D3DXVECTOR3& e : m_entries)
            e = D3DXVECTOR3(0, 1, 0);
    }
}
