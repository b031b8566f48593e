#include "Engine/LevelManager.h"

#include "Engine/Communications.h"
#include "Engine/EngineEvents.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"

#include "Platform/Assert.h"
#include "Platform/File.h"
#include "Platform/System.h"
#include "Platform/TextureLoadBatch.h"

#include <vector>

namespace
{
    std::function<void(bool)> g_lineHook;

    // A line presents once a frame's time on the performance counter has passed since the last
    // present ended, the first counting from the start of the load: the frame that started the load
    // has just been presented, and the frame after the load shows the loading screen anyway.
    class PresentPacing
    {
    public:
        PresentPacing() : m_last(Platform::QueryPerformanceCounter()) {}
        bool Due() const
        {
            const int64_t now = Platform::QueryPerformanceCounter();
            return now < m_last || now - m_last >= Platform::QueryPerformanceFrequency() / 60;
        }
        void Presented() { m_last = Platform::QueryPerformanceCounter(); }

    private:
        int64_t m_last;
    };
}

namespace Engine
{
    void SetLevelLineHook(std::function<void(bool)> hook) { g_lineHook = std::move(hook); }
}

LevelInfo* GetLevelInfo()
{
    if (!Engine::g_levelInfo)
        Engine::g_levelInfo = new LevelInfo();
    return Engine::g_levelInfo;
}

void FreeLevelInfo()
{
    delete Engine::g_levelInfo;
    Engine::g_levelInfo = nullptr;
}

bool LoadLevel(const std::string& name, LevelInfo* info)
{
    if (!info || !info->m_loadPending)
        return true;

    std::ifstream level = Platform::OpenInputStream(Engine::GetLevelFolder() + name);
    if (!level.is_open())
    {
        CF_ASSERT_AT(0 && level, "LevelManager", 148);
        return false;
    }
    Engine::Factory* factory = Engine::GetFactory();
    if (!factory)
        return false;

    info->m_levelFile = name;
    factory->SetArchivePath(Engine::GetLevelFolder() + "Objects.zip");
    factory->OpenArchive();

    // Every line is known before the first object is built, so the archive can inflate the
    // entries in their order while the objects are built.
    std::vector<std::string> lines;
    for (std::string line; std::getline(level, line);)
    {
        // A file written on Windows keeps its carriage returns here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    factory->ReadAhead(lines);

    // The level's texture files decode on worker threads while its objects are built.
    Platform::TextureLoadBatch textures;
    PresentPacing pacing;
    for (const std::string& line : lines)
    {
        if (!line.empty())
            factory->LoadObject(line);
        if (g_lineHook)
        {
            const bool present = pacing.Due();
            g_lineHook(present);
            if (present)
                pacing.Presented();
        }
    }

    textures.Finish();
    factory->CloseArchive();
    info->m_loadPending = false;
    Engine::Send<Engine::LevelState>(2);
    return true;
}
