#pragma once
// RibbonEmitter: one glowing ribbon trail behind a moving point (the player's feet).
//
// A ring of at most `capacity` trail points follows the emitter: the newest point rides with the
// emitter until it is more than one segment length from where that point began (the anchor), then
// a new point starts there and the oldest is dropped when the ring is full. BuildStrip turns the
// live points into a triangle strip of constant width (2 x half-width) with a fade value running
// from 1 at the emitter to 0 at the oldest point. Positions are world units. The renderer owns the
// two emitters, feeds them every frame and draws the strip.

#include "Platform/Math.h"

#include <cstdint>
#include <vector>

// One strip vertex, 20 bytes: drawn as position plus one texture coordinate pair (fade, side).
struct RibbonVertex
{
    float x, y, z;
    float fade;
    float side; // 0 on one edge, 1 on the other
};
static_assert(sizeof(RibbonVertex) == 20, "the renderer draws ribbons with a 20-byte stride");

class RibbonEmitter
{
public:
    static constexpr uint32_t Capacity = 12;

    void Init(); // capacity 12
    void PushPoint(const D3DXVECTOR3& p);
    void AddPoint(const D3DXVECTOR3& p); // once per frame with the emitter's new position
    // Writes 2 x (live points) vertices into out (room for 2 x capacity) when at least two points
    // are live, nothing otherwise. U is the reference vector the sides are crossed with.
    void BuildStrip(RibbonVertex* out, const D3DXVECTOR3& U) const;

    uint32_t LiveCount() const { return m_head - m_tail; }

    D3DXVECTOR3 m_anchor;
    float m_segmentLength = 0.0f;
    uint32_t m_capacity = 0;
    float m_halfWidth = 0.0f;
    std::vector<D3DXVECTOR3> m_ring;
    uint32_t m_head = 0; // points ever added
    uint32_t m_tail = 0; // points ever dropped
};
