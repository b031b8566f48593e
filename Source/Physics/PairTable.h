#pragma once
// The last separating axis of every pair of pair-indexed shapes.
//
// Solid shapes and player trigger boxes get a pair index when their body registers; the table is
// built for the N indices handed out by the time the level finished loading, every entry (0, 1, 0).
// The count goes on rising for shapes registered later (a restored collectible), so the table's
// size is kept apart from it: pairs with an index at or beyond the size have no entry and are
// not tested until the next level load rebuilds the table.

#include "Platform/Math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Physics
{
    class PairTable
    {
    public:
        uint32_t NextIndex();                // hands out the next pair index
        uint32_t IndicesHandedOut() const { return m_handedOut; }

        void Build();                        // sized to the indices handed out so far
        void Free();                         // no table; the count back to 0
        void ResetEntries();                 // every entry (0, 1, 0)

        bool Built() const { return m_built; }
        uint32_t Size() const { return m_size; }
        bool Has(uint32_t row, uint32_t column) const { return row < m_size && column < m_size; }
        D3DXVECTOR3& Entry(uint32_t row, uint32_t column) { return m_entries[row * m_size + column]; }
        D3DXVECTOR3 Value(uint32_t row, uint32_t column) const { return m_entries[row * m_size + column]; }
        size_t Bytes() const { return m_entries.capacity() * sizeof(D3DXVECTOR3); }

    private:
        std::vector<D3DXVECTOR3> m_entries;  // row-major, m_size x m_size
        uint32_t m_handedOut = 0;            // pair indices handed out: the next one to hand out
        uint32_t m_size = 0;                 // the built table's N
        bool m_built = false;
    };
}
