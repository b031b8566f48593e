// What the readers spend on the kept inputs that once made the game allocate gigabytes or
// overflow (tests/fuzz/regressions/): each is read through the game's own reader and refused.
//   Refuse/<target>/<file>   time per refusal; the counter peak_rss_kb is the most memory one
//                            refusal adds, measured in a child process (wait4's peak resident
//                            size, less that of a child that reads nothing)
//   ParseEffect/<kind>       one parse of the effect file: the game's own, and a file of
//                            thousands of lines that are each a mistake

#include "Audio/Voice.h"

#include "Engine/FileRW.h"
#include "Engine/Globals.h"
#include "Engine/Object.h"
#include "Engine/ZipReader.h"

#include "Graphics/Model.h"

#include "Particles/ParticleDrawBuffer.h"
#include "Particles/ParticlePreset.h"
#include "Particles/PointParticleSystem.h"

#include "Platform/Assert.h"
#include "Platform/EffectFile.h"
#include "Platform/ImageFile.h"
#include "Platform/SoundDecoder.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    // The environment variable wins over the source path compiled in, so a moved tree can be used
    // without rebuilding.
    fs::path KeptFolder()
    {
        const char* sourceDir = std::getenv("THISTLEWICK_SOURCE_DIR");
        return fs::path(sourceDir ? sourceDir : THISTLEWICK_SOURCE_TREE) / "tests" / "fuzz" / "regressions";
    }

    // A file that can't be opened gives an empty vector, not an error.
    std::vector<uint8_t> Bytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The copy has one extra byte, zeroed by the trailing (), which the length given to the reader
    // leaves out. The caller owns the returned reader.
    ZReader* ReaderOver(const std::vector<uint8_t>& bytes)
    {
        auto* data = new unsigned char[bytes.size() + 1]();
        std::memcpy(data, bytes.data(), bytes.size());
        return new ZReader(data, static_cast<int32_t>(bytes.size()));
    }

    // One refusal of the kept file, through the reader the game uses for its kind.
    std::function<void()> Refusal(const std::string& target, const fs::path& file)
    {
        // The bytes are read once, when the closure is made, so the timed call decodes from
        // memory; the archive, sound and preset cases open their file on every call.
        if (target == "image")
            return [bytes = Bytes(file)] {
                Platform::Image image;
                std::string error;
                benchmark::DoNotOptimize(Platform::DecodeImage(bytes.data(), bytes.size(), image, error));
            };
        if (target == "archive")
            return [file] {
                ZipReader zip;
                zip.Open(file.string());
                // Opening alone doesn't unpack anything here, so each listed entry is read too,
                // and its buffer is freed at once to keep entries from adding up in the peak.
                for (const std::string& name : zip.EntryNames())
                    delete[] zip.ReadFile(name).m_data;
            };
        if (target == "sound")
            return [file] {
                Platform::Sound::DecodedSound sound;
                benchmark::DoNotOptimize(Platform::Sound::DecodeSoundFile(file.string(), false, &sound));
            };
        // The loader is given a bare file name, so the kept file is first copied into a presets
        // folder under a temporary program folder. The copying is part of the measured time.
        if (target == "preset")
            return [file] {
                // The presets folder of a program folder in the temporary folder.
                static const fs::path program = fs::temp_directory_path() / ("thistlewick-bench-" + std::to_string(getpid()));
                fs::create_directories(program / "Resources" / "Particles" / "Presets");
                // Every run writes the same bench.txt; without overwrite_existing the second copy
                // would throw.
                fs::copy_file(file, program / "Resources" / "Particles" / "Presets" / "bench.txt", fs::copy_options::overwrite_existing);
                Engine::SetProgramFolder(program.string() + "/");
                Particles::ClearPresets();
                Particles::LoadPresetFile("bench.txt");
                // The system asks for the preset by the file's name without its extension, and
                // four steps put the loaded values to use.
                Particles::PointParticleSystem system(D3DXVECTOR3(0, 0, 0), 0u, "bench");
                for (int i = 0; i < 4; ++i)
                {
                    system.BeginDraw();
                    system.Update();
                }
            };
        if (target == "record_Model")
            return [bytes = Bytes(file)] {
                // The owner is declared first so that it outlives the model that points to it.
                Engine::Object owner("Bench");
                Model model(&owner);
                std::unique_ptr<ZReader> reader(ReaderOver(bytes));
                model.Deserialize(*reader);
            };
        if (target == "record_Voice")
            return [bytes = Bytes(file)] {
                Engine::Object owner("Bench");
                Audio::Voice voice(&owner);
                std::unique_ptr<ZReader> reader(ReaderOver(bytes));
                voice.Deserialize(*reader);
            };
        // An unknown folder name gives an empty function, which the registration below skips.
        return nullptr;
    }

    // Forks, runs the work in the child and returns that child's own peak from wait4, in kilobytes
    // on Linux. A fresh process is needed because a peak never falls: measured in the parent, one
    // large refusal would hide all later ones. An empty function gives the baseline.
    long ChildPeakKb(const std::function<void()>& work)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            if (work)
                work();
            // _exit skips static destructors and stream flushing, so output the parent had
            // buffered isn't written a second time.
            _exit(0);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        return usage.ru_maxrss;
    }

    void Refuse(benchmark::State& state, const std::function<void()>& refusal)
    {
        // Messages on standard error are what a refusal says; the benchmark's output is the figure.
        const long idle = ChildPeakKb(nullptr);
        // With an idle child at 9000 and a working one at 9600, the counter shows 600. Both
        // children finish before the timed loop starts.
        state.counters["peak_rss_kb"] = static_cast<double>(ChildPeakKb(refusal) - idle);
        for (auto _ : state)
            refusal();
    }

    void ParseEffect(benchmark::State& state, const std::string& text)
    {
        for (auto _ : state)
        {
            Platform::EffectDescription effect;
            std::string errors;
            benchmark::DoNotOptimize(Platform::ParseEffectFile(text, "bench.fx", effect, errors));
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    }

    std::string GameEffect()
    {
        const char* sourceDir = std::getenv("THISTLEWICK_SOURCE_DIR");
        std::ifstream in(fs::path(sourceDir ? sourceDir : THISTLEWICK_SOURCE_TREE) / "content" / "Shaders" / "default.fx");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Lines of each kind of mistake a technique or sampler can hold, 4000 in all.
    std::string MistakenEffect()
    {
        std::string text = "stray text before any section\n@fragment F\n@technique T\n fragment F\n";
        for (int i = 0; i < 1000; ++i)
            text += "  CullMode sideways\n  Shininess 4\n  three words here\n@sampler s" + std::to_string(i) + "\n";
        return text;
    }

    const bool kRegistered = [] {
        Platform::SetAssertionHandler([](const Platform::AssertionReport&) {});
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(KeptFolder()))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
        {
            const std::string target = file.parent_path().filename().string();
            if (auto refusal = Refusal(target, file))
                benchmark::RegisterBenchmark(("Refuse/" + target + "/" + file.filename().string()).c_str(),
                                             [refusal](benchmark::State& state) { Refuse(state, refusal); })
                    ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark("ParseEffect/game", [text = GameEffect()](benchmark::State& state) { ParseEffect(state, text); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("ParseEffect/mistakes", [text = MistakenEffect()](benchmark::State& state) { ParseEffect(state, text); })
            ->Unit(benchmark::kMicrosecond);
        return true;
    }();
}
