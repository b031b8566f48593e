#pragma once
// A car: waits in game logic's car pool until a traffic controller starts it on its road, then
// drives from point to point, turning its body toward each, and goes back to the pool at the end.
//
// Each leg starts once the previous one has arrived (within the movement component's arrival
// distance), so a car without a movement component never moves and never returns. The road is the
// controller's point list; the car keeps a pointer to it and an index into it. A car's record is
// empty, and its Reset does nothing: a restart puts it back at its start transform and it goes on
// with its next leg from there.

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
        void Update(float dt) override;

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
