#pragma once
// One of the system's role lists (the level shapes, the triggers): shapes in registration order,
// which is the order they are tested in, so a shape that leaves must not reorder the rest.
//
// Erasing from the middle of a vector moves every later shape; clearing a level of n shapes one
// body at a time then costs n^2. Instead each shape remembers its place, a leaving shape leaves a
// hole there, and the list closes its holes in one pass (keeping the order) the next time it is
// read. Leaving is O(1) and reading after k leaves costs one pass, however large k is.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Physics
{
    class Body;
    class Primitive;

    class ShapeList
    {
    public:
        static constexpr uint32_t Nowhere = ~uint32_t(0);

        void Add(Primitive* shape);
        // Takes the shape out when it is listed here; false when it is not.
        bool Remove(Primitive* shape);
        // Every entry of the body's shapes, found by a pass over the list (a body listed twice).
        // True when any left.
        bool RemoveAllOf(const Body* body);
        void Clear();

        // The shapes in order, without holes.
        const std::vector<Primitive*>& Items() const
        {
            if (m_holes != 0)
                CloseHoles();
            return m_items;
        }
        // The shape's index in Items(), or Nowhere when it is not listed here.
        uint32_t IndexOf(const Primitive* shape) const;

    private:
        void CloseHoles() const;

        // Closing holes changes neither the shapes nor their order, so reading may do it.
        mutable std::vector<Primitive*> m_items;
        mutable size_t m_holes = 0;
    };
}
