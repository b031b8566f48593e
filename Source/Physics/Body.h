#pragma once
// A rigid body: the physics component of a level object (family "Physics::Body").
//
// The body mirrors its object's position and velocity. Every fixed step (1/60 s) the system calls
// Integrate, which first pulls from the object (position, velocity, force, spin), moves the body
// and, for a dynamic body, accelerates it by its accumulated force; the contact resolver may then
// push it and the system writes position, velocity and world matrix back into the object. Game
// logic steers a body only through its object, plus the axis-angle pairs and SetOrientation.
//
// Units: level units, seconds, mass in arbitrary units (gravity force = mass * -150). Vectors,
// quaternions and matrices are the D3DX types (row vectors). A body with mass 0 or less (or NaN)
// is kinematic: inverse mass 0, never accelerated, its force never cleared.
//
// Ownership: the body owns its primitives and, for the player, its PlayerContactState (shared
// with the system, which only borrows it). The object owns the body; the factory deletes it.

#include "Engine/Component.h"
#include "Platform/Math.h"

#include <cstdint>
#include <list>
#include <vector>

class ZReader;

namespace Physics
{
    class Primitive;
    class System;
    class Body;

    // The player's ground state, made by the "PlayerCollisionBox" shape. Game logic reads the grace flag.
    struct PlayerContactState
    {
        Body* body = nullptr;
        bool grace = true;
        bool inContact = false;
        bool third = true;
        float graceTimer = 0.0f;
    };

    struct AxisAngle
    {
        D3DXVECTOR3 axis;
        float angle = 0.0f;
    };

    // Where the system keeps a body it lists; only the system reads or writes it.
    struct Listing
    {
        static constexpr uint32_t None = ~uint32_t(0);
        std::list<Body*>::iterator node; // its node in the body list, while it has exactly one
        uint32_t nodes = 0;              // nodes of the body list that hold it
        uint32_t slot = None;            // its place among the awake or the resting bodies
        uint32_t noted = None;           // its state noted at the start of this step, if any
        bool resting = false;
    };

    class Body : public Engine::IComponent
    {
    public:
        explicit Body(Engine::Object* owner);
        ~Body() override;
        Body(const Body&) = delete;
        Body& operator=(const Body&) = delete;

        void Reset() override;
        void Deserialize(ZReader& reader) override;
        uint32_t GetType() const override;

        void Integrate(float dt);
        // orientation := q1 then q2 then q3 from the three axis-angle pairs; the matrices follow at UpdateMatrix.
        void SetOrientation();
        void UpdateMatrix();
        void UpdateOwnerAxes();
        void PullFromOwner();
        void IntegrateRotation(float dt);
        Primitive* GetFirstPrimitive() const;

        // Mass as a record gives it: above 0 dynamic, anything else (NaN too) kinematic.
        void SetMass(float mass);
        // Takes ownership; the shape's body becomes this one.
        void AddPrimitive(Primitive* primitive);
        // A body the system passes over while it rests is stepped again from the next step on.
        // The calls above (and Reset) do this themselves; so do contacts.
        void Wake();

        bool m_contact = false;
        bool m_previousContact = false;
        float m_pieceLength = 0.0f;
        bool m_kinematic = false;
        float m_mass = 100.0f;
        float m_inverseMass = 0.01f;
        D3DXVECTOR3 m_position;
        D3DXVECTOR3 m_previousPosition;
        D3DXVECTOR3 m_velocity;
        D3DXVECTOR3 m_baseAcceleration;
        D3DXVECTOR3 m_acceleration;
        D3DXVECTOR3 m_force;
        D3DXQUATERNION m_orientation;
        D3DXVECTOR3 m_angularVelocity;
        D3DXMATRIX m_world;
        D3DXMATRIX m_rotation;
        float m_damping = 0.3f;
        float m_secondCoefficient = 0.3f;
        int32_t m_shapeCode = 0;
        std::vector<Primitive*> m_primitives;
        System* m_system = nullptr;
        bool m_isPlayer = false;
        PlayerContactState* m_playerState = nullptr;
        AxisAngle m_rotations[3];
        int32_t m_primitiveCount = 0;
        Listing m_listing;

    private:
        // UpdateMatrix's last inputs and normalised orientation: a body that has not turned (a
        // level shape at rest) keeps its matrices instead of computing the same values again.
        // Only UpdateMatrix writes m_rotation and m_world (all but the position row).
        struct MatrixMemo
        {
            bool known = false;
            D3DXQUATERNION orientationIn;
            D3DXVECTOR3 scale;
            D3DXQUATERNION orientation;
        };
        MatrixMemo m_matrixMemo;
    };

    // The family hash of bodies, the hash of "Physics::Body".
    uint32_t BodyFamily();
}
