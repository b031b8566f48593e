/*
 * Moves a rigid body one step at a time from the state of its owning object. Integrate is the
 * centre: it pulls position, velocity, force and spin, moves the body, then either turns it by its
 * spin (kinematic) or accelerates and damps it (dynamic), with UpdateMatrix bringing the matrices
 * up to date. Calls that change mass, shapes or placement wake the body first, so a resting one is
 * stepped again.
 */
#include "Physics/Body.h"

#include "Physics/PhysicsSystem.h"
#include "Physics/Primitive.h"
#include "Physics/VectorMath.h"

#include "Engine/HashString.h"
#include "Engine/Object.h"
#include "Engine/Utilities.h"

#include <cmath>

namespace Physics
{
    uint32_t BodyFamily()
    {
        static const Engine::HashString family("Physics::Body");
        return family.GetHash();
    }

    Body::Body(Engine::Object* owner) : IComponent(owner)
    {
        m_position = m_previousPosition = owner->m_position;
        m_velocity = owner->m_velocity;
        m_world = IdentityMatrix();
        m_rotation = IdentityMatrix();
    }

    Body::~Body()
    {
        if (m_system)
            m_system->ForgetBody(this);
        if (m_playerState)
        {
            // Only the state this body made: a second player body must not clear the first one's.
            if (m_system)
                m_system->ForgetPlayerState(m_playerState);
            delete m_playerState;
            m_playerState = nullptr;
        }
        for (Primitive* p : m_primitives)
            delete p;
        m_primitives.clear();
    }

    uint32_t Body::GetType() const { return BodyFamily(); }

    void Body::Wake()
    {
        if (m_system)
            m_system->Wake(this);
    }

    // Integrate multiplies force by m_inverseMass, so it has to change together with m_mass. A
    // mass of 50 stores 0.02; a mass of 0 takes the other branch and so never divides.
    void Body::SetMass(float mass)
    {
        Wake();
        m_mass = mass;
        if (mass > 0.0f) // false for NaN as well
        {
            m_kinematic = false;
            m_inverseMass = 1.0f / mass;
        }
        else
        {
            m_kinematic = true;
            m_inverseMass = 0.0f;
        }
    }

    // The destructor deletes each entry, so the shape must come from new and be added once, to one
    // body only.
    void Body::AddPrimitive(Primitive* primitive)
    {
        Wake();
        primitive->m_body = this;
        m_primitives.push_back(primitive);
    }

    void Body::Reset()
    {
        Wake();
        m_position = m_previousPosition = m_owner->m_position;
        m_velocity = m_owner->m_velocity;
        UpdateMatrix();
    }

    void Body::SetOrientation()
    {
        Wake();
        const D3DXQUATERNION q1 = RotationAbout(m_rotations[0].axis, m_rotations[0].angle);
        const D3DXQUATERNION q2 = RotationAbout(m_rotations[1].axis, m_rotations[1].angle);
        const D3DXQUATERNION q3 = RotationAbout(m_rotations[2].axis, m_rotations[2].angle);
        m_orientation = Then(Then(q1, q2), q3);
    }

    void Body::UpdateMatrix()
    {
        MatrixMemo& memo = m_matrixMemo;
        const D3DXVECTOR3& scale = m_owner->m_scale;
        // Compared bit for bit, so the values taken again are exactly those computed.
        if (memo.known && SameBits(memo.orientationIn, m_orientation) && SameBits(memo.scale, scale))
        {
            m_orientation = memo.orientation;
        }
        else
        {
            // The key is the orientation before normalising. After a turn, the next call usually
            // sees the normalised value, misses once more and computes again; hits begin when
            // normalising no longer changes a bit.
            memo.orientationIn = m_orientation;
            memo.scale = scale;
            m_orientation = Normalized(m_orientation);
            m_rotation = RotationMatrix(m_orientation);
            D3DXMATRIX scaling;
            D3DXMatrixScaling(&scaling, scale.x, scale.y, scale.z);
            D3DXMatrixMultiply(&m_world, &m_rotation, &scaling);
            memo.orientation = m_orientation;
            memo.known = true;
        }
        m_world._41 = m_position.x;
        m_world._42 = m_position.y;
        m_world._43 = m_position.z;
    }

    void Body::UpdateOwnerAxes()
    {
        m_owner->m_up = TransformPoint(D3DXVECTOR3(0, 1, 0), m_rotation);
        m_owner->m_right = TransformPoint(D3DXVECTOR3(1, 0, 0), m_rotation);
    }

    void Body::PullFromOwner()
    {
        m_position = m_owner->m_position;
        m_velocity = m_owner->m_velocity;
        // Added, not copied, so a second call before the forces are cleared would count the
        // object's force twice.
        m_force = Add(m_force, m_owner->m_force);
        m_angularVelocity = m_owner->m_spin;
    }

    void Body::IntegrateRotation(float dt)
    {
        const D3DXVECTOR3 turn = Scale(m_angularVelocity, dt);
        // First-order step: q grows by half of (turn, 0) times q. From the identity, a spin of 2
        // about y for 1/60 s adds 0.0167 to y, close to the sine of the half angle. The length
        // drifts from 1, so UpdateMatrix must follow to normalise it.
        const D3DXQUATERNION w = Then(D3DXQUATERNION(turn.x, turn.y, turn.z, 0.0f), m_orientation);
        m_orientation.x += 0.5f * w.x;
        m_orientation.y += 0.5f * w.y;
        m_orientation.z += 0.5f * w.z;
        m_orientation.w += 0.5f * w.w;
    }

    Primitive* Body::GetFirstPrimitive() const
    {
        if (m_primitiveCount < 1 || m_primitives.empty())
            return nullptr;
        return m_primitives.front();
    }

    void Body::Integrate(float dt)
    {
        Engine::Normalize(m_owner->m_right, m_owner->m_right);
        m_previousContact = m_contact;
        m_contact = false;
        PullFromOwner();

        // The body moves with the velocity it had before this step.
        m_previousPosition = m_position;
        m_position = Add(m_position, Scale(m_velocity, dt));

        if (m_kinematic)
        {
            // A kinematic body's force is never cleared: nothing reads it.
            IntegrateRotation(dt);
            UpdateMatrix();
            return;
        }

        m_acceleration = Add(m_baseAcceleration, Scale(m_force, m_inverseMass));
        m_velocity = Add(m_velocity, Scale(m_acceleration, dt));
        // The damping is the share of velocity kept over one second, whatever the step length: 0.3
        // to the power 1/60 is about 0.98. From rest, an acceleration of -150 gives -2.5 after one
        // such step, damped to about -2.45.
        m_velocity = Scale(m_velocity, std::pow(m_damping, dt));
        UpdateMatrix();
        UpdateOwnerAxes();
        // Both must be cleared, since the next PullFromOwner adds the object's force to m_force
        // and would apply this step's push again.
        m_force = D3DXVECTOR3();
        m_owner->m_force = D3DXVECTOR3();
    }
}
