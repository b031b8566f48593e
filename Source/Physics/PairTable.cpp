/*
 * Stores the axes by linear probing from a mixed hash of the pair. A probe ends at the key or at
 * an empty slot, so it needs free slots; Entry grows the table before it inserts to keep them.
 * Pairs are not taken out singly, the whole table is emptied instead, so no probe chain is cut.
 */
#include "Physics/PairTable.h"

#include "Platform/Assert.h"

namespace Physics
{
    namespace
    {
        const D3DXVECTOR3 Start(0, 1, 0);
        constexpr size_t FirstSlots = 64;

        // Spreads the (row, column) bits over the slot index (the finaliser of splitmix64).
        uint64_t Mix(uint64_t k)
        {
            k ^= k >> 30;
            k *= 0xbf58476d1ce4e5b9ull;
            k ^= k >> 27;
            k *= 0x94d049bb133111ebull;
            return k ^ (k >> 31);
        }
    }

    uint32_t PairTable::NextIndex() { return m_handedOut++; }

    void PairTable::Build()
    {
        // A second build while a table exists replaces it.
        m_slots.clear();
        m_slots.shrink_to_fit();
        m_used = 0;
        m_size = m_handedOut;
        m_built = true;
    }

    void PairTable::Free()
    {
        m_slots.clear();
        m_slots.shrink_to_fit();
        m_used = 0;
        m_size = 0;
        // Indices start over, so shapes registered earlier must be dropped with the table, as
        // OnLevelState does; if kept, they would share indices with new ones.
        m_handedOut = 0;
        m_built = false;
    }

    void PairTable::ResetEntries()
    {
        for (Slot& s : m_slots)
            s = Slot{};
        m_used = 0;
    }

    size_t PairTable::Find(uint64_t key) const
    {
        // The mask stands in for a modulo and needs a power-of-two size above 0, so callers make
        // sure there are slots.
        const size_t mask = m_slots.size() - 1;
        for (size_t i = Mix(key) & mask;; i = (i + 1) & mask)
            if (m_slots[i].key == key || m_slots[i].key == NoKey)
                return i;
    }

    void PairTable::Grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? FirstSlots : old.size() * 2, Slot{});
        for (const Slot& s : old)
            if (s.key != NoKey)
                m_slots[Find(s.key)] = s;
    }

    D3DXVECTOR3& PairTable::Entry(uint32_t row, uint32_t column)
    {
        if (!Has(row, column))
        {
            CF_ASSERT(0 && "pair table entry asked for a pair it does not have");
            m_outside = Start;
            return m_outside;
        }
        // An empty table gets its 64 slots here. With 32 pairs stored the next call finds 66 > 64
        // and doubles the table, even for a pair already stored.
        if ((m_used + 1) * 2 > m_slots.size())
            Grow();
        const uint64_t key = Key(row, column);
        Slot& s = m_slots[Find(key)];
        if (s.key == NoKey)
        {
            s.key = key;
            s.axis = Start;
            ++m_used;
        }
        return s.axis;
    }

    D3DXVECTOR3 PairTable::Value(uint32_t row, uint32_t column) const
    {
        if (m_slots.empty())
            return Start;
        const Slot& s = m_slots[Find(Key(row, column))];
        return s.key == NoKey ? Start : s.axis;
    }
}
