/*
 * Factory tests get a complete load path here without the real engine systems. Helpers write an
 * object archive and level text into a temporary folder, and the factory reads them back and
 * builds objects through the creators registered in SetUp. Components and the fake system report
 * to one shared log, which tests compare or count. They hold plain pointers to that log, and
 * creators also to the system, so both must outlive the factory. A test writes its archive and
 * level before it calls Load.
 */
#pragma once
// A factory with one fake system, logging creators and a level folder under /tmp.
//
// Creators: "TestComponent" (family "Test::Component") reads the builder's test record;
// "Particle", "Player" and "Body" (families "Particle", "AI:Player", "Physics::Body") read
// nothing. Every component call lands in `log` as "<call>:<object>:<family>".

#include "support/TempFolder.h"

#include "Engine/Communications.h"
#include "Engine/Factory.h"
#include "Engine/FileRW.h"
#include "Engine/Globals.h"
#include "Engine/LevelManager.h"
#include "Engine/Object.h"
#include "builder/ObjectHead.h"
#include "builder/RecordWriter.h"
#include "builder/ZipWriter.h"
#include "support/RecordingAsserts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace TestSupport
{
    using Log = std::vector<std::string>;

    class LoggingComponent : public Engine::IComponent
    {
    public:
        // The family pointer is kept, not copied, so it must stay valid as long as the component;
        // the callers here pass string literals.
        LoggingComponent(Engine::Object* owner, const char* family, Log* log) : IComponent(owner), m_familyName(family), m_log(log) {}
        // Note reads the owner's name, so a component has to be deleted while its object is still
        // intact.
        ~LoggingComponent() override { Note("Delete"); }
        void Initialize() override { Note("Initialize"); }
        void Shutdown() override { Note("Shutdown"); }
        void Reset() override { Note("Reset"); }
        // The family is the hash of the text that also ends each log line, so tests look
        // components up with Hash of that same text.
        uint32_t GetType() const override { return Engine::Hash(m_familyName); }
        void Note(const std::string& call) const { m_log->push_back(call + ":" + m_owner->m_name.GetText() + ":" + m_familyName); }

    private:
        const char* m_familyName;
        Log* m_log;
    };

    // Reads the builder's "TestComponent" record.
    class RecordComponent : public LoggingComponent
    {
    public:
        RecordComponent(Engine::Object* owner, Log* log) : LoggingComponent(owner, "Test::Component", log) {}
        // The four reads must keep the order in which TestRecord writes them: float, int, string,
        // bool.
        void Deserialize(ZReader& reader) override
        {
            reader.Read(m_value);
            reader.Read(m_count);
            reader.ReadString(m_label);
            reader.ReadBool(m_flag);
        }
        float m_value = 0;
        int32_t m_count = 0;
        std::string m_label;
        bool m_flag = false;
    };

    // Registers components in a set, as a system's sequence would hold them; removing one it
    // does not hold is harmless.
    class FakeSystem : public Engine::ISystem
    {
    public:
        void Initialize() override { ++m_initializeCalls; }
        void Update(float) override {}
        bool AddComponent(Engine::IComponent* component) override
        {
            ++m_adds;
            // Asks the factory whether the owner can already be found by its id while its
            // component is being registered. Once true the flag stays true, so a single early
            // filing during a whole level load is still visible at the end.
            m_filedDuringRegister = m_filedDuringRegister || (Engine::g_factory && Engine::g_factory->GetObject(component->GetOwner()->GetId()));
            m_registered.insert(component);
            m_log->push_back("Register:" + std::string(component->GetOwner()->m_name.GetText()));
            return true;
        }
        // Erasing by value drops every copy of the pointer and does nothing when there is none.
        void RemoveComponent(Engine::IComponent* component) override { m_registered.erase(component); }

        // Must be set before the first AddComponent, which writes through it unchecked.
        Log* m_log = nullptr;
        // A multiset, so a component registered twice counts as 2; a plain set would hide the
        // mistake.
        std::multiset<Engine::IComponent*> m_registered;
        int m_adds = 0;
        int m_initializeCalls = 0;
        bool m_filedDuringRegister = false;
    };

    class LoggingCreator : public Engine::IComponentCreator
    {
    public:
        // The creator's name and the family are separate: "Body" is what an archive entry asks
        // for, "Physics::Body" is what the resulting component is filed under.
        LoggingCreator(Engine::ISystem* system, const char* creator, const char* family, Log* log)
            : IComponentCreator(system, Engine::Hash(creator)), m_family(family), m_log(log) {}
        Engine::IComponent* Create(Engine::Object* owner) override
        {
            if (!m_family)
                return new RecordComponent(owner, m_log);
            return new LoggingComponent(owner, m_family, m_log);
        }

    private:
        const char* m_family; // null: the record component
        Log* m_log;
    };

    struct Component
    {
        std::string creator;
        std::vector<uint8_t> record;
    };

    // An archive entry: the head, then creator names and records.
    inline std::vector<uint8_t> Entry(const Builder::ObjectTransform& head, const std::vector<Component>& components = {})
    {
        Builder::RecordWriter w;
        Builder::WriteObjectHead(w, head);
        for (const Component& c : components)
        {
            // The name comes first because the reader needs it to pick the creator whose component
            // then reads the record.
            w.String(c.creator);
            w.Raw(c.record);
        }
        return w.Bytes();
    }

    // Counterpart of RecordComponent::Deserialize; a field added or moved in one has to change in
    // the other.
    inline std::vector<uint8_t> TestRecord(float value, int32_t count, const std::string& label, bool flag)
    {
        Builder::RecordWriter w;
        w.Float(value);
        w.Int(count);
        w.String(label);
        w.Bool(flag);
        return w.Bytes();
    }

    // Only the position is set; axes and scale keep the builder's defaults, which the load test
    // expects to read back as 1 on right.x, up.y and scale.y.
    inline Builder::ObjectTransform At(float x, float y, float z)
    {
        Builder::ObjectTransform t;
        t.position = {x, y, z};
        return t;
    }

    struct FactoryFixture : ::testing::Test
    {
        TempFolder folder;
        Log log;
        FakeSystem system;
        std::vector<int32_t> states;
        int refreshes = 0;
        std::vector<bool> presents; // what each refresh was told
        // Owned by the fixture, but deleted by hand in TearDown so that it goes before the log and
        // system that its components use.
        Engine::Factory* factory = nullptr;

        bool OnLevelState(Engine::BaseEvent* event)
        {
            // The listener is registered for LevelState alone, which is what makes the unchecked
            // cast hold.
            states.push_back(static_cast<Engine::LevelState*>(event)->m_state);
            return false;
        }

        void SetUp() override
        {
            system.m_log = &log;
            Engine::SetProgramFolder(folder.Path() + "/");
            factory = new Engine::Factory();
            // The global has to be set as well, since FakeSystem::AddComponent looks the factory
            // up there.
            Engine::g_factory = factory;
            factory->AddComponentCreator(new LoggingCreator(&system, "TestComponent", nullptr, &log), nullptr);
            factory->AddComponentCreator(new LoggingCreator(&system, "Particle", "Particle", &log), nullptr);
            factory->AddComponentCreator(new LoggingCreator(&system, "Player", "AI:Player", &log), nullptr);
            factory->AddComponentCreator(new LoggingCreator(&system, "Body", "Physics::Body", &log), nullptr);
            Engine::Listen(this, &FactoryFixture::OnLevelState, Engine::LevelState::Type);
            // The hook captures the fixture, so TearDown replaces it with an empty one before the
            // fixture is gone.
            Engine::SetLevelLineHook([this](bool present) {
                ++refreshes;
                presents.push_back(present);
            });
        }

        void TearDown() override
        {
            // First, while log and system still exist: components deleted along with the factory
            // write their "Delete" lines.
            delete factory;
            Engine::g_factory = nullptr;
            Engine::g_gameLogic = nullptr;
            FreeLevelInfo();
            Engine::SetLevelLineHook({});
            // Drops the LevelState listener, which points at this fixture.
            Engine::EventManager::Destroy();
            Engine::SetProgramFolder("");
        }

        std::string LevelDir() const { return folder.Path() + "/Resources/Level/"; }

        void WriteArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries)
        {
            // The folders do not exist in a fresh temporary folder and are created before the zip
            // is written into them.
            std::filesystem::create_directories(LevelDir());
            Builder::WriteZip(LevelDir() + "Objects.zip", entries);
        }
        void WriteLevel(const std::string& name, const std::string& text) { folder.Write("Resources/Level/" + name, text); }

        // Loads a level file afresh.
        bool Load(const std::string& name)
        {
            // A finished load leaves this flag false, so it is raised again for each load.
            GetLevelInfo()->m_loadPending = true;
            return LoadLevel(name, GetLevelInfo());
        }

        // Objects are filed under the hash of the name as the level spells it: the entry "Crate"
        // listed as "crate" is found as "crate".
        Engine::Object* Find(const std::string& name) const { return factory->GetObject(Engine::Hash(name.c_str())); }

        // Counts whole lines, so call, object and family must all match.
        int Count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }
    };
}
