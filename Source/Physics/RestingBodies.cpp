/*
 * Sorts listed bodies into awake and resting and moves them between the two around each step.
 * BeforeStep wakes resting bodies whose object changed and notes the state of the awake ones that
 * may rest; AfterStep compares that state and rests those left unchanged. Each body's listing
 * stores its index in the list it is in, so moves need no search, but every move must keep that
 * index right.
 */
#include "Physics/RestingBodies.h"

#include "Physics/Body.h"
#include "Physics/Primitive.h"
#include "Physics/VectorMath.h"

#include "Engine/Object.h"

namespace Physics
{
    namespace
    {
        // Compares bits, so -0.0 does not count as zero and keeps a body awake.
        bool Zero(const D3DXVECTOR3& v) { return SameBits(v, D3DXVECTOR3(0.0f, 0.0f, 0.0f)); }
    }

    void RestingBodies::Join(Body* body)
    {
        Listing& l = body->m_listing;
        l.resting = false;
        l.noted = Listing::None;
        l.slot = static_cast<uint32_t>(m_awake.size());
        m_awake.push_back(body);
    }

    // Fills the gap with the last entry: taking A from [A, B, C] leaves [C, B] with C's slot now
    // 0. The body's own slot is cleared last, because when it is itself the last entry the line
    // that renumbers the moved body writes to it.
    void RestingBodies::TakeOut(std::vector<Body*>& list, Body* body)
    {
        const uint32_t slot = body->m_listing.slot;
        if (slot >= list.size() || list[slot] != body)
            return;
        list[slot] = list.back();
        list[slot]->m_listing.slot = slot;
        list.pop_back();
        body->m_listing.slot = Listing::None;
    }

    void RestingBodies::TakeOutResting(Body* body)
    {
        const uint32_t slot = body->m_listing.slot;
        if (slot >= m_resting.size() || m_resting[slot].body != body)
            return;
        m_resting[slot] = m_resting.back();
        m_resting[slot].body->m_listing.slot = slot;
        m_resting.pop_back();
        body->m_listing.slot = Listing::None;
    }

    void RestingBodies::Leave(Body* body)
    {
        Listing& l = body->m_listing;
        if (l.resting)
            TakeOutResting(body);
        else
            TakeOut(m_awake, body);
        // A body can leave in mid-step. Its note is blanked, not erased, so the indices held by
        // other noted bodies stay right.
        if (l.noted < m_noted.size() && m_noted[l.noted].body == body)
            m_noted[l.noted].body = nullptr;
        l.noted = Listing::None;
        l.resting = false;
    }

    // Does nothing for an awake body. The push may reallocate m_awake, so this must not run inside
    // a loop over Awake(). A body woken during a step has no note and cannot rest at that step's
    // end.
    void RestingBodies::Wake(Body* body)
    {
        Listing& l = body->m_listing;
        if (!l.resting)
            return;
        TakeOutResting(body);
        l.resting = false;
        l.slot = static_cast<uint32_t>(m_awake.size());
        m_awake.push_back(body);
    }

    void RestingBodies::WakeAll()
    {
        while (!m_resting.empty())
            Wake(m_resting.back().body);
    }

    // A body without shapes passes the role test. The owner is read unchecked, so a kinematic body
    // must have one.
    bool RestingBodies::MayRest(const Body& body)
    {
        if (!body.m_kinematic || body.m_isPlayer || body.m_playerState || body.m_listing.nodes != 1)
            return false;
        for (const Primitive* p : body.m_primitives)
            if (p->m_role == PlayerBoxRole || p->m_role == PlayerTriggerRole || p->m_role == ActorRole || p->m_role == TriggerRole)
                return false;
        const Engine::Object& o = *body.GetOwner();
        return Zero(o.m_velocity) && Zero(o.m_force) && Zero(o.m_spin);
    }

    RestingBodies::StepState RestingBodies::StateOf(const Body& b)
    {
        const Engine::Object& o = *b.GetOwner();
        // The values must follow StepState's member order; most share a type, so a swap would
        // still compile. A new member also needs a line in Same.
        return StepState{b.m_position, b.m_previousPosition, b.m_velocity, b.m_force, b.m_angularVelocity, b.m_orientation,
                         o.m_position, o.m_right, o.m_velocity, o.m_scale, o.m_force, o.m_spin, o.m_matrix,
                         b.m_contact, b.m_previousContact};
    }

    bool RestingBodies::Same(const StepState& a, const StepState& b)
    {
        return SameBits(a.position, b.position) && SameBits(a.previousPosition, b.previousPosition) &&
               SameBits(a.velocity, b.velocity) && SameBits(a.force, b.force) && SameBits(a.angularVelocity, b.angularVelocity) &&
               SameBits(a.orientation, b.orientation) && SameBits(a.ownerPosition, b.ownerPosition) &&
               SameBits(a.ownerRight, b.ownerRight) && SameBits(a.ownerVelocity, b.ownerVelocity) &&
               SameBits(a.ownerScale, b.ownerScale) && SameBits(a.ownerForce, b.ownerForce) &&
               SameBits(a.ownerSpin, b.ownerSpin) && SameBits(a.ownerMatrix, b.ownerMatrix) && a.contact == b.contact &&
               a.previousContact == b.previousContact;
    }

    // Reads the object through a stored pointer, so a body has to Leave before its object is
    // destroyed.
    bool RestingBodies::StillAsRested(const Rested& r)
    {
        const Engine::Object& o = *r.owner;
        return SameBits(o.m_position, r.position) && SameBits(o.m_right, r.right) && Zero(o.m_velocity) &&
               SameBits(o.m_scale, r.scale) && Zero(o.m_force) && Zero(o.m_spin) && SameBits(o.m_matrix, r.matrix);
    }

    void RestingBodies::BeforeStep()
    {
        // Waking moves the last resting body into the woken one's place: walk from the end.
        for (size_t i = m_resting.size(); i-- > 0;)
            if (!StillAsRested(m_resting[i]))
                Wake(m_resting[i].body);

        // Noting comes after the waking, so a body woken just now can rest again at the end of
        // this same step.
        m_noted.clear();
        for (Body* body : m_awake)
        {
            if (!MayRest(*body))
                continue;
            body->m_listing.noted = static_cast<uint32_t>(m_noted.size());
            m_noted.push_back({body, StateOf(*body)});
        }
    }

    void RestingBodies::Rest(Body* body)
    {
        // Must come first: TakeOut finds the body by its awake slot, which is then overwritten
        // with its index in m_resting.
        TakeOut(m_awake, body);
        Listing& l = body->m_listing;
        l.resting = true;
        l.slot = static_cast<uint32_t>(m_resting.size());
        Engine::Object* o = body->GetOwner();
        m_resting.push_back({o, body, o->m_position, o->m_right, o->m_scale, o->m_matrix});
    }

    void RestingBodies::AfterStep()
    {
        // Walks the notes, not m_awake, because Rest reorders m_awake as it goes.
        for (Noted& n : m_noted)
        {
            Body* body = n.body;
            if (!body)
                continue;
            body->m_listing.noted = Listing::None;
            // Changed by the step, or touched in it or the one before (the contact flags of the
            // next step would differ): stays awake.
            if (body->m_contact || body->m_previousContact || !Same(n.state, StateOf(*body)) || !MayRest(*body))
                continue;
            Rest(body);
        }
        m_noted.clear();
    }
}
