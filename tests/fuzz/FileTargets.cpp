// Targets for the readers of single files: images, sounds, the effect file, the audio settings,
// model files (played through their controller), particle presets (parsed and simulated) and the
// preset manifest.

#include "FuzzFolder.h"
#include "FuzzTarget.h"

#include "Audio/AudioSettings.h"

#include "Graphics/ModelFile.h"

#include "Particles/ParticleDrawBuffer.h"
#include "Particles/ParticlePreset.h"
#include "Particles/ParticleShared.h"
#include "Particles/PointParticleSystem.h"
#include "Particles/QuadParticleSystem.h"
#include "Particles/SpriteParticleSystem.h"

#include "Platform/Assert.h"
#include "Platform/EffectFile.h"
#include "Platform/ImageFile.h"
#include "Platform/SoundDecoder.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    // Assertions are expected from bad files: counted, not printed.
    void QuietAssertions()
    {
        // The initializer of a static runs once, so the handler is installed for the first input
        // only and stays for the whole process.
        static const bool installed = [] {
            Platform::SetAssertionHandler([](const Platform::AssertionReport&) {});
            return true;
        }();
        (void)installed;
    }

    // Built from pointer and length, so zero bytes inside the input do not cut the text short.
    std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }
}

// The result is not looked at: refusing bad bytes is a right answer. Only a crash or a sanitizer
// report counts as a failure, here and in the other targets.
FUZZ_TARGET(image)
{
    Platform::Image image;
    std::string error;
    Platform::DecodeImage(data, size, image, error);
    return 0;
}

FUZZ_TARGET(sound)
{
    // Decoded once: a sound placed in space differs from a flat one only by the mix down of a
    // stereo file, which is run on the same samples instead of decoding the file a second time.
    Platform::Sound::DecodedSound sound;
    if (Platform::Sound::DecodeSoundFile(Fuzz::WriteFile("sound.bin", data, size), false, &sound) == Platform::Sound::ResultOk &&
        sound.channels == 2)
        Platform::Sound::DownmixToMono(sound.samples, sound.channels);
    return 0;
}

FUZZ_TARGET(effect)
{
    Platform::EffectDescription effect;
    std::string errors;
    Platform::ParseEffectFile(Text(data, size), "default.fx", effect, errors);
    return 0;
}

FUZZ_TARGET(audio_settings)
{
    Audio::LoadAudioSettings(Fuzz::WriteFile("AudioEngineSettings.txt", data, size));
    return 0;
}

FUZZ_TARGET(model_file)
{
    QuietAssertions();
    std::istringstream stream(Text(data, size));
    ModelFileData model;
    std::string error;
    if (!ReadModelFile(stream, "Resources\\Models\\fuzz.bin", model, error))
        return 0;
    // A model can be read without a controller. The steps cover no time at all, a normal frame,
    // long jumps of 0.5 and 7 seconds, and a normal frame after the jump.
    if (model.controller)
        for (float dt : {0.0f, 1.0f / 60.0f, 0.5f, 7.0f, 1.0f / 60.0f})
        {
            model.controller->Advance(dt);
            model.controller->Update();
        }
    return 0;
}

FUZZ_TARGET(preset)
{
    QuietAssertions();
    // Has to come before the load: it sets the program folder under which the loader looks for the
    // preset.
    Fuzz::ProgramFolder();
    Fuzz::WriteFile("Resources/Particles/Presets/fuzz.txt", data, size);
    // The presets outlive one input. If an earlier input parsed and this one does not, the lookup
    // below would otherwise find the old preset under the same name.
    Particles::ClearPresets();
    Particles::LoadPresetFile("fuzz.txt");
    if (Particles::FindPreset("fuzz") == Particles::Presets().end())
        return 0;

    // Each kind built from the preset and stepped as the manager steps it, into a buffer in memory.
    static std::vector<uint8_t> vertices(Particles::VertexBufferBytes);
    // Starts from a fresh shared state with a fixed frame time, so that a run does not depend on
    // the inputs before it.
    Particles::Shared() = Particles::SharedState{};
    Particles::Shared().frameTime = 1.0f / 60.0f;
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    std::vector<std::unique_ptr<Particles::ParticleSystem>> systems;
    systems.push_back(std::make_unique<Particles::PointParticleSystem>(origin, 0u, "fuzz"));
    systems.push_back(std::make_unique<Particles::QuadParticleSystem>(origin, 0u, "fuzz"));
    systems.push_back(std::make_unique<Particles::SpriteParticleSystem>(origin, 0u, "fuzz"));
    for (int frame = 0; frame < 4; ++frame)
        for (auto& system : systems)
        {
            // Every system gets the whole buffer from its start in each frame, so what one system
            // wrote takes no room from the next. That makes twelve resets for three systems and
            // four frames.
            Particles::DrawBuffer& buffer = Particles::GetDrawBuffer();
            buffer.lockPointer = vertices.data();
            buffer.capacity = static_cast<uint32_t>(vertices.size());
            buffer.bytesUsed = 0;
            system->BeginDraw();
            system->Update();
        }
    // Takes the pointer to the local vertex memory out of the global draw buffer again.
    Particles::GetDrawBuffer() = Particles::DrawBuffer{};
    Particles::ClearPresets();
    return 0;
}

FUZZ_TARGET(preset_manifest)
{
    QuietAssertions();
    Fuzz::ProgramFolder();
    // Written after ProgramFolder, so that the one-time build of the resources cannot put its own
    // file over the input.
    Fuzz::WriteFile("Resources/Particles/presetmanifest.txt", data, size);
    Particles::ClearPresets();
    Particles::LoadPresets();
    Particles::ClearPresets();
    return 0;
}
