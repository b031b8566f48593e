#include "Physics/BroadPhase.h"

#include "Physics/CollideShapes.h"
#include "Physics/Primitive.h"

#include <algorithm>
#include <cmath>

namespace Physics
{
    namespace
    {
        // Filed and queried bounds are grown by more than the margin: two shapes that pass
        // BoundsMeet are at most 2 * BoundsMargin apart (plus float rounding, well under 1 for
        // the coordinates below Limit), so with this slack on both sides they share a cell.
        constexpr float Slack = BoundsMargin + 1.0f;
        // Beyond this the rounding argument above no longer holds; such shapes go in the wide list.
        constexpr float Limit = 1.0e6f;
        // A shape that would cover more cells than this is read by every query instead.
        constexpr int64_t MaxCells = 256;

        bool Small(float v) { return v >= -Limit && v <= Limit; } // false for NaN

        bool SmallBounds(const ShapeGeometry& g)
        {
            return Small(g.minX) && Small(g.maxX) && Small(g.minZ) && Small(g.maxZ) && g.minX <= g.maxX && g.minZ <= g.maxZ;
        }

        // Bounds no UpdateTransform ever filled (a sphere's): no shape with small bounds meets them.
        bool NeverFilled(const ShapeGeometry& g)
        {
            return g.minX == ShapeGeometry::Huge && g.maxX == -ShapeGeometry::Huge && g.minZ == ShapeGeometry::Huge &&
                   g.maxZ == -ShapeGeometry::Huge;
        }

        int32_t Cell(float v) { return static_cast<int32_t>(std::floor(v / BroadPhase::CellSize)); }

        void Remove(std::vector<uint32_t>& list, uint32_t index)
        {
            auto found = std::find(list.begin(), list.end(), index);
            if (found != list.end())
            {
                *found = list.back();
                list.pop_back();
            }
        }
    }

    uint64_t BroadPhase::Key(int32_t x, int32_t z)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
    }

    BroadPhase::CellRange BroadPhase::CellsOf(const ShapeGeometry& g)
    {
        CellRange r;
        if (NeverFilled(g))
            return r;
        if (!SmallBounds(g))
        {
            r.wide = true;
            return r;
        }
        r.x0 = Cell(g.minX - Slack);
        r.x1 = Cell(g.maxX + Slack);
        r.z0 = Cell(g.minZ - Slack);
        r.z1 = Cell(g.maxZ + Slack);
        r.wide = int64_t(r.x1 - r.x0 + 1) * int64_t(r.z1 - r.z0 + 1) > MaxCells;
        return r;
    }

    void BroadPhase::File(uint32_t index, const ShapeGeometry& g)
    {
        Filed& f = m_filed[index];
        f.minX = g.minX;
        f.maxX = g.maxX;
        f.minZ = g.minZ;
        f.maxZ = g.maxZ;
        f.cells = CellsOf(g);
        if (f.cells.wide)
        {
            m_wide.push_back(index);
            return;
        }
        for (int32_t x = f.cells.x0; x <= f.cells.x1; ++x)
            for (int32_t z = f.cells.z0; z <= f.cells.z1; ++z)
                m_cells[Key(x, z)].push_back(index);
    }

    void BroadPhase::Unfile(uint32_t index)
    {
        const CellRange& r = m_filed[index].cells;
        if (r.wide)
        {
            Remove(m_wide, index);
            return;
        }
        for (int32_t x = r.x0; x <= r.x1; ++x)
            for (int32_t z = r.z0; z <= r.z1; ++z)
                Remove(m_cells[Key(x, z)], index);
    }

    void BroadPhase::Rebuild(const std::vector<Primitive*>& environment)
    {
        m_cells.clear();
        m_wide.clear();
        m_filed.assign(environment.size(), Filed{});
        m_seenAt.assign(environment.size(), 0);
        m_query = 0;
        for (uint32_t i = 0; i < environment.size(); ++i)
        {
            m_filed[i].shape = environment[i];
            File(i, environment[i]->m_geometry);
        }
        m_valid = true;
    }

    bool BroadPhase::RefreshShape(uint32_t i, const std::vector<Primitive*>& environment)
    {
        const ShapeGeometry& g = environment[i]->m_geometry;
        const Filed& f = m_filed[i];
        if (f.shape != environment[i])
            return false;
        // A moved shape is filed again; NaN bounds never compare equal and are refiled each step.
        if (g.minX != f.minX || g.maxX != f.maxX || g.minZ != f.minZ || g.maxZ != f.maxZ)
        {
            Unfile(i);
            File(i, g);
        }
        return true;
    }

    void BroadPhase::Refresh(const std::vector<Primitive*>& environment)
    {
        if (!m_valid || m_filed.size() != environment.size())
        {
            Rebuild(environment);
            return;
        }
        for (uint32_t i = 0; i < environment.size(); ++i)
        {
            if (!RefreshShape(i, environment))
            {
                Rebuild(environment);
                return;
            }
        }
    }

    void BroadPhase::Refresh(const std::vector<Primitive*>& environment, const std::vector<uint32_t>& moved)
    {
        if (!m_valid || m_filed.size() != environment.size())
        {
            Rebuild(environment);
            return;
        }
        for (uint32_t i : moved)
        {
            if (i >= environment.size() || !RefreshShape(i, environment))
            {
                Rebuild(environment);
                return;
            }
        }
    }

    void BroadPhase::Consider(uint32_t index, const ShapeGeometry& shape, const std::vector<Primitive*>& environment, std::vector<uint32_t>& out)
    {
        if (m_seenAt[index] == m_query)
            return;
        m_seenAt[index] = m_query;
        if (BoundsMeet(shape, environment[index]->m_geometry))
            out.push_back(index);
    }

    void BroadPhase::AllMeeting(const ShapeGeometry& shape, const std::vector<Primitive*>& environment,
                                std::vector<uint32_t>& out)
    {
        out.clear();
        for (uint32_t i = 0; i < environment.size(); ++i)
            if (BoundsMeet(shape, environment[i]->m_geometry))
                out.push_back(i);
    }

    void BroadPhase::Query(const ShapeGeometry& shape, const std::vector<Primitive*>& environment, std::vector<uint32_t>& out)
    {
        out.clear();
        if (!m_valid || m_filed.size() != environment.size())
            Rebuild(environment);
        if (++m_query == 0)
        {
            // The stamps wrapped: start them again.
            std::fill(m_seenAt.begin(), m_seenAt.end(), 0);
            m_query = 1;
        }

        const CellRange r = CellsOf(shape);
        if (r.wide || r.x1 < r.x0)
        {
            // Bounds the grid cannot place (huge, inverted, NaN or covering too many cells):
            // every shape, by the exact test.
            AllMeeting(shape, environment, out);
            return;
        }

        for (uint32_t i : m_wide)
            Consider(i, shape, environment, out);
        for (int32_t x = r.x0; x <= r.x1; ++x)
        {
            for (int32_t z = r.z0; z <= r.z1; ++z)
            {
                auto cell = m_cells.find(Key(x, z));
                if (cell == m_cells.end())
                    continue;
                for (uint32_t i : cell->second)
                    Consider(i, shape, environment, out);
            }
        }
        std::sort(out.begin(), out.end());
    }
}
