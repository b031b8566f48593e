/*
 * Advances the bodies in fixed steps: forces, integration, contact search with its events,
 * resolution, and last the copy of the results to the owner objects. AddComponent files a body's
 * shapes in lists by role, and the actor and player trigger lists each run in step with a list of
 * records, so an index means the same shape in both. Bodies that m_rest holds asleep can be left
 * out of a step until a touch wakes them. Pair tests need the table that OnLevelState builds;
 * before that, environment contacts are not found, while triggers, tested by distance, are.
 */
#include "Physics/PhysicsSystem.h"

#include "Physics/Body.h"
#include "Physics/CollideShapes.h"
#include "Physics/ForceGenerators.h"
#include "Physics/Primitive.h"
#include "Physics/VectorMath.h"

#include "Engine/Communications.h"
#include "Engine/ComponentContainer.h"
#include "Engine/ComponentCreator.h"
#include "Engine/EngineEvents.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/Object.h"
#include "Engine/Utilities.h"

#include <algorithm>

namespace Physics
{
    namespace
    {
        using BodyList = std::list<Body*>;

        bool Contains(const std::vector<CollisionEntry>& list, const CollisionEntry& entry)
        {
            for (const CollisionEntry& e : list)
                if (e.SameContact(entry))
                    return true;
            return false;
        }

        // Calls send(entry, began) for every contact that ended, then for every contact that began.
        template <class Send>
        void ForChangedContacts(const CollisionRecord& record, Send send)
        {
            // Previous {A, B} and current {B, C} send A as ended and C as began, and nothing for
            // B.
            for (const CollisionEntry& e : record.previous)
                if (!Contains(record.current, e))
                    send(e, false);
            for (const CollisionEntry& e : record.current)
                if (!Contains(record.previous, e))
                    send(e, true);
        }

        // For an ended contact the entry comes from the previous list, so the vector is the axis
        // stored when the two last touched.
        Engine::CollisionPayload Payload(uint32_t id, const CollisionEntry& e, bool began)
        {
            Engine::CollisionPayload p;
            p.m_id = id;
            p.m_otherId = e.otherId;
            p.m_began = began;
            p.m_vector[0] = e.vector.x;
            p.m_vector[1] = e.vector.y;
            p.m_vector[2] = e.vector.z;
            return p;
        }

        uint32_t OwnerId(const Primitive* p) { return p->m_body->GetOwner()->GetId(); }

        // The shapes of the body leave the list, each with the record that stands at its index.
        void EraseWithRecords(std::vector<Primitive*>& shapes, std::vector<CollisionRecord>& records, const Body* body)
        {
            // Going backwards keeps the indices still to visit valid after an erase, and erasing
            // from both lists at one index keeps shapes and records paired.
            for (size_t i = shapes.size(); i-- > 0;)
            {
                if (shapes[i]->m_body == body)
                {
                    shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(i));
                    records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
    }

    System* GetPhysics() { return dynamic_cast<System*>(Engine::g_physics); }

    System::System()
    {
        auto friction = std::make_unique<PlayerFriction>(this, 0.7f);
        // The list owns the generator; this plain pointer stays good because growing the list
        // moves the unique_ptr and not the object. AddComponent uses it to set the player id.
        m_friction = friction.get();
        m_generators.push_back(std::move(friction));

        auto* container = new Engine::ComponentContainer<Body, BodyList>(Engine::HashString("PhysicsContainer"), this, &m_bodies);
        auto* creator = new Engine::ComponentCreator<Body>(this, Engine::HashString("PhysicsComponent"));
        if (Engine::Factory* factory = Engine::GetFactory())
        {
            factory->AddComponentCreator(creator, container);
        }
        else
        {
            delete creator;
            m_ownContainer.reset(container);
        }
        Engine::Listen(this, &System::OnLevelState, Engine::LevelState::Type);
    }

    System::~System() = default;

    void System::Initialize()
    {
        // Appended after the friction, which sets the order of forces. The generator copies the
        // gravity of this moment, while the friction asks the system in each step.
        m_generators.push_back(std::make_unique<Gravity>(D3DXVECTOR3(0.0f, m_gravityY, 0.0f), this));
        Engine::Listen(this, &System::OnPause, Engine::HashString("PysicsPause"));
    }

    void System::Update(float dt)
    {
        m_accumulator += dt;
        if (StepSeconds < m_accumulator)
        {
            // The frame's time comes off, not the step's: at most one step per frame.
            m_accumulator -= dt;
            // What is left is the time gathered before this frame, so a long frame is not caught
            // up with by further steps.
            Step(StepSeconds);
        }
    }

    void System::SetRestingSkip(bool skip)
    {
        m_skipResting = skip;
        if (!skip)
            m_rest.WakeAll();
    }

    void System::Wake(Body* body)
    {
        if (body->m_system == this && body->m_listing.nodes != 0)
            m_rest.Wake(body);
    }

    void System::Step(float dt)
    {
        // Read once so that BeforeStep and AfterStep stay paired even if an event listener changes
        // the setting during the step.
        const bool skip = SkipsResting();
        if (skip)
            m_rest.BeforeStep();
        else
            m_rest.WakeAll();
        // Forces come before detection because the friction reads m_contact from the last step,
        // which UpdatePrimitives clears.
        ApplyForces(dt);
        IntegrateBodies(dt);
        UpdatePlayerGrace(dt);
        m_collisions.contactCount = 0;
        m_collisions.contactsLeft = CollisionData::MaxContacts;
        DetectCollisions();
        if (m_collisions.contactCount != 0 && m_resolver.IsValid())
        {
            m_resolver.ResolvePositions(m_collisions.contacts, m_collisions.contactCount);
            m_resolver.ResolveVelocities(m_collisions.contacts, m_collisions.contactCount, dt);
        }
        // Must follow the resolver, so that owners get the corrected positions and velocities.
        // Event listeners ran earlier, inside DetectCollisions, before this copy and before the
        // contacts were resolved.
        WriteBack();
        if (skip)
            m_rest.AfterStep();
    }

    void System::ApplyForces(float dt)
    {
        for (auto& generator : m_generators)
            generator->UpdateForce(dt);
    }

    void System::IntegrateBodies(float dt)
    {
        ForEachSteppedBody([dt](Body* body) { body->Integrate(dt); });
    }

    void System::UpdatePlayerGrace(float dt)
    {
        PlayerContactState* state = m_playerState;
        if (!state)
            return;
        Engine::Object* player = state->body ? state->body->GetOwner() : nullptr;
        state->third = false;
        if (state->inContact)
        {
            // A contact ends the countdown; the timer at 0 also keeps the branch below from
            // running in this step.
            state->graceTimer = 0.0f;
            state->grace = false;
            if (player)
                player->m_airborne = true;
        }
        if (state->graceTimer > 0.0f)
        {
            // A timer of 0.03 with steps of 0.0125 goes to 0.0175, 0.005 and -0.0075, so the grace
            // ends in the third step. A timer at or below 0 is not running and sets nothing.
            state->graceTimer -= dt;
            if (state->graceTimer <= 0.0f)
            {
                state->grace = false;
                if (player)
                    player->m_airborne = true;
            }
        }
    }

    void System::UpdatePrimitives()
    {
        auto update = [](Primitive* p) {
            // Both must happen before the pair tests, which set the flag again and work on the
            // updated shape.
            p->m_body->m_contact = false;
            p->UpdateTransform(p->m_body->m_position, p->m_halfExtents, *p->m_body);
        };
        for (Primitive* p : m_actors)
            update(p);
        for (Primitive* p : m_playerTriggers)
            update(p);
        for (Primitive* p : m_triggers.Items())
            update(p);
        const std::vector<Primitive*>& environment = m_environment.Items(); // no holes from here on
        if (!SkipsResting())
        {
            for (Primitive* p : environment)
                update(p);
            return;
        }
        // A resting body's shapes would come out as they are; the grid looks only at the others.
        m_steppedShapes.clear();
        for (Body* body : m_rest.Awake())
        {
            for (Primitive* p : body->m_primitives)
            {
                // The position is good because Items() has just closed the gaps in the list: the
                // grid and the pair loop use these same positions. Shapes of other roles are not
                // in the list and were updated above.
                const uint32_t i = m_environment.IndexOf(p);
                if (i == ShapeList::Nowhere)
                    continue;
                update(p);
                m_steppedShapes.push_back(i);
            }
        }
    }

    void System::CollideWithEnvironment(const std::vector<Primitive*>& shapes, std::vector<CollisionRecord>& records)
    {
        const std::vector<Primitive*>& environment = m_environment.Items();
        for (size_t i = 0; i < shapes.size(); ++i)
        {
            Primitive* a = shapes[i];
            if (m_pairSearch == PairSearch::Grid)
                m_broadPhase.Query(a->m_geometry, environment, m_candidates);
            else
                BroadPhase::AllMeeting(a->m_geometry, environment, m_candidates);
            for (uint32_t j : m_candidates)
            {
                Primitive* b = environment[j];
                // Shapes registered after the table was built have no entry yet.
                if (!m_pairs.Has(a->m_pairIndex, b->m_pairIndex))
                    continue;
                if (!CollideNarrow(*a, *b, m_pairs, m_collisions))
                    continue;
                // Touched: its contact flag is set and the resolver may move it.
                if (a->m_solid && b->m_solid)
                    Wake(b->m_body);
                // The record takes a copy of the axis, as the reference from Entry holds just
                // until the next pair is stored. It goes to record i, the one that belongs to
                // shape i.
                records[i].current.push_back({OwnerId(b), b->m_role, m_pairs.Entry(a->m_pairIndex, b->m_pairIndex), b->m_pairIndex});
            }
        }
    }

    void System::DetectCollisions()
    {
        for (CollisionRecord& r : m_actorRecords)
            r.Advance();
        for (CollisionRecord& r : m_playerTriggerRecords)
            r.Advance();

        UpdatePrimitives();
        // The grid is refreshed after the shapes' update. m_steppedShapes is filled just on the
        // skipping path of UpdatePrimitives, so it may be used only when SkipsResting holds here
        // as well.
        if (m_pairSearch == PairSearch::Grid)
        {
            if (SkipsResting())
                m_broadPhase.Refresh(m_environment.Items(), m_steppedShapes);
            else
                m_broadPhase.Refresh(m_environment.Items());
        }
        CollideWithEnvironment(m_actors, m_actorRecords);
        CollideWithEnvironment(m_playerTriggers, m_playerTriggerRecords);

        // Triggers by the distance of the two bodies; the shapes' offsets play no part.
        for (size_t i = 0; i < m_actors.size(); ++i)
        {
            const Body* actor = m_actors[i]->m_body;
            for (Primitive* t : m_triggers.Items())
            {
                const float radius = t->m_extentsRead[0];
                // Squares spare the square root, and the limit itself is outside: radius 2 takes
                // in a distance of 1.9 (3.61 < 4) but not 2. A body with two actor shapes gets the
                // trigger in both records, hence two events.
                if (Engine::LengthSquared(Sub(actor->m_position, t->m_body->m_position)) < radius * radius)
                    m_actorRecords[i].current.push_back({OwnerId(t), t->m_role, D3DXVECTOR3(0, 0, 0), t->m_triggerIndex});
            }
        }

        // Listeners run now, inside the step; they must not add or remove bodies.
        for (size_t i = 0; i < m_actorRecords.size(); ++i)
            PostCollisionEvents(m_actorRecords[i]);
        for (size_t i = 0; i < m_playerTriggerRecords.size(); ++i)
            PostPlayerTriggerEvents(m_playerTriggerRecords[i]);
    }

    void System::PostCollisionEvents(const CollisionRecord& record)
    {
        ForChangedContacts(record, [&record](const CollisionEntry& e, bool began) {
            switch (e.otherRole)
            {
            case PlayerBoxRole:
            case ActorRole:
                Engine::Send<Engine::ActorActorCollision>(Payload(record.objectId, e, began));
                break;
            case EnvironmentRole:
                Engine::Send<Engine::ActorEnvironmentCollision>(Payload(record.objectId, e, began));
                break;
            case TriggerRole:
                Engine::Send<Engine::TriggerCollision>(e.otherId, began);
                break;
            default:
                break;
            }
        });
    }

    void System::PostPlayerTriggerEvents(const CollisionRecord& record)
    {
        ForChangedContacts(record, [&record](const CollisionEntry& e, bool began) {
            if (e.otherRole == EnvironmentRole)
                Engine::Send<Engine::PlayerTriggerEnvironment>(Payload(record.objectId, e, began));
        });
    }

    void System::WriteBack()
    {
        ForEachSteppedBody([](Body* body) {
            Engine::Object* owner = body->GetOwner();
            owner->m_position = body->m_position;
            owner->m_velocity = body->m_velocity;
            owner->m_matrix = body->m_world;
        });
    }

    bool System::AddComponent(Engine::IComponent* component)
    {
        Body* body = dynamic_cast<Body*>(component);
        if (!body)
            return false;
        m_bodies->push_back(body);
        body->m_system = this;
        Listing& listing = body->m_listing;
        // A body can be registered more than once. The first node is remembered, as std::list
        // iterators outlive other inserts and erases, and RemoveComponent can then erase it
        // without a search; a body with 3 nodes counts 2 in m_extraNodes.
        if (listing.nodes++ == 0)
        {
            listing.node = std::prev(m_bodies->end());
            m_rest.Join(body);
        }
        else
        {
            ++m_extraNodes;
        }
        const uint32_t ownerId = body->GetOwner()->GetId();

        if (body->m_isPlayer)
        {
            m_friction->m_playerId = ownerId;
            m_playerState = body->m_playerState;
        }

        for (Primitive* p : body->m_primitives)
        {
            if (p->m_solid)
                p->m_pairIndex = m_pairs.NextIndex();
            switch (p->m_role)
            {
            case PlayerBoxRole:
            case ActorRole:
                m_actorRecords.emplace_back(ownerId);
                m_actors.push_back(p);
                break;
            case PlayerTriggerRole:
                // A player trigger box is tested through the pair table, so it needs an index even
                // when it is not solid.
                p->m_pairIndex = m_pairs.NextIndex();
                m_playerTriggers.push_back(p);
                m_playerTriggerRecords.emplace_back(ownerId);
                break;
            case TriggerRole:
                p->m_triggerIndex = m_triggerCounter++;
                m_triggers.Add(p);
                break;
            case EnvironmentRole:
                m_environment.Add(p);
                // The grid refers to environment shapes by their position in this list, so a
                // change to the list makes it stale.
                m_broadPhase.Invalidate();
                break;
            default:
                break;
            }
        }
        return true;
    }

    void System::RemovePrimitives(Body* body, bool listedOnce)
    {
        EraseWithRecords(m_actors, m_actorRecords, body);
        EraseWithRecords(m_playerTriggers, m_playerTriggerRecords, body);
        // Shapes are filed once per registration and every removal takes them all out, so a
        // body listed at most once has each shape at most once in a list: found by its place.
        bool environmentChanged = false;
        if (listedOnce)
        {
            for (Primitive* p : body->m_primitives)
            {
                // The shape's role is not looked up: it is tried in both lists, and the result of
                // the second tells whether the grid is stale.
                m_triggers.Remove(p);
                environmentChanged |= m_environment.Remove(p);
            }
        }
        else
        {
            m_triggers.RemoveAllOf(body);
            environmentChanged = m_environment.RemoveAllOf(body);
        }
        if (environmentChanged)
            m_broadPhase.Invalidate();
    }

    void System::RemoveComponent(Engine::IComponent* component)
    {
        Body* body = dynamic_cast<Body*>(component);
        if (!body || body->m_system != this || body->m_listing.nodes == 0)
            return;
        Listing& listing = body->m_listing;
        // Taken before the count drops, since RemovePrimitives must know whether the lists could
        // hold the shapes twice.
        const bool listedOnce = listing.nodes == 1;
        if (listedOnce)
        {
            m_bodies->erase(listing.node);
            listing.nodes = 0;
            m_rest.Leave(body);
        }
        else
        {
            // The first of its nodes goes; the node kept is found again.
            m_bodies->erase(std::find(m_bodies->begin(), m_bodies->end(), body));
            --listing.nodes;
            --m_extraNodes;
            // While several nodes are left, listing.node may be one already erased; it is not used
            // until a single node remains, and is set again here.
            if (listing.nodes == 1)
                listing.node = std::find(m_bodies->begin(), m_bodies->end(), body);
        }
        RemovePrimitives(body, listedOnce);
    }

    // Takes out every node at once, where RemoveComponent takes one per call, and also clears the
    // shapes of a body that has no node.
    void System::ForgetBody(Body* body)
    {
        Listing& listing = body->m_listing;
        const bool listedOnce = listing.nodes <= 1;
        if (listing.nodes == 1)
        {
            m_bodies->erase(listing.node);
        }
        else if (listing.nodes > 1)
        {
            m_bodies->remove(body);
            m_extraNodes -= listing.nodes - 1;
        }
        if (listing.nodes != 0)
            m_rest.Leave(body);
        listing.nodes = 0;
        RemovePrimitives(body, listedOnce);
    }

    void System::ForgetPlayerState(const PlayerContactState* state)
    {
        // Compared first so that an old state going away does not clear the one a newer player
        // registered.
        if (m_playerState == state)
            m_playerState = nullptr;
    }

    bool System::OnLevelState(Engine::BaseEvent* event)
    {
        const auto* level = dynamic_cast<const Engine::LevelState*>(event);
        if (!level)
            return true;
        switch (level->m_state)
        {
        case 2:
            m_pairs.Build();
            break;
        case 0:
            if (m_pairs.Built())
                m_pairs.Free();
            // Free sets the index count back to 0, so the shapes holding old indices have to go as
            // well. The bodies themselves stay in m_bodies.
            m_actorRecords.clear();
            m_playerTriggerRecords.clear();
            m_actors.clear();
            m_playerTriggers.clear();
            m_triggers.Clear();
            m_environment.Clear();
            m_broadPhase.Invalidate();
            break;
        case 3:
            m_pairs.ResetEntries();
            // Moves the contacts to previous, and the next step's Advance then drops them: a pair
            // still touching is reported as began again, and one that parted gets no ended event.
            for (CollisionRecord& r : m_actorRecords)
                r.Advance();
            for (CollisionRecord& r : m_playerTriggerRecords)
                r.Advance();
            break;
        default:
            break;
        }
        return true;
    }
}
