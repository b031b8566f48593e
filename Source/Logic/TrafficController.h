#pragma once
// A traffic controller: owns a road and sends cars from game logic's pool down it.
//
// Only what game logic's pool needs is here so far: the count of the controller's cars on the road.

#include "Logic/AIB.h"
#include "Logic/Car.h"

namespace Logic
{
    class TrafficController : public AIB
    {
    public:
        int m_maxCars = 0;
        int m_activeCars = 0; // started and not yet returned
        float m_countdown = 0.0f;
        float m_interval = 0.0f;
        float m_intervalJitter = 0.0f;
        float m_speed = 0.0f;
        float m_speedJitter = 0.0f;
        Road m_road;
    };
}
