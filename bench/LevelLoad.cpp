// The level load beside the raw read of what it reads, in wall time per load, on the game's own
// data as the build lays it out (bin/Resources beside the game; this benchmark lives in bench/).
//   RawRead/Archive+Models   every entry of Objects.zip inflated, and every model file read whole
//   RawRead/AllData          the same, and every texture, sound and particle file as well
//   LevelLoad/Refresh        LoadLevel("Prototype.level") through the real engine object: the
//                            factory builds every object with every system running, and the
//                            loading screen's refresh runs after each line; the level is cleared
//                            again between loads as the factory's reload does (not timed)
//   LevelLoad/Quiet          the same without the refresh: the building alone
// Run under an X server (the engine opens its window and GL context). The ratio the load must
// keep is LevelLoad / RawRead/Archive+Models. What the load reads beside that yardstick: every
// archive entry and model file it reads is in it (with the few model files Prototype does not
// use), but not the level file itself nor the models' texture files, which AllData includes.

#include "Engine/Communications.h"
#include "Engine/Engine.h"
#include "Engine/EngineEvents.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/LevelManager.h"
#include "Engine/Utilities.h"

#include "Platform/System.h"

#include <benchmark/benchmark.h>
#include <minizip/unzip.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    // bin/ beside bench/, with a trailing separator.
    std::string ProgramFolder()
    {
        return (fs::path(Platform::ExecutablePath()).parent_path().parent_path() / "bin").string() + "/";
    }

    size_t ReadWhole(const fs::path& file, std::vector<char>& buffer)
    {
        std::ifstream in(file, std::ios::binary);
        in.seekg(0, std::ios::end);
        const auto size = static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0));
        in.seekg(0);
        buffer.resize(size);
        in.read(buffer.data(), static_cast<std::streamsize>(size));
        return size;
    }

    size_t InflateArchive(const std::string& path, std::vector<char>& buffer)
    {
        size_t total = 0;
        unzFile zip = unzOpen64(path.c_str());
        if (!zip)
            return 0;
        for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip))
        {
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
                unzOpenCurrentFile(zip) != UNZ_OK)
                continue;
            buffer.resize(static_cast<size_t>(info.uncompressed_size) + 1);
            const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(info.uncompressed_size));
            total += n > 0 ? size_t(n) : 0;
            unzCloseCurrentFile(zip);
        }
        unzClose(zip);
        return total;
    }

    void RawRead(benchmark::State& state, std::vector<std::string> folders)
    {
        const std::string resources = ProgramFolder() + "Resources/";
        std::vector<fs::path> files;
        for (const std::string& folder : folders)
            if (fs::is_directory(resources + folder))
                for (const auto& entry : fs::recursive_directory_iterator(resources + folder))
                    if (entry.is_regular_file())
                        files.push_back(entry.path());
        std::vector<char> buffer;
        size_t bytes = 0;
        for (auto _ : state)
        {
            bytes = InflateArchive(resources + "Level/Objects.zip", buffer);
            for (const fs::path& file : files)
                bytes += ReadWhole(file, buffer);
            benchmark::DoNotOptimize(buffer.data());
        }
        state.counters["files"] = double(files.size() + 1);
        state.counters["MiB"] = double(bytes) / (1 << 20);
    }
    BENCHMARK_CAPTURE(RawRead, Archive+Models, {"Models"})->Unit(benchmark::kMillisecond);
    BENCHMARK_CAPTURE(RawRead, AllData, {"Models", "Textures", "Sounds", "Particles"})->Unit(benchmark::kMillisecond);

    void LevelLoad(benchmark::State& state, bool refresh)
    {
        auto* engine = new Engine::CEngine();
        if (!engine->HasWindow())
        {
            state.SkipWithError("no window (is there an X server?)");
            delete engine;
            return;
        }
        Engine::SetProgramFolder(ProgramFolder());
        engine->Init();
        if (!refresh)
            Engine::SetLevelLineHook({});
        size_t objects = 0;
        for (auto _ : state)
        {
            GetLevelInfo()->m_loadPending = true;
            if (!LoadLevel("Prototype.level", GetLevelInfo()))
            {
                state.SkipWithError("Prototype.level did not load");
                break;
            }
            state.PauseTiming();
            objects = Engine::GetFactory()->GetObjects().size();
            // As the factory's own reload clears a level.
            if (Engine::g_gameLogic)
                Engine::g_gameLogic->Initialize();
            Engine::GetFactory()->ClearAll();
            Engine::Send<Engine::LevelState>(0);
            state.ResumeTiming();
        }
        state.counters["objects"] = double(objects);
        engine->Shutdown();
        delete engine;
    }
    BENCHMARK_CAPTURE(LevelLoad, Refresh, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    BENCHMARK_CAPTURE(LevelLoad, Quiet, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}
