#pragma once
// An audio engine on the loopback device (the tests run without a sound device), with a factory,
// a program folder of its own and sounds written into its sounds folder. Voices are built from
// the builder's "Voice" record, as the factory would build them.

#include "Audio/AudioEngine.h"
#include "Audio/Voice.h"

#include "Engine/Communications.h"
#include "Engine/Factory.h"
#include "Engine/FileRW.h"
#include "Engine/Globals.h"
#include "Engine/Object.h"

#include "builder/RecordRegistry.h"
#include "records/Records.h"
#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport
{
    struct SoundLine
    {
        std::string file;
        std::string type;
    };

    inline std::vector<uint8_t> VoiceRecord(const std::vector<SoundLine>& sounds)
    {
        Builder::RecordRegistry records;
        Builder::RegisterAudioRecords(records);
        nlohmann::json fields;
        fields["sounds"] = nlohmann::json::array();
        for (const SoundLine& s : sounds)
            fields["sounds"].push_back({{"name", "n"}, {"file", s.file}, {"type", s.type}});
        Builder::RecordWriter writer;
        (*records.Find("Voice"))(writer, fields, "test");
        return writer.Bytes();
    }

    inline std::unique_ptr<ZReader> ReaderOver(const std::vector<uint8_t>& bytes)
    {
        auto* data = new unsigned char[bytes.size() + 1];
        if (!bytes.empty())
            std::memcpy(data, bytes.data(), bytes.size());
        return std::make_unique<ZReader>(data, static_cast<int32_t>(bytes.size()));
    }

    class AudioFixture : public ::testing::Test
    {
    protected:
        static constexpr int32_t Rate = 48000; // the sound system's default output rate
        // Longer than the most one Update renders (10 s of wall time on the loopback output), so a
        // stalled machine cannot end the sound between an Update and the read after it.
        static constexpr int32_t OutlastsAnUpdate = 12 * Rate;

        void SetUp() override
        {
            Engine::SetProgramFolder(m_folder.Path());
            std::filesystem::create_directories(m_folder.Path() + "Resources/Sounds");
            std::filesystem::create_directories(m_folder.Path() + "Resources/Configs");
        }

        void TearDown() override
        {
            for (auto& voice : m_voices)
                if (m_audio)
                    m_audio->RemoveComponent(voice.get());
            m_voices.clear();
            m_objects.clear();
            if (m_audio)
            {
                m_audio->Shutdown();
                delete m_audio;
            }
            Engine::g_audioEngine = nullptr;
            delete m_factory;
            Engine::g_factory = nullptr;
            Engine::EventManager::Destroy();
            Engine::SetProgramFolder("");
        }

        // Settings text, or none to leave the file out.
        void Start(const char* settings = "100 100 100 100")
        {
            if (settings)
                m_folder.WriteBytes("Resources/Configs/AudioEngineSettings.txt", settings);
            m_factory = new Engine::Factory();
            Engine::g_factory = m_factory;
            ::testing::internal::CaptureStdout();
            m_audio = new Audio::AudioEngine(Engine::GetConfigsFolder() + "AudioEngineSettings.txt");
            m_startOutput = ::testing::internal::GetCapturedStdout();
            Engine::g_audioEngine = m_audio;
            m_audio->Initialize();
        }

        // A sound file of constant value in the sounds folder.
        void WriteSound(const std::string& name, int32_t frames, std::vector<float> values = {0.5f})
        {
            m_folder.WriteConstant("Resources/Sounds/" + name, frames, std::move(values));
        }

        Engine::Object* MakeObject(float x, float y, float z)
        {
            m_objects.push_back(std::make_unique<Engine::Object>("Object" + std::to_string(m_objects.size())));
            m_objects.back()->m_position = D3DXVECTOR3(x, y, z);
            return m_objects.back().get();
        }

        // A voice read from its record and listed with the engine, as its creator would.
        Audio::Voice* MakeVoice(Engine::Object* owner, const std::vector<SoundLine>& sounds)
        {
            m_voices.push_back(std::make_unique<Audio::Voice>(owner));
            Audio::Voice* voice = m_voices.back().get();
            voice->Deserialize(*ReaderOver(VoiceRecord(sounds)));
            EXPECT_TRUE(m_audio->AddComponent(voice));
            return voice;
        }

        // The left output once gains have settled.
        float Level()
        {
            std::vector<float> out(2 * 8192);
            EXPECT_EQ(m_audio->GetSoundSystem()->renderNoOutput(8192, out.data()), Platform::Sound::ResultOk);
            return out[out.size() - 2];
        }

        void Render(int32_t frames) { m_audio->GetSoundSystem()->renderNoOutput(frames, nullptr); }

        static uint32_t Key(const char* file) { return Engine::Hash(file); }

        static bool Playing(const Platform::Sound::Channel& channel)
        {
            bool playing = false;
            channel.isPlaying(&playing);
            return playing;
        }

        static float Volume(Platform::Sound::ChannelGroup* group)
        {
            float v = -1;
            if (group)
                group->getVolume(&v);
            return v;
        }

        SoundFolder m_folder;
        Engine::Factory* m_factory = nullptr;
        Audio::AudioEngine* m_audio = nullptr;
        std::string m_startOutput;
        std::vector<std::unique_ptr<Engine::Object>> m_objects;
        std::vector<std::unique_ptr<Audio::Voice>> m_voices;
    };
}
