/*
 * Owns the particle systems, in one list per type, and carries them from spawn to deletion.
 * Systems arrive through AddSystem, either from a registered component's children via SpawnChild
 * or from other callers. Update steps the fireworks, moves component systems to their owners, then
 * sets visibility and fade and deletes what has ended. Kill is a request: the system stays listed
 * until its live particles are gone. Level restarts and unloads delete the component-owned systems
 * and clear the children's handles.
 */
#include "Particles/ParticleManager.h"

#include "Particles/Firework.h"
#include "Particles/ParticleDevice.h"
#include "Particles/ParticleDrawBuffer.h"
#include "Particles/ParticlePreset.h"
#include "Particles/ParticleShared.h"
#include "Particles/PointParticleSystem.h"
#include "Particles/QuadParticleSystem.h"
#include "Particles/SpriteParticleSystem.h"

#include "Graphics/CameraMan.h"

#include "Engine/Communications.h"
#include "Engine/ComponentCreator.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/Object.h"
#include "Engine/Utilities.h"

#include "Platform/Assert.h"
#include "Platform/Random.h"

#include <algorithm>

namespace Particles
{
    namespace
    {
        const Engine::HashString ManagerEventType("ParticleManager_Event");

        constexpr float VisibleCosine = 0.8f;
        constexpr float NearDivisor = 50.0f;
        constexpr float FarDivisor = 9.0f;
    }

    ParticleManager::~ParticleManager()
    {
        // Shutdown deletes the systems; a manager that never ran it leaks none either.
        DeleteAllSystems();
    }

    void ParticleManager::Initialize()
    {
        auto container = std::make_unique<Container>(Engine::HashString("ParticleComponentContainer"), this, &m_components);
        auto* creator = new Engine::ComponentCreator<IParticleComponent>(this, Engine::HashString("BasicParticleEmitter"));
        if (Engine::Factory* factory = Engine::g_factory)
            factory->AddComponentCreator(creator, container.release());
        else
        {
            // No factory to own them: the manager keeps its list and nobody can build components.
            delete creator;
            m_ownContainer = std::move(container);
        }

        for (const Engine::HashString* type : {&Engine::LevelState::Type, &Engine::PauseEvent::Type, &Engine::NotPauseEvent::Type,
                                               &ManagerEventType})
            Engine::Listen(this, &ParticleManager::OnEvent, *type);

        // The device has to be stored first: the declaration and the draw buffer are both created
        // on Shared().device.
        Shared().device = FetchDevice();
        m_declaration = CreateSpriteDeclaration();
        m_ready = CreateDrawBuffer();
        LoadPresets();
        ResetFireworks();
        m_running = true;
    }

    void ParticleManager::Update(float dt)
    {
        if (!m_paused)
            StepFireworks();
        Shared().frameTime = dt;

        // Without the draw buffer nothing is simulated or drawn, but systems still follow their
        // owners and end: otherwise every killed rocket and burst would stay for ever.
        FollowOwners();

        CameraMan* cameraMan = GetCameraMan();
        Shared().camera = cameraMan ? cameraMan->GetActiveCamera() : nullptr;
        Shared().device = FetchDevice();
        UpdateVisibilityAndLife();

        // OnEvent raises these flags; they last until the end of the next update so that component
        // removals and respawns in between can tell a restart or unload from ordinary play.
        m_restarting = false;
        m_unloading = false;
    }

    void ParticleManager::StepFireworks()
    {
        for (FireworkBank& bank : FireworkBanks())
            for (Firework& slot : bank)
            {
                // A countdown of -1 means no start has been drawn for this slot yet. Rand's value
                // is scaled down: 16384 gives 100 and 32767 gives 200.
                if (!slot.launched && slot.startCountdown == -1)
                {
                    const double r = Platform::Rand() / 32767.0;
                    slot.startCountdown = static_cast<int>(r * 200);
                }
                Firework::Step(slot);
            }
    }

    // Respawns children whose component asked for it and moves the rest with their owners. It runs
    // before UpdateVisibilityAndLife, so a system spawned here gets its visibility and fade, and
    // one ended here is deleted, in the same update.
    void ParticleManager::FollowOwners()
    {
        if (!m_components)
            return;
        for (IParticleComponent* component : *m_components)
        {
            const D3DXVECTOR3 owner = component->GetOwner() ? component->GetOwner()->m_position : D3DXVECTOR3(0, 0, 0);
            if (component->m_respawn)
            {
                for (EmitterChild& child : component->m_children)
                {
                    // A system that could still be running is ended at once. After a restart the
                    // old systems are already gone (their handles were cleared with them).
                    if (child.pSystem && ((child.modeBits & Looping) || child.followCount != 0))
                    {
                        // Kill alone would let visible particles finish; zeroing m_liveCount as
                        // well makes the coming pass delete the system at once.
                        child.pSystem->m_flags |= Kill;
                        child.pSystem->m_liveCount = 0;
                    }
                    if (m_restarting)
                        child.followCount = 0;
                    child.pSystem = nullptr;
                    SpawnChild(component, child);
                }
                component->m_respawn = false;
                continue;
            }
            for (EmitterChild& child : component->m_children)
            {
                if (!child.pSystem)
                    continue;
                // Ended systems are deleted without clearing the child's handle, so for a child
                // that doesn't loop the handle may be used only while followCount is above 0.
                if (child.modeBits & Looping)
                    child.pSystem->m_position = owner + child.offset;
                else if (child.followCount != 0)
                {
                    child.pSystem->m_position = owner + child.offset;
                    --child.followCount;
                }
            }
        }
    }

    void ParticleManager::UpdateVisibilityAndLife()
    {
        const Camera* camera = Shared().camera;
        float nearSq = 0.0f, farSq = 0.0f;
        if (camera)
        {
            // With a far distance of 450 the limits are 9 and 50 units, squared to 81 and 2500 so
            // that comparing distances needs no square root.
            const float far = camera->FarDistance();
            const float nearLimit = far / NearDivisor;
            const float farLimit = far / FarDivisor;
            nearSq = nearLimit * nearLimit;
            farSq = farLimit * farLimit;
        }

        for (std::vector<ParticleSystem*>& list : m_systems)
        {
            // Survivors slide down over deleted entries in order: if the second of three goes, the
            // third moves to index 1 and the list shrinks to 2.
            size_t kept = 0;
            for (size_t i = 0; i < list.size(); ++i)
            {
                ParticleSystem* s = list[i];
                bool visible = false;
                if (camera)
                {
                    const D3DXVECTOR3 d = s->m_position - camera->m_eye;
                    const float h2 = d.x * d.x + d.z * d.z;
                    D3DXVECTOR3 n;
                    Engine::Normalize(d, n);
                    const float c = n.x * camera->m_forward.x + n.y * camera->m_forward.y + n.z * camera->m_forward.z;
                    // Inside the near limit, measured without height, the direction doesn't
                    // matter, so a system just behind the camera stays visible at full strength.
                    if (h2 <= nearSq)
                    {
                        visible = true;
                        s->m_fade = 1.0f;
                    }
                    else if (c >= VisibleCosine && h2 <= farSq)
                    {
                        visible = true;
                        // Fades with the square of the distance: with farSq 2500, 30 units away
                        // gives 1 - 900 / 2500 = 0.64, and the limit itself gives 0.
                        s->m_fade = 1.0f - h2 / farSq;
                    }
                }
                if (visible)
                    s->m_flags |= Visible;
                else
                {
                    s->m_flags &= ~Visible;
                    // A killed system out of view needn't wait for its remaining particles;
                    // without a camera this applies to every killed system.
                    if (s->m_flags & Kill)
                        s->m_liveCount = 0;
                }

                // A duration of 2 survives two unpaused updates and is killed on the third. As
                // this comes after the visibility check, an unseen system that expires here with
                // particles left is emptied on the next update.
                if (s->m_flags & Timed)
                {
                    if (s->m_duration == 0)
                        s->m_flags |= Kill;
                    else if (!m_paused)
                        --s->m_duration;
                }

                if (s->m_flags & Kill)
                {
                    s->m_flags |= Dying;
                    if (s->m_liveCount == 0)
                    {
                        delete s;
                        continue;
                    }
                }
                list[kept++] = s;
            }
            list.resize(kept);
        }
    }

    // Builds the system for one child and records in the child what following and removal need
    // later. The handle must be null on entry.
    void ParticleManager::SpawnChild(IParticleComponent* component, EmitterChild& child)
    {
        const Engine::Object* owner = component ? component->GetOwner() : nullptr;
        const D3DXVECTOR3 position = (owner ? owner->m_position : D3DXVECTOR3(0, 0, 0)) + child.offset;
        CF_ASSERT_AT(child.pSystem == NULL && "COMPONENT SYSTEM NOT NULL!!!!!!!!", "ParticleManager", 744);

        const uint32_t flags = child.flags | ComponentOwned;
        const char* preset = child.presetName.c_str();
        // Only an exact zero vector counts as no direction; (0, 0.001, 0) already picks the
        // directed constructor.
        const bool directed = !(child.direction.x == 0.0f && child.direction.y == 0.0f && child.direction.z == 0.0f);
        ParticleSystem* system = nullptr;
        switch (child.type)
        {
        case PointType:
            system = directed ? new PointParticleSystem(position, child.direction, flags, 0, preset)
                              : new PointParticleSystem(position, flags, preset);
            break;
        case QuadType:
            system = directed ? new QuadParticleSystem(position, child.direction, flags, 0, preset)
                              : new QuadParticleSystem(position, flags, preset);
            break;
        case SpriteType:
            system = directed ? new SpriteParticleSystem(position, child.direction, flags, preset)
                              : new SpriteParticleSystem(position, flags, preset);
            break;
        default:
            child.pSystem = nullptr; // no such kind: the child stays without a system
            return;
        }
        child.pSystem = system;
        // The constructor decides mode and duration, as child.flags carries neither. The copies
        // let the manager judge a child without touching a system that may be gone.
        child.modeBits = system->m_flags & (Timed | Looping);
        child.followCount = system->m_duration;
        AddSystem(system);
    }

    // Takes ownership even when it refuses: a system whose type is outside the table is deleted,
    // as the type could not index m_systems.
    void ParticleManager::AddSystem(ParticleSystem* system)
    {
        if (!system)
            return;
        const int type = system->GetType();
        if (type < 0 || type >= SystemTypeCount)
        {
            delete system;
            return;
        }
        // A new id per system lets FindSystem answer null after a deletion, where a kept pointer
        // would tell nothing.
        system->m_id = ++m_lastId;
        m_systems[type].push_back(system);
    }

    ParticleSystem* ParticleManager::FindSystem(SystemId id) const
    {
        if (id == kNoSystem)
            return nullptr;
        for (const std::vector<ParticleSystem*>& list : m_systems)
            for (ParticleSystem* system : list)
                if (system->m_id == id)
                    return system;
        return nullptr;
    }

    size_t ParticleManager::GetSystemCount() const
    {
        size_t count = 0;
        for (const std::vector<ParticleSystem*>& list : m_systems)
            count += list.size();
        return count;
    }

    bool ParticleManager::AddComponent(Engine::IComponent* component)
    {
        auto* particles = dynamic_cast<IParticleComponent*>(component);
        if (!particles)
            return true;
        if (m_components)
            m_components->push_back(particles);
        for (EmitterChild& child : particles->m_children)
        {
            // Added once only: a component offset of (0, 2, 0) turns a child's (1, 0, 0) into (1,
            // 2, 0), and registering again must not make it (1, 4, 0).
            if (!particles->m_offsetApplied)
                child.offset += particles->m_offset;
            SpawnChild(particles, child);
        }
        particles->m_offsetApplied = true;
        return true;
    }

    void ParticleManager::RemoveComponent(Engine::IComponent* component)
    {
        if (!m_components)
            return;
        const auto found = std::find(m_components->begin(), m_components->end(), component);
        if (found == m_components->end())
            return;
        IParticleComponent* particles = *found;
        if (!m_running || m_unloading)
            particles->m_children.clear();
        else
            for (EmitterChild& child : particles->m_children)
            {
                // During a restart OnEvent has already deleted these systems. Otherwise only Kill
                // is set, unlike in a respawn, so particles in view can finish.
                if (!m_restarting && child.pSystem && ((child.modeBits & Looping) || child.followCount != 0))
                    child.pSystem->m_flags |= Kill;
                // The manager finishes the system; the component no longer steers it.
                child.pSystem = nullptr;
            }
        m_components->erase(found);
    }

    void ParticleManager::ForgetChildSystems()
    {
        if (!m_components)
            return;
        for (IParticleComponent* component : *m_components)
            for (EmitterChild& child : component->m_children)
                child.pSystem = nullptr;
    }

    bool ParticleManager::OnEvent(Engine::BaseEvent* event)
    {
        if (!event)
            return true;
        const Engine::HashString& type = event->GetType();
        if (type == Engine::PauseEvent::Type)
            m_paused = true;
        else if (type == Engine::NotPauseEvent::Type)
            m_paused = false;
        else if (type == Engine::LevelState::Type)
        {
            const auto* state = dynamic_cast<const Engine::LevelState*>(event);
            // State 3 raises the restart flag and state 0 the unload flag; the lists are cleared
            // alike for both.
            if (state && (state->m_state == 3 || state->m_state == 0))
            {
                (state->m_state == 3 ? m_restarting : m_unloading) = true;
                for (std::vector<ParticleSystem*>& list : m_systems)
                {
                    size_t kept = 0;
                    for (ParticleSystem* s : list)
                    {
                        if (s->m_flags & ComponentOwned)
                        {
                            delete s;
                            continue;
                        }
                        // Systems not owned by a component stay in the list, so handles and ids
                        // held elsewhere still find them.
                        s->KillParticles();
                        list[kept++] = s;
                    }
                    list.resize(kept);
                }
                // Every component-owned system is gone: no child may keep its handle.
                ForgetChildSystems();
            }
        }
        Shared().paused = m_paused;
        return true;
    }

    void ParticleManager::DeleteAllSystems()
    {
        for (std::vector<ParticleSystem*>& list : m_systems)
        {
            for (ParticleSystem* s : list)
                delete s;
            list.clear();
        }
    }

    // The systems go before the draw buffer they share, and the child handles are cleared right
    // after them. With m_running false, a component removed later just drops its children.
    void ParticleManager::Shutdown()
    {
        ReleaseSpriteDeclaration(m_declaration);
        m_declaration = nullptr;
        DeleteAllSystems();
        ForgetChildSystems();
        ResetFireworks(); // their rockets went with the systems
        ReleaseDrawBuffer();
        SpriteParticleSystem::ReleaseTexture();
        m_ready = false;
        m_running = false;
    }
}

namespace Engine
{
    // Goes through CheckedGlobal, so callers for which a missing manager is normal, such as
    // IsAlive in the quad service, test g_particleManager first.
    Particles::ParticleManager* GetParticleManager()
    {
        return CheckedGlobal<Particles::ParticleManager>(g_particleManager, AccessorMessage::Particles, AccessorLine::Particles);
    }
}
