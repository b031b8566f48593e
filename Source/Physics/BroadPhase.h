#pragma once
// Which level shapes an actor shape (or the player's trigger box) may touch this step.
//
// The separating-axis test only looks at a pair whose x/z bounds overlap once each shape's bounds
// are grown by the bounds margin (BoundsMeet). Testing every actor against every level shape for
// that costs actors x shapes a step; the broad phase files the level shapes in a uniform grid of
// x/z cells instead and a query reads only the cells around the actor. It gathers the shapes
// filed there, keeps exactly those that pass BoundsMeet (the very test the all-pairs loop makes)
// and hands their indices over in environment-list order, so the narrow phase sees the same pairs
// in the same order and every contact, pair-table entry and event comes out as before.
//
// Shapes are filed under their bounds grown by more than the margin, so a pair that passes
// BoundsMeet always shares a cell. Shapes that would cover too many cells (a floor, a plane) or
// whose bounds are huge or not finite sit in a list of their own that every query reads.
// Level shapes rarely move: Refresh refiles only the shapes whose bounds changed since they were
// filed, and builds the grid afresh when the environment list itself changed (Invalidate).

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Physics
{
    class Primitive;
    struct ShapeGeometry;

    class BroadPhase
    {
    public:
        static constexpr float CellSize = 64.0f;

        // The environment list gained or lost shapes: the next Refresh files every shape afresh.
        void Invalidate() { m_valid = false; }
        // Brings the grid up to date with the level shapes' bounds of this step.
        void Refresh(const std::vector<Primitive*>& environment);
        // The same when only the shapes at these indices can have moved since the last refresh.
        void Refresh(const std::vector<Primitive*>& environment, const std::vector<uint32_t>& moved);
        // The same, by testing every shape: the loop the grid stands in for.
        static void AllMeeting(const ShapeGeometry& shape, const std::vector<Primitive*>& environment,
                               std::vector<uint32_t>& out);
        // The environment indices, rising, of the shapes whose bounds meet `shape`'s, into `out`.
        void Query(const ShapeGeometry& shape, const std::vector<Primitive*>& environment, std::vector<uint32_t>& out);

    private:
        struct CellRange
        {
            int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1; // empty when x1 < x0
            bool wide = false;                          // in m_wide instead of cells
        };
        struct Filed
        {
            const Primitive* shape = nullptr;
            float minX = 0, maxX = 0, minZ = 0, maxZ = 0; // the bounds it was filed under
            CellRange cells;
        };

        static CellRange CellsOf(const ShapeGeometry& g);
        static uint64_t Key(int32_t x, int32_t z);
        void File(uint32_t index, const ShapeGeometry& g);
        void Unfile(uint32_t index);
        void Rebuild(const std::vector<Primitive*>& environment);
        // Refiles shape i when its bounds changed; false when the list changed under the grid.
        bool RefreshShape(uint32_t i, const std::vector<Primitive*>& environment);
        void Consider(uint32_t index, const ShapeGeometry& shape, const std::vector<Primitive*>& environment, std::vector<uint32_t>& out);

        std::unordered_map<uint64_t, std::vector<uint32_t>> m_cells;
        std::vector<uint32_t> m_wide;
        std::vector<Filed> m_filed;
        std::vector<uint32_t> m_seenAt; // the query that last considered each shape
        uint32_t m_query = 0;
        bool m_valid = false;
    };
}
