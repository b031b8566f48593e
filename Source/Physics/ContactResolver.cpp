/*
 * Separates overlapping bodies, then cancels closing speed, handling one contact at a time and
 * choosing the worst one left each round. Both passes write straight to the bodies and then
 * correct the depth or speed kept in the affected contacts, so the next choice sees what the last
 * one did. ResolvePositions relies on the depths the caller filled in, while ResolveVelocities
 * works out the speeds itself and rebuilds its body index on each call.
 */
#include "Physics/ContactResolver.h"

#include "Physics/Body.h"
#include "Physics/VectorMath.h"

#include <algorithm>

namespace Physics
{
    namespace
    {
        float SeparatingVelocity(const Contact& c)
        {
            // The normal points from second toward first, so a negative result means the bodies
            // are closing: first falling at -3 onto a still second, with normal (0, 1, 0), gives
            // -3.
            return Dot(Sub(c.first->m_velocity, c.second->m_velocity), c.normal);
        }

        float TotalInverseMass(const Contact& c) { return c.first->m_inverseMass + c.second->m_inverseMass; }
    }

    void ResolveContactVelocity(Contact& c, float dt)
    {
        const float s = SeparatingVelocity(c);
        c.separatingVelocity = s;
        if (s > 0.0f)
        {
            c.impulse = 0.0f;
            return;
        }
        float target = -s * c.restitution;
        // Velocity built up by this step's acceleration alone is not bounced back.
        const float fromAcceleration = Dot(Sub(c.first->m_acceleration, c.second->m_acceleration), c.normal) * dt;
        if (fromAcceleration < 0.0f)
        {
            // With s = -4, restitution 0.5 and -1 from acceleration, the target is 2 - 0.5 = 1.5.
            // If acceleration gave more than the whole closing speed, the target would fall below
            // 0 and leave the bodies closing, hence the clamp.
            target += c.restitution * fromAcceleration;
            if (target < 0.0f)
                target = 0.0f;
        }
        const float total = TotalInverseMass(c);
        if (total <= 0.0f)
            return;
        // The impulse changes the relative speed by impulse * total, so dividing by total lands on
        // the target: going from -4 to 1.5 with inverse masses 1 and 0 takes 5.5, all of it given
        // to first.
        c.impulse = (target - s) / total;
        const D3DXVECTOR3 perMass = Scale(c.normal, c.impulse);
        c.first->m_velocity = Add(c.first->m_velocity, Scale(perMass, c.first->m_inverseMass));
        c.second->m_velocity = Sub(c.second->m_velocity, Scale(perMass, c.second->m_inverseMass));
    }

    bool ContactResolver::IsValid() const
    {
        return m_velocityIterations > 0 && m_positionIterations > 0 && m_velocityEpsilon >= 0.0f && m_positionEpsilon >= 0.0f;
    }

    void ContactResolver::ResolvePositions(Contact* contacts, uint32_t count)
    {
        m_positionIterationsUsed = 0;
        while (m_positionIterationsUsed < m_positionIterations)
        {
            float best = m_positionEpsilon;
            Contact* chosen = nullptr;
            for (uint32_t i = 0; i < count; ++i)
            {
                if (contacts[i].penetration > best)
                {
                    best = contacts[i].penetration;
                    chosen = &contacts[i];
                }
            }
            if (!chosen)
                break;

            Body* bodies[2] = {chosen->first, chosen->second};
            D3DXVECTOR3 change[2];
            const float total = TotalInverseMass(*chosen);
            if (total > 0.0f)
            {
                // Opposite signs move the two apart. A depth of 0.5 with inverse masses 1 and 3
                // gives 0.125 and -0.375; an inverse mass of 0 gets no move.
                const float share[2] = {best * bodies[0]->m_inverseMass / total, -best * bodies[1]->m_inverseMass / total};
                for (int k = 0; k < 2; ++k)
                {
                    change[k] = Scale(chosen->normal, share[k]);
                    bodies[k]->m_position = Add(bodies[k]->m_position, change[k]);
                }
                for (Body* body : bodies)
                    body->UpdateMatrix();
            }

            // The move changes the depth of every contact that shares a body with the chosen one.
            for (uint32_t i = 0; i < count; ++i)
            {
                Contact& c = contacts[i];
                const Body* own[2] = {c.first, c.second};
                for (int b = 0; b < 2; ++b)
                {
                    for (int k = 0; k < 2; ++k)
                    {
                        if (own[b] != bodies[k])
                            continue;
                        const float along = Dot(change[k], c.normal);
                        // First moving along the normal opens the gap, second moving along it
                        // closes it, so the signs differ. The chosen contact is corrected here
                        // too: 0.5 - 0.125 - 0.375 = 0 with the shares above and a unit normal.
                        c.penetration = b == 0 ? c.penetration - along : c.penetration + along;
                    }
                }
            }
            ++m_positionIterationsUsed;
        }
    }

    void ContactResolver::Reevaluate(const Body* body, Contact* contacts)
    {
        // Index 0 is the smallest that can stand beside a body, so the search lands on the body's
        // first entry; it needs the sort made in ResolveVelocities.
        auto first = std::lower_bound(m_contactsOfBody.begin(), m_contactsOfBody.end(), std::make_pair(body, uint32_t(0)));
        for (auto it = first; it != m_contactsOfBody.end() && it->first == body; ++it)
            contacts[it->second].separatingVelocity = SeparatingVelocity(contacts[it->second]);
    }

    void ContactResolver::ResolveVelocities(Contact* contacts, uint32_t count, float dt)
    {
        m_contactsOfBody.clear();
        m_movable.assign(count, 0);
        for (uint32_t i = 0; i < count; ++i)
        {
            m_movable[i] = TotalInverseMass(contacts[i]) > 0.0f;
            // Each contact is filed under both of its bodies, so a velocity change of either one
            // leads back to it.
            m_contactsOfBody.emplace_back(contacts[i].first, i);
            m_contactsOfBody.emplace_back(contacts[i].second, i);
        }
        std::sort(m_contactsOfBody.begin(), m_contactsOfBody.end());
        for (uint32_t i = 0; i < count; ++i)
            contacts[i].separatingVelocity = SeparatingVelocity(contacts[i]);

        // The bodies whose velocity the last impulse changed: their contacts are evaluated again
        // at the start of the next iteration, as a full re-evaluation would find them; every other
        // contact would come out with the same bits.
        const Body* changed[2] = {nullptr, nullptr};
        const uint32_t limit = 5 * count;
        for (uint32_t iteration = 0; iteration < limit; ++iteration)
        {
            for (const Body*& body : changed)
            {
                if (body)
                    Reevaluate(body, contacts);
                body = nullptr;
            }

            // Only closing contacts (below 0) are chosen. A pair of immovable bodies can take no
            // impulse: choosing it would stall the pass.
            float best = 0.0f;
            Contact* chosen = nullptr;
            for (uint32_t i = 0; i < count; ++i)
            {
                const Contact& c = contacts[i];
                if (c.separatingVelocity < best && m_movable[i])
                {
                    best = c.separatingVelocity;
                    chosen = &contacts[i];
                }
            }
            if (!chosen)
                break;
            // ResolveContactVelocity writes to the bodies, so the old velocities are kept for the
            // comparison. A body of inverse mass 0 normally compares equal, which spares
            // re-evaluating the many contacts a floor may have.
            const D3DXVECTOR3 before[2] = {chosen->first->m_velocity, chosen->second->m_velocity};
            ResolveContactVelocity(*chosen, dt);
            if (!SameBits(before[0], chosen->first->m_velocity))
                changed[0] = chosen->first;
            if (!SameBits(before[1], chosen->second->m_velocity))
                changed[1] = chosen->second;
        }
    }
}
