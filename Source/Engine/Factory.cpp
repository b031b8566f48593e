/*
 * Builds level objects from archive entries, files them under the hash of their name and carries
 * them through removal, restart, respawn and level change. Requests made during a frame only set a
 * flag or wait in a queue, and Update acts on them at one fixed point. Creators tie an object's
 * components to their systems: each live component is registered through its creator and is
 * unregistered the same way before it is deleted. A removed object stays filed, shut down and
 * inactive, so that a restart can bring it back; ClearAll is what frees objects.
 */
#include "Engine/Factory.h"

#include "Engine/Communications.h"
#include "Engine/EngineEvents.h"
#include "Engine/FileRW.h"
#include "Engine/Globals.h"
#include "Engine/LevelManager.h"
#include "Engine/Object.h"

#include "Platform/Assert.h"
#include "Platform/File.h"
#include "Platform/System.h"

#include <algorithm>
#include <exception>

namespace Engine
{
    namespace
    {
        constexpr int kListedTwiceLine = 120;
        constexpr float kHalfPi = 1.5707964f;
        // Added to the recorded height: a checkpoint reached at y = 12 puts the player back at y =
        // 42.
        constexpr float kCheckpointLift = 30.0f;

        // Scale is not part of the snapshot, and ResetObject leaves it alone. Matrix, force and
        // spin need no saving because a reset sets them to identity and zero.
        SavedTransform SaveTransform(const Object& object)
        {
            return SavedTransform{object.m_position, object.m_right, object.m_up, object.m_velocity};
        }
    }

    Factory* GetFactory()
    {
        return CheckedGlobal<Factory>(g_factory, AccessorMessage::Factory, AccessorLine::Factory);
    }

    // Takes ownership of both pointers whatever the result: on false they are already deleted, so
    // the caller must not touch them again.
    bool AddToFactory(IComponentCreator* creator, IComponentContainer* container)
    {
        if (Factory* factory = GetFactory())
        {
            factory->AddComponentCreator(creator, container);
            return true;
        }
        delete creator;
        delete container;
        return false;
    }

    Factory::Factory(CEngine* engine) : m_engine(engine)
    {
        // The listener keeps a bare pointer to this factory, so the event manager has to be
        // destroyed first, as the engine's destructor does.
        Listen(this, &Factory::OnClean, FactoryCleanEvent::Type);
    }

    Factory::~Factory()
    {
        // Must come before the creators are deleted, since ClearAll unregisters components through
        // them.
        ClearAll();
        for (auto& [hash, creator] : m_creators)
            delete creator;
        m_creators.clear();
        for (auto& [hash, container] : m_containers)
            delete container;
        m_containers.clear();
        for (IComponentCreator* creator : m_refusedCreators)
            delete creator;
        m_refusedCreators.clear();
        for (IComponentContainer* container : m_refusedContainers)
            delete container;
        m_refusedContainers.clear();
    }

    // The first creator or container under a name hash wins. A different one with the same hash is
    // never looked up and is kept just so that the destructor can delete it. Passing the same
    // container again is normal, as several creators can share one; it is then neither refused nor
    // filed twice. Either argument may be null.
    void Factory::AddComponentCreator(IComponentCreator* creator, IComponentContainer* container)
    {
        if (creator)
        {
            if (m_creators.emplace(creator->GetNameHash(), creator).second)
                creator->SetContainer(container);
            else if (GetCreator(creator->GetNameHash()) != creator)
                m_refusedCreators.push_back(creator);
        }
        if (container && !m_containers.emplace(container->GetNameHash(), container).second &&
            GetContainer(container->GetNameHash()) != container)
            m_refusedContainers.insert(container);
    }

    IComponentCreator* Factory::GetCreator(uint32_t nameHash) const
    {
        auto found = m_creators.find(nameHash);
        return found == m_creators.end() ? nullptr : found->second;
    }

    IComponentContainer* Factory::GetContainer(uint32_t nameHash) const
    {
        auto found = m_containers.find(nameHash);
        return found == m_containers.end() ? nullptr : found->second;
    }

    void Factory::OpenArchive()
    {
        if (!m_archive.Open(m_archivePath))
            CF_ASSERT_AT(0 && "failed To open zipFile", "Factory", 60);
    }

    void Factory::CloseArchive() { m_archive.Close(); }

    // Also finds removed objects, which stay in the map until ClearAll; check m_inactive where
    // that matters.
    Object* Factory::GetObject(uint32_t id) const
    {
        auto found = m_objects.find(id);
        return found == m_objects.end() ? nullptr : found->second;
    }

    // An entry holds five vectors, then for each component its creator's name followed by the data
    // that component reads itself. An object is filed only when the whole entry was read; on
    // failure it is dropped with a debug message.
    void Factory::LoadObject(const std::string& name)
    {
        const uint32_t id = Hash(name.c_str());
        // A second object under one id would leave the first one's components registered for ever.
        if (m_objects.count(id))
        {
            const std::string text = "0 && \"Object listed twice in the level: " + name + "\"";
            Platform::ReportAssertion(text.c_str(), "Factory", kListedTwiceLine);
            return;
        }

        const ZipFile file = m_archive.ReadFile(name);
        if (!file.m_data)
        {
            Platform::OutputDebugString(Platform::ResolvePath(m_archivePath) + ": no entry \"" + name + "\"; nothing built");
            return;
        }
        // Made before the size check so that the buffer of an empty entry is freed too.
        ZReader reader(file.m_data, file.m_size); // frees the buffer
        if (file.m_size == 0)
            return;

        auto* object = new Object(name);
        // Non-null only between Create and the outcome of AddComponent, so the failure path
        // deletes exactly the component that the object does not own yet.
        IComponent* reading = nullptr; // built but not yet filed in the object
        std::string problem;
        try
        {
            // The order is that of the archive: right, up, position, velocity, scale, fifteen
            // values in all.
            for (D3DXVECTOR3* v : {&object->m_right, &object->m_up, &object->m_position, &object->m_velocity, &object->m_scale})
            {
                reader.Read(v->x);
                reader.Read(v->y);
                reader.Read(v->z);
            }
            while (reader.Good())
            {
                std::string creatorName;
                reader.ReadString(creatorName);
                const uint32_t hash = Hash(creatorName.c_str());
                IComponentCreator* creator = GetCreator(hash);
                // Only the component knows how long its data is, so an unknown one cannot be
                // skipped to reach the next name; the whole object is given up.
                if (!creator)
                {
                    problem = "unknown creator \"" + creatorName + "\"";
                    break;
                }
                reading = creator->Create(object);
                if (!reading)
                {
                    problem = "the creator \"" + creatorName + "\" built nothing";
                    break;
                }
                // Comes before AddComponent so that even a component about to be refused consumes
                // its data and leaves the reader at the next name.
                reading->Deserialize(reader);
                if (object->AddComponent(reading))
                    reading->SetCreator(hash);
                else
                    delete reading; // a second one of its family
                reading = nullptr;
            }
        }
        catch (const Exception& e)
        {
            problem = e.GetMessage() + " (" + e.GetFile() + ", line " + std::to_string(e.GetLine()) + ")";
        }
        catch (const std::exception& e)
        {
            problem = e.what();
        }

        if (!problem.empty())
        {
            Platform::OutputDebugString(Platform::ResolvePath(m_archivePath) + ": object \"" + name + "\" dropped at byte " +
                                        std::to_string(reader.GetOffset()) + ": " + problem);
            // Nothing was initialized or registered yet, so plain deletion is enough here.
            delete reading;
            DropObject(object);
            return;
        }
        // The object is filed after this call, so a component that looks up its own object by id
        // while initializing gets null.
        InitObject(object);
        m_objects[id] = object;
    }

    // Deletes without shutting down: components that were registered must have gone through
    // ShutDownComponents before.
    void Factory::DropObject(Object* object)
    {
        for (auto& [family, component] : object->m_components)
            delete component;
        object->m_components.clear();
        delete object;
    }

    void Factory::RegisterComponent(IComponent* component)
    {
        IComponentCreator* creator = GetCreator(component->GetCreator());
        if (!creator)
        {
            CF_ASSERT_AT(0 && "Builder Not Found", "Factory", 377);
            return;
        }
        creator->Register(component);
    }

    void Factory::UnregisterComponent(IComponent* component)
    {
        if (IComponentCreator* creator = GetCreator(component->GetCreator()))
            creator->Unregister(component);
    }

    // Leaves the components in the object, so that ResetObject can initialize and register them
    // again. ClearAll calls this for removed objects too, which means a second Shutdown for their
    // components.
    void Factory::ShutDownComponents(Object* object)
    {
        for (auto& [family, component] : object->m_components)
        {
            component->Shutdown();
            UnregisterComponent(component);
        }
    }

    void Factory::InitObject(Object* object)
    {
        // Saved before the components initialize, so a restart returns to the transform read from
        // the archive even if one of them moves the object.
        m_startTransforms[object->GetId()] = SaveTransform(*object);
        for (auto& [family, component] : object->m_components)
        {
            component->Initialize();
            RegisterComponent(component);
        }
        object->m_inactive = false;
    }

    void Factory::SetCheckpoint(uint32_t id, float yaw, double time)
    {
        const Object* object = GetObject(id);
        // An unknown id leaves the previous checkpoint in force.
        if (!object)
            return;
        m_checkpoint.m_id = id;
        m_checkpoint.m_right = object->m_right;
        m_checkpoint.m_position = object->m_position;
        m_checkpoint.m_position.y += kCheckpointLift;
        // The player respawned stands in its checkpoint's trigger, and the checkpoint, reset with
        // everything else, records itself again with its timer counted from the respawn: the
        // player's clock keeps that record from handing the next death the time back.
        if (m_hooks.playerClock)
            if (const float* elapsed = m_hooks.playerClock().m_elapsed)
                time = std::max(time, static_cast<double>(*elapsed));
        // With the argument 3.0 and the player's clock at 41.5, 41.5 is stored; without a clock
        // the argument stands.
        m_checkpoint.m_time = time;
        m_checkpoint.m_yaw = yaw;
    }

    // Only notes the request, so no object is reset or freed while the sender is still running. A
    // later request replaces an earlier one: mode 2 followed by mode 0 before the next Update
    // restarts the current level and loads nothing.
    bool Factory::OnClean(BaseEvent* event)
    {
        auto* clean = dynamic_cast<FactoryCleanEvent*>(event);
        if (!clean)
            return true;
        switch (clean->m_mode)
        {
        case 0: m_loadPending = false; m_restartPending = true; m_respawnPending = false; break;
        case 1: m_loadPending = false; m_restartPending = false; m_respawnPending = true; break;
        case 2: m_loadPending = true; m_restartPending = false; m_respawnPending = false; break;
        // Both flags stand: Update loads first and then restarts the newly loaded objects in the
        // same call.
        case 3: m_loadPending = true; m_restartPending = true; m_respawnPending = false; break;
        default: break;
        }
        m_nextLevel = clean->m_levelName;
        return true;
    }

    void Factory::Update()
    {
        // Goes first, so an object removed in the frame of a restart is shut down and then
        // revived; the other way round it would vanish from the restarted level.
        ProcessRemovals();
        if (m_loadPending)
            LoadPendingLevel();
        if (m_restartPending)
        {
            Send<LevelState>(3);
            for (auto& [id, object] : m_objects)
                ResetObject(object);
            m_restartPending = false;
        }
        if (m_respawnPending)
        {
            // Cleared before the work, so a respawn requested while this one runs is kept for the
            // next Update.
            m_respawnPending = false;
            Object* player = GetObject(m_checkpoint.m_id);
            if (!player)
            {
                if (m_hooks.showLoseScreen)
                    m_hooks.showLoseScreen();
                return;
            }
            Respawn(player);
            ResetAllBut(player);
        }
    }

    void Factory::ProcessRemovals()
    {
        while (!m_removalQueue.empty())
        {
            const uint32_t id = m_removalQueue.front();
            // The id leaves the queue before the shutdown runs, and the loop looks at the queue
            // afresh each time, so removals queued by a Shutdown are handled in this same pass.
            m_removalQueue.erase(m_removalQueue.begin());
            Object* object = GetObject(id);
            // An object already removed has nothing registered; shutting it down again helps no one.
            if (!object || object->m_inactive)
                continue;
            object->m_inactive = true;
            ShutDownComponents(object);
        }
    }

    void Factory::LoadPendingLevel()
    {
        m_loadPending = false;
        if (g_gameLogic)
            g_gameLogic->Initialize();
        // The old objects are gone before listeners hear state 0. With an empty level name the
        // clearing still happens, but no level is loaded.
        ClearAll();
        Send<LevelState>(0);
        LevelInfo* info = GetLevelInfo();
        info->m_loadPending = true;
        if (!m_nextLevel.empty())
            LoadLevel(m_nextLevel, info);
    }

    void Factory::ResetObject(Object* object)
    {
        auto saved = m_startTransforms.find(object->GetId());
        if (saved == m_startTransforms.end())
        {
            CF_ASSERT_AT(0 && "The poltergeist lives in the engine", "Factory", 200);
            return;
        }
        object->m_matrix = IdentityMatrix();
        object->m_airborne = false;
        object->m_force = D3DXVECTOR3();
        object->m_spin = D3DXVECTOR3();
        object->m_position = saved->second.m_position;
        object->m_right = saved->second.m_right;
        object->m_up = saved->second.m_up;
        object->m_velocity = saved->second.m_velocity;
        // The start transform is already in place here, so a component's Reset can rely on it.
        for (auto& [family, component] : object->m_components)
        {
            component->Reset();
            // Removal unregistered these components. Those of an active object are still
            // registered and must not be handed to their systems a second time.
            if (object->m_inactive)
            {
                component->Initialize();
                RegisterComponent(component);
            }
        }
        // Cleared after the loop, because the loop tests it for every component.
        object->m_inactive = false;
    }

    void Factory::Respawn(Object* object)
    {
        // Reset runs before the checkpoint's values are written, so whatever it does to the clock,
        // yaw or position is overridden below.
        for (auto& [family, component] : object->m_components)
            component->Reset();

        if (m_hooks.playerClock)
        {
            const PlayerClock clock = m_hooks.playerClock();
            // The time used when the checkpoint was reached, however little was left then.
            if (clock.m_elapsed)
                *clock.m_elapsed = static_cast<float>(m_checkpoint.m_time);
            if (clock.m_yaw)
                *clock.m_yaw = m_checkpoint.m_yaw;
        }

        object->m_position = m_checkpoint.m_position;
        object->m_matrix = IdentityMatrix();
        object->m_force = D3DXVECTOR3();
        object->m_spin = D3DXVECTOR3();
        object->m_right = m_checkpoint.m_right;

        ResetAllBut(object);
        if (m_hooks.setCameraYaw)
            m_hooks.setCameraYaw(m_checkpoint.m_yaw + kHalfPi);
    }

    // Objects removed since the start come back here as well, since ResetObject revives inactive
    // ones.
    void Factory::ResetAllBut(const Object* keep)
    {
        for (auto& [id, object] : m_objects)
            if (object != keep)
                ResetObject(object);
    }

    void Factory::ClearAll()
    {
        m_startTransforms.clear();

        // Every component is shut down and unregistered before any is deleted, so that a
        // component's Shutdown never meets a neighbour (on its object or another) already freed.
        std::map<uint32_t, Object*> objects;
        // From here on GetObject finds nothing, even while the components shut down. A second
        // ClearAll meets an empty map and does no harm.
        objects.swap(m_objects);
        for (auto& [id, object] : objects)
            ShutDownComponents(object);
        for (auto& [id, object] : objects)
            DropObject(object);
        // Ids are name hashes, so one left in the queue could remove an object of the same name in
        // the next level. Clearing last also discards what the shutdowns queued.
        m_removalQueue.clear();
    }
}
