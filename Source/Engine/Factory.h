#pragma once
// The factory: builds level objects from the object archive, owns them, and carries out every
// change to the set of live objects.
//
// Registry: each system's constructor files its component creators and its container here
// (AddComponentCreator); the factory owns them from then on and deletes them last of all.
//
// Objects: LoadObject reads one archive entry (the transform head, then per component a creator
// name and its record), builds the components with their creators, initialises them and
// registers them with their systems in family-hash order; only then is the object filed under its
// id. A bad entry (unknown creator, a record that does not read) drops that one object with a
// line on standard error, and the level goes on.
//
// Changes requested during a frame wait for Update, which the engine object calls once per frame
// (paused or not) before any system's Update: queued removals (which only deactivate an object),
// then a level load, restart or respawn raised by a "Clean_Event" (OnClean).
//
// A respawn sets the player's clock back to the checkpoint's time and never gives back more:
// dying is no way to win time.
//
// The systems above the engine core reach in through small hooks that they install: the user
// interface shows its lose screen, game logic hands out the player's clock, the camera system
// turns its current camera. A hook left empty is skipped.
//
// Lifetime: created first in the engine's Init (the global g_factory), ClearAll at shut-down,
// deleted after every system. Main thread only.

#include "Engine/ComponentContainer.h"
#include "Engine/ComponentCreator.h"
#include "Engine/ZipReader.h"

#include "Platform/Math.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Engine
{
    class BaseEvent;
    class CEngine;
    class Object;

    struct SavedTransform
    {
        D3DXVECTOR3 m_position;
        D3DXVECTOR3 m_right;
        D3DXVECTOR3 m_up;
        D3DXVECTOR3 m_velocity;
    };

    struct Checkpoint
    {
        D3DXVECTOR3 m_position;
        D3DXVECTOR3 m_right;
        float m_unused[6] = {0, 0, 0, 0, 0, 0};
        double m_time = -1.0;          // seconds
        float m_yaw = 0.0f;            // radians
        uint32_t m_id = INVALID.GetHash();
    };

    // The parts of the player component that a respawn sets; null pointers when there is no player.
    struct PlayerClock
    {
        float* m_timeLimit = nullptr;
        float* m_elapsed = nullptr;
        float* m_yaw = nullptr;
    };

    struct FactoryHooks
    {
        std::function<void()> showLoseScreen;        // the user interface
        std::function<PlayerClock()> playerClock;    // game logic
        std::function<void(float yaw)> setCameraYaw; // the camera system, when it has a current camera
    };

    class Factory
    {
    public:
        explicit Factory(CEngine* engine = nullptr);
        ~Factory();
        Factory(const Factory&) = delete;
        Factory& operator=(const Factory&) = delete;

        // Files the creator and the container under their name hashes; a name filed already keeps
        // its first entry (a refused creator keeps a null container). The factory owns both.
        void AddComponentCreator(IComponentCreator* creator, IComponentContainer* container);
        IComponentCreator* GetCreator(uint32_t nameHash) const;
        IComponentContainer* GetContainer(uint32_t nameHash) const;

        void SetArchivePath(const std::string& path) { m_archivePath = path; }
        const std::string& GetArchivePath() const { return m_archivePath; }
        void OpenArchive();
        void CloseArchive();
        // The entry names LoadObject is about to be given, in order, for the archive to inflate
        // meanwhile (ZipReader::ReadAhead).
        void ReadAhead(const std::vector<std::string>& names) { m_archive.ReadAhead(names); }

        // Builds the object of that archive entry; the name's hash is its id.
        void LoadObject(const std::string& name);
        Object* GetObject(uint32_t id) const;
        const std::map<uint32_t, Object*>& GetObjects() const { return m_objects; }

        // The object is deactivated at the next Update.
        void QueueRemoval(uint32_t id) { m_removalQueue.push_back(id); }
        // The time is the seconds used when the checkpoint was reached; it is never taken lower
        // than the player's own clock (a checkpoint's timer restarts with every respawn).
        void SetCheckpoint(uint32_t id, float yaw, double time);
        const Checkpoint& GetCheckpoint() const { return m_checkpoint; }

        bool OnClean(BaseEvent* event);
        void Update();
        void ClearAll();

        FactoryHooks& Hooks() { return m_hooks; }

        bool IsLoadPending() const { return m_loadPending; }
        bool IsRestartPending() const { return m_restartPending; }
        bool IsRespawnPending() const { return m_respawnPending; }
        const std::string& GetNextLevel() const { return m_nextLevel; }

    private:
        void InitObject(Object* object);
        void DropObject(Object* object);
        void ProcessRemovals();
        void LoadPendingLevel();
        void ResetObject(Object* object);
        void Respawn(Object* object);
        void ResetAllBut(const Object* object);
        void RegisterComponent(IComponent* component);
        void UnregisterComponent(IComponent* component);
        void ShutDownComponents(Object* object);

        CEngine* m_engine;
        std::map<uint32_t, IComponentCreator*> m_creators;
        std::map<uint32_t, IComponentContainer*> m_containers;
        // Refused because their name was filed already; still owned, as their systems hold them.
        std::vector<IComponentCreator*> m_refusedCreators;
        std::set<IComponentContainer*> m_refusedContainers;
        std::map<uint32_t, Object*> m_objects;
        std::map<uint32_t, SavedTransform> m_startTransforms;
        std::vector<uint32_t> m_removalQueue;
        ZipReader m_archive;
        bool m_loadPending = false;
        bool m_restartPending = false;
        bool m_respawnPending = false;
        std::string m_archivePath;
        std::string m_nextLevel;
        Checkpoint m_checkpoint;
        FactoryHooks m_hooks;
    };

    // The factory, or null with the assertion "Factory engine is currently not available".
    Factory* GetFactory();

    // A system's constructor: hands the creator and its container to the factory, which owns them
    // from then on. Without a factory both are deleted (the container's member is left dangling:
    // the caller nulls it) and the answer is false.
    bool AddToFactory(IComponentCreator* creator, IComponentContainer* container);
}
