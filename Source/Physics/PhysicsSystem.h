#pragma once
// The physics system: steps the level's bodies at a fixed 1/60 s and reports their contacts.
//
// Every body registers here when its object is built (AddComponent) and its shapes are filed by
// role: actors (the player's box and enemies), the player's trigger box, triggers and the level's
// environment shapes. Update adds the frame time to an accumulator and, once it holds more than
// 1/60 s, takes the frame's time off again and runs one step, so at most one step runs per frame
// (the window presents with vertical sync). A step:
//   ApplyForces -> IntegrateBodies -> UpdatePlayerGrace -> DetectCollisions (sends the events)
//   -> ResolvePositions -> ResolveVelocities -> WriteBack (position, velocity, matrix to the objects).
// Actors are tested against environment shapes by separating axes (the broad phase picks the
// pairs whose bounds meet, in environment-list order) and against triggers by the distance of the
// two bodies; contacts that begin or end in a step are delivered at once as
// "ActorEnvironmentCollision", "TriggerCollision" and "PlayerTriggerEnvironment" events.
//
// Kinematic level bodies that are not moving rest: the step passes over them until something
// changes them (RestingBodies says what wakes one). Stepping every body instead gives the same
// bits; tests compare the two (SetRestingSkip).
//
// Level states: 2 (loaded) sizes the pair table to the shapes registered so far; 3 (restarted)
// forgets every contact and separating axis without sending ended events; 0 (unloaded) drops the
// table, the records and the role lists.
//
// Ownership: the system owns its force generators; bodies own their shapes and the system only
// lists them. The body list is the "PhysicsContainer" container's sequence, owned by the factory.

#include "Physics/BroadPhase.h"
#include "Physics/CollisionRecord.h"
#include "Physics/Contact.h"
#include "Physics/ContactResolver.h"
#include "Physics/PairTable.h"
#include "Physics/RestingBodies.h"
#include "Physics/ShapeList.h"

#include "Engine/System.h"

#include <list>
#include <memory>
#include <vector>

namespace Engine
{
    class BaseEvent;
    class IComponentContainer;
}

namespace Physics
{
    class Body;
    class ForceGenerator;
    class PlayerFriction;
    class Primitive;
    struct PlayerContactState;

    // How a step finds the actor and level shapes whose bounds meet: through the broad phase's
    // grid, or by trying every pair (the plain loop the grid must agree with, kept for tests).
    enum class PairSearch
    {
        Grid,
        AllPairs,
    };

    class System : public Engine::ISystem
    {
    public:
        // One step, as a float and compared as a float.
        static constexpr float StepSeconds = 1.0f / 60.0f;

        System();
        ~System() override;
        System(const System&) = delete;
        System& operator=(const System&) = delete;

        void Initialize() override;
        void Update(float dt) override;
        void Shutdown() override {}
        bool AddComponent(Engine::IComponent* component) override;
        void RemoveComponent(Engine::IComponent* component) override;
        void* GetContainer() override { return &m_bodies; }

        void Step(float dt);
        bool OnLevelState(Engine::BaseEvent* event);
        bool OnPause(Engine::BaseEvent*) { return false; }

        // A body being destroyed: every node of it and its shapes leave the system.
        void ForgetBody(Body* body);
        // The body is stepped again from now on (it may have been resting).
        void Wake(Body* body);
        // Clears the player contact state pointer, only when it is this one.
        void ForgetPlayerState(const PlayerContactState* state);

        std::list<Body*>& Bodies() { return *m_bodies; }
        float GravityY() const { return m_gravityY; }
        float Accumulator() const { return m_accumulator; }
        PairTable& Pairs() { return m_pairs; }
        const PairTable& Pairs() const { return m_pairs; }
        CollisionData& Collisions() { return m_collisions; }
        ContactResolver& Resolver() { return m_resolver; }
        PlayerFriction* Friction() const { return m_friction; }
        PlayerContactState* PlayerState() const { return m_playerState; }
        const std::vector<CollisionRecord>& ActorRecords() const { return m_actorRecords; }
        const std::vector<CollisionRecord>& PlayerTriggerRecords() const { return m_playerTriggerRecords; }
        const std::vector<Primitive*>& Actors() const { return m_actors; }
        const std::vector<Primitive*>& PlayerTriggers() const { return m_playerTriggers; }
        const std::vector<Primitive*>& Triggers() const { return m_triggers.Items(); }
        const std::vector<Primitive*>& Environment() const { return m_environment.Items(); }
        void SetPairSearch(PairSearch search) { m_pairSearch = search; }
        // Off: every listed body is stepped every step, resting or not (the reference for tests).
        void SetRestingSkip(bool skip);
        // Whether this step passes over resting bodies. A body listed twice is stepped twice a
        // step: while there is one, every body is stepped, as listed.
        bool SkipsResting() const { return m_skipResting && m_extraNodes == 0; }
        size_t RestingCount() const { return m_rest.RestingCount(); }

        // Calls f(body) for every body this step works on, in no set order: the awake ones, or
        // every node of the body list while resting bodies are not passed over.
        template <class F>
        void ForEachSteppedBody(F&& f)
        {
            if (SkipsResting())
                for (Body* body : m_rest.Awake())
                    f(body);
            else
                for (Body* body : *m_bodies)
                    f(body);
        }

    private:
        void ApplyForces(float dt);
        void IntegrateBodies(float dt);
        void UpdatePlayerGrace(float dt);
        void DetectCollisions();
        void UpdatePrimitives();
        void CollideWithEnvironment(const std::vector<Primitive*>& shapes, std::vector<CollisionRecord>& records);
        void PostCollisionEvents(const CollisionRecord& record);
        void PostPlayerTriggerEvents(const CollisionRecord& record);
        void WriteBack();
        void RemovePrimitives(Body* body, bool listedOnce);

        std::list<Body*>* m_bodies = nullptr;
        PairTable m_pairs;
        BroadPhase m_broadPhase;
        PairSearch m_pairSearch = PairSearch::Grid;
        std::vector<uint32_t> m_candidates; // one query's environment indices, kept to save allocations
        std::vector<uint32_t> m_steppedShapes; // this step's level shapes of awake bodies, by index
        RestingBodies m_rest;
        bool m_skipResting = true;
        uint32_t m_extraNodes = 0; // body-list nodes beyond the first of each body
        PlayerFriction* m_friction = nullptr;
        PlayerContactState* m_playerState = nullptr;
        float m_gravityY = -150.0f;
        uint32_t m_triggerCounter = 0;
        float m_accumulator = 0.0f;
        std::vector<std::unique_ptr<ForceGenerator>> m_generators;
        std::vector<CollisionRecord> m_actorRecords;
        std::vector<CollisionRecord> m_playerTriggerRecords;
        std::vector<Primitive*> m_actors;
        std::vector<Primitive*> m_playerTriggers;
        ShapeList m_triggers;
        ShapeList m_environment;
        ContactResolver m_resolver;
        CollisionData m_collisions;
        // Without a factory to hand it to, the container stays here so the body list stays valid.
        std::unique_ptr<Engine::IComponentContainer> m_ownContainer;
    };

    // The physics system behind the global pointer, or null; read directly, without an assertion.
    System* GetPhysics();
}
