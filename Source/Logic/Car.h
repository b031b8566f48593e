#pragma once
// A car: waits in game logic's car pool until a traffic controller starts it on its road.
//
// Only what game logic's pool needs is here so far: starting a car on a road.

#include "Logic/AIB.h"

#include "Platform/Math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Logic
{
    using Road = std::vector<D3DXVECTOR3>;

    class Car : public AIB
    {
    public:
        // Puts the car on the road's first point, heading for the second. An empty road is
        // refused (false): there is no point to stand on.
        bool Start(const Road* road, float speed, uint32_t controllerId);

        uint32_t m_controllerId = 0;
        bool m_running = false;
        float m_speed = 0.0f;
        const Road* m_road = nullptr;
        size_t m_nextPoint = 0; // index into *m_road
    };
}
