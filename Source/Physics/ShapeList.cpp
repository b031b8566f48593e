/*
 * Keeps a vector of shape pointers in step with the index stored in each shape: a removal nulls
 * the slot and counts it in m_holes, and a later IndexOf packs the vector before it answers.
 */
#include "Physics/ShapeList.h"

#include "Physics/Primitive.h"

namespace Physics
{
    void ShapeList::Add(Primitive* shape)
    {
        shape->m_listIndex = static_cast<uint32_t>(m_items.size());
        m_items.push_back(shape);
    }

    uint32_t ShapeList::IndexOf(const Primitive* shape) const
    {
        const uint32_t i = shape->m_listIndex;
        // The index is only a hint: the shape may sit in another list, or in none.
        if (i >= m_items.size() || m_items[i] != shape)
            return Nowhere;
        if (m_holes != 0)
        {
            // Packing renumbers the shapes, so i may be stale: in {A, null, C}, C moves from 2 to
            // 1.
            CloseHoles();
            return shape->m_listIndex;
        }
        return i;
    }

    bool ShapeList::Remove(Primitive* shape)
    {
        const uint32_t i = shape->m_listIndex;
        // Nowhere is the largest uint32_t, so an unlisted shape fails the bounds check.
        if (i >= m_items.size() || m_items[i] != shape)
            return false;
        m_items[i] = nullptr;
        shape->m_listIndex = Nowhere;
        ++m_holes;
        return true;
    }

    bool ShapeList::RemoveAllOf(const Body* body)
    {
        bool removed = false;
        // m_listIndex holds one place per shape, so only a full pass finds duplicates.
        for (Primitive*& p : m_items)
        {
            if (p && p->m_body == body)
            {
                p->m_listIndex = Nowhere;
                p = nullptr;
                ++m_holes;
                removed = true;
            }
        }
        return removed;
    }

    void ShapeList::Clear()
    {
        for (Primitive* p : m_items)
            if (p)
                p->m_listIndex = Nowhere;
        m_items.clear();
        m_holes = 0;
    }

    void ShapeList::CloseHoles() const
    {
        size_t kept = 0;
        for (Primitive* p : m_items)
        {
            if (!p)
                continue;
            p->m_listIndex = static_cast<uint32_t>(kept);
            // kept never passes the slot being read, so no unread entry is overwritten.
            m_items[kept++] = p;
        }
        m_items.resize(kept);
        m_holes = 0;
    }
}
