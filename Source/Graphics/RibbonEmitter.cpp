/*
 * Keeps a moving point's recent path in a ring and expands it into a ribbon. Head and tail are
 * running counters: their difference is the number of live points, and a counter modulo the
 * capacity is a slot. Init has to run first, then AddPoint each frame, then BuildStrip.
 */
#include "Graphics/RibbonEmitter.h"

#include <cmath>

void RibbonEmitter::Init()
{
    m_capacity = Capacity;
    m_ring.assign(m_capacity, D3DXVECTOR3());
}

void RibbonEmitter::PushPoint(const D3DXVECTOR3& p)
{
    if (m_capacity == 0) // not set up: there is no ring to write
        return;
    // A full ring gives up its oldest point, whose slot the new point then overwrites.
    if (m_head - m_tail == m_capacity)
        ++m_tail;
    ++m_head;
    m_ring[(m_head - 1) % m_capacity] = p;
    m_anchor = p;
}

void RibbonEmitter::AddPoint(const D3DXVECTOR3& p)
{
    const uint32_t n = m_head - m_tail;
    if (n == 0)
    {
        PushPoint(p);
        return;
    }
    const D3DXVECTOR3 d(p.x - m_anchor.x, p.y - m_anchor.y, p.z - m_anchor.z);
    // A lone point needs only 0.01 units of movement to gain a second, so a strip can be drawn
    // almost at once.
    const float r = (n == 1) ? 0.01f : m_segmentLength;
    if (d.x * d.x + d.y * d.y + d.z * d.z > r * r)
        PushPoint(p);
    else if (n > 1)
        m_ring[(m_head - 1) % m_capacity] = p;
}

void RibbonEmitter::BuildStrip(RibbonVertex* out, const D3DXVECTOR3& U) const
{
    const uint32_t n = m_head - m_tail;
    if (n < 2)
        return;
    const uint32_t capacity = m_capacity;
    const uint32_t newest = (m_head - 1) % capacity;
    const D3DXVECTOR3 gap(m_ring[newest].x - m_anchor.x, m_ring[newest].y - m_anchor.y, m_ring[newest].z - m_anchor.z);
    const float g = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
    const float fadeSteps = static_cast<float>(capacity - 2);
    // With capacity 12 and the newest point still on its anchor, f is 0.1; it falls to 0 as the
    // segment completes. Point 1 thus fades from 1.0 to 0.9 and takes over smoothly as point 2.
    float f = ((m_segmentLength - g) / m_segmentLength) / fadeSteps;
    if (f < 0.0f)
        f = 0.0f;

    for (uint32_t i = 0; i < n; ++i)
    {
        // Adding the capacity keeps the unsigned subtraction from wrapping: newest 2 and i 5 give
        // slot 9.
        const uint32_t idx = (newest - i + capacity) % capacity;
        // An end point stands in for its missing neighbour, which makes the direction there
        // one-sided.
        const uint32_t newer = (i == 0) ? idx : (idx + 1) % capacity;
        const uint32_t older = (i == n - 1) ? idx : (idx + capacity - 1) % capacity;
        D3DXVECTOR3 P = m_ring[idx];
        const D3DXVECTOR3 T(m_ring[older].x - m_ring[newer].x, m_ring[older].y - m_ring[newer].y,
                            m_ring[older].z - m_ring[newer].z);
        const bool oldestOfFullRing = (i == n - 1) && (n == capacity);
        if (oldestOfFullRing)
        {
            // Pull the tail toward the next point by the part of the newest segment already
            // travelled, so the ribbon keeps a steady length while points come and go.
            const float k = g / m_segmentLength;
            P = D3DXVECTOR3(P.x - T.x * k, P.y - T.y * k, P.z - T.z * k);
        }
        D3DXVECTOR3 S;
        D3DXVec3Cross(&S, &U, &T);
        D3DXVec3Normalize(&S, &S);
        float t;
        if (i == 0)
            t = 1.0f;
        else if (oldestOfFullRing)
            t = 0.0f;
        else
            t = 1.0f - static_cast<float>(i) / fadeSteps + f;
        const float w = m_halfWidth;
        out[2 * i] = RibbonVertex{P.x + S.x * w, P.y + S.y * w, P.z + S.z * w, t, 0.0f};
        out[2 * i + 1] = RibbonVertex{P.x - S.x * w, P.y - S.y * w, P.z - S.z * w, t, 1.0f};
    }
}
