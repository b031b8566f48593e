// Targets that go through the factory: an archive on its own, one archive entry built into an
// object with every creator filed and a few frames played, each component's record read by its
// own creator, and a level file loaded against the shipped archive.

#include "FuzzFolder.h"
#include "FuzzTarget.h"
#include "FuzzWorld.h"

#include "builder/ZipWriter.h"

#include "Engine/Component.h"
#include "Engine/FileRW.h"
#include "Engine/HashString.h"
#include "Engine/Object.h"
#include "Engine/ZipReader.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

FUZZ_TARGET(archive)
{
    const std::string path = Fuzz::WriteFile("archive/Objects.zip", data, size);
    ZipReader archive;
    if (!archive.Open(path))
        return 0;
    for (const std::string& name : archive.EntryNames())
    {
        ZipFile file = archive.ReadFile(name);
        ZReader reader(file.m_data, file.m_size); // frees the buffer
        std::string upper = name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ZipFile again = archive.ReadFile(upper);
        ZReader readerAgain(again.m_data, again.m_size);
    }
    return 0;
}

FUZZ_TARGET(entry)
{
    Fuzz::World& world = Fuzz::World::Get();
    const std::string path = Fuzz::Folder() + "entry/Objects.zip";
    Fuzz::WriteFile("entry/Objects.zip", nullptr, 0);
    Builder::WriteZip(path, {{"Fuzz", std::vector<uint8_t>(data, data + size)}});
    world.LoadEntry(path, "Fuzz");
    return 0;
}

FUZZ_TARGET(level)
{
    Fuzz::World& world = Fuzz::World::Get();
    Fuzz::WriteFile("Resources/Level/Fuzz.level", data, size);
    world.LoadLevelFile("Fuzz.level");
    return 0;
}

namespace
{
    // Every creator that reads a record; the input component and movement read none.
    constexpr const char* kRecordCreators[] = {"GraphicsComponent", "Model", "PhysicsComponent", "Agent", "Trigger",
                                               "SoundGenerator", "Player", "Voice", "BasicParticleEmitter"};

    template <size_t I>
    int ReadRecord(const uint8_t* data, size_t size)
    {
        Fuzz::World& world = Fuzz::World::Get();
        Engine::IComponentCreator* creator = world.Factory().GetCreator(Engine::Hash(kRecordCreators[I]));
        if (!creator)
            std::abort();
        Engine::Object owner("Fuzz");
        std::unique_ptr<Engine::IComponent> component(creator->Create(&owner));
        auto* bytes = new unsigned char[size + 1]();
        if (size)
            std::memcpy(bytes, data, size);
        ZReader reader(bytes, static_cast<int32_t>(size));
        try
        {
            component->Deserialize(reader);
        }
        catch (const Engine::Exception&)
        {
        }
        return 0;
    }

    template <size_t... I>
    bool RegisterRecords(std::index_sequence<I...>)
    {
        static const std::string names[] = {std::string("record_") + kRecordCreators[I]...};
        (Fuzz::Targets().emplace(names[I], &ReadRecord<I>), ...);
        return true;
    }

    const bool kRecordsRegistered = RegisterRecords(std::make_index_sequence<std::size(kRecordCreators)>());
}
