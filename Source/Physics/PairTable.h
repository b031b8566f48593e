#pragma once
// The last separating axis of every pair of pair-indexed shapes that has met.
//
// Solid shapes and player trigger boxes get a pair index when their body registers; the table is
// built for the N indices handed out by the time the level finished loading. Every pair starts at
// (0, 1, 0), but only the pairs the separating-axis test looks at (those whose bounds met) are
// stored, in an open-addressed hash table keyed by (row, column); a pair never met reads as
// (0, 1, 0). Memory grows with the pairs that meet, not with N squared.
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

        void Build();                        // sized to the indices handed out so far, no pair met yet
        void Free();                         // no table; the count back to 0
        void ResetEntries();                 // every pair back to (0, 1, 0)

        bool Built() const { return m_built; }
        uint32_t Size() const { return m_size; }
        bool Has(uint32_t row, uint32_t column) const { return row < m_size && column < m_size; }
        // The pair's entry, made (0, 1, 0) the first time. Only for pairs the table Has; the
        // reference holds until the next pair is made.
        D3DXVECTOR3& Entry(uint32_t row, uint32_t column);
        // The pair's entry without making it: (0, 1, 0) for a pair that has not met.
        D3DXVECTOR3 Value(uint32_t row, uint32_t column) const;

        size_t PairsMet() const { return m_used; }
        size_t Bytes() const { return m_slots.capacity() * sizeof(Slot); }

    private:
        static constexpr uint64_t NoKey = ~uint64_t(0); // row and column are below 2^32 - 1
        struct Slot
        {
            uint64_t key = NoKey;
            D3DXVECTOR3 axis;
        };

        static uint64_t Key(uint32_t row, uint32_t column) { return (uint64_t(row) << 32) | column; }
        size_t Find(uint64_t key) const;     // the key's slot, or the empty slot where it would go
        void Grow();

        std::vector<Slot> m_slots;           // a power of two in size, at most half full
        size_t m_used = 0;
        D3DXVECTOR3 m_outside;               // handed out for a pair the table does not have
        uint32_t m_handedOut = 0;            // pair indices handed out: the next one to hand out
        uint32_t m_size = 0;                 // the built table's N
        bool m_built = false;
    };
}
