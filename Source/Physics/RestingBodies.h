#pragma once
// Which of the listed bodies a step has to work on.
//
// Most of a level never moves: a kinematic body with no velocity, force or spin comes out of its
// step with every bit as it went in (position, orientation, matrices, shapes, grid cells, the
// values written back into its object). Working through tens of thousands of those every step
// changes nothing, so such a body rests: the step leaves it out of the forces, the integration,
// the shape transforms, the grid refresh and the write-back.
//
// A body comes to rest only when a whole step left it exactly as it found it, so the next step
// would too, as long as nothing changes it in between. What can change it:
//   - game logic writes objects directly (position, velocity, axes, force, spin, scale, matrix):
//     the object fields a step reads or writes are kept when the body comes to rest and compared
//     at the start of every step; any difference wakes it before that step runs;
//   - the body's own calls (mass, orientation, reset, a new shape) wake it (Body::Wake);
//   - a solid actor touching one of its shapes (contact flags, the contact resolver) wakes it
//     at once, within the step, so the resolver and the write-back include it.
// Only kinematic bodies with level shapes (or none) rest: actors, the player and triggers are
// always stepped. A body is woken again whenever anything is in doubt, which costs only time.
// One thing the start-of-step comparison cannot stand in for: the step's own event listeners run
// before the write-back, which overwrites any position, velocity or matrix they gave an object;
// a resting body's object keeps it instead. Game logic's listeners only note contacts, and the
// factory carries out what they ask for in its own update, between steps.
//
// Listed bodies are either awake or resting, each in an unordered list: a body's step touches
// only that body and its object, so the order the awake ones are worked through changes nothing.

#include "Platform/Math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine
{
    class Object;
}

namespace Physics
{
    class Body;

    class RestingBodies
    {
    public:
        // A body listed for the first time (awake), and one no longer listed.
        void Join(Body* body);
        void Leave(Body* body);
        void Wake(Body* body);
        void WakeAll();

        // The start of a step: resting bodies whose object changed wake, and the state of every
        // awake body that may come to rest is noted.
        void BeforeStep();
        // The end of a step: noted bodies the step left exactly as they were rest from now on.
        void AfterStep();

        const std::vector<Body*>& Awake() const { return m_awake; }
        size_t RestingCount() const { return m_resting.size(); }

    private:
        // The object fields a kinematic body's step reads (or writes back): all of them as the
        // body came to rest. Velocity, force and spin were zero then and must still be.
        struct Rested
        {
            Engine::Object* owner = nullptr;
            Body* body = nullptr;
            D3DXVECTOR3 position, right, scale;
            D3DXMATRIX matrix;
        };
        // Everything a kinematic body's step reads or writes, of the body and of its object.
        struct StepState
        {
            D3DXVECTOR3 position, previousPosition, velocity, force, angularVelocity;
            D3DXQUATERNION orientation;
            D3DXVECTOR3 ownerPosition, ownerRight, ownerVelocity, ownerScale, ownerForce, ownerSpin;
            D3DXMATRIX ownerMatrix;
            bool contact, previousContact;
        };
        struct Noted
        {
            Body* body = nullptr;
            StepState state;
        };

        static bool MayRest(const Body& body);
        static StepState StateOf(const Body& body);
        static bool Same(const StepState& a, const StepState& b);
        static bool StillAsRested(const Rested& r);
        void Rest(Body* body);
        void TakeOut(std::vector<Body*>& list, Body* body);
        void TakeOutResting(Body* body);

        std::vector<Body*> m_awake;
        std::vector<Rested> m_resting;
        std::vector<Noted> m_noted;
    };
}
