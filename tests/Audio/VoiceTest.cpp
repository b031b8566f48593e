#include "AudioFixture.h"

#include "builder/ObjectHead.h"
#include "builder/ZipWriter.h"
#include "support/RecordingAsserts.h"

namespace
{
    using namespace Platform::Sound;
    using Audio::Ambient;
    using Audio::Effects;
    using Audio::Music;

    class VoiceTest : public TestSupport::AudioFixture
    {
    protected:
        void SetUp() override
        {
            AudioFixture::SetUp();
            Start();
            WriteSound("loop.wav", Rate / 100);   // 10 ms
            WriteSound("shot.wav", Rate / 100);
        }
    };

    TEST_F(VoiceTest, TypeWordChoosesModeAndClass)
    {
        struct Case
        {
            const char* type;
            Mode mode;
            int32_t soundClass;
        };
        const Case cases[] = {
            {"ambient", Mode3D | ModeLoopNormal, Ambient},
            {"Ambient", Mode3D | ModeLoopNormal, Ambient},
            {"music", Mode2D | ModeLoopNormal, Music},
            {"Music", Mode2D | ModeLoopNormal, Music},
            {"AMBIENT", Mode3D | ModeLoopOff, Effects},   // compared whole and case-sensitively
            {"MUSIC", Mode3D | ModeLoopOff, Effects},
            {"effect", Mode3D | ModeLoopOff, Effects},
            {"", Mode3D | ModeLoopOff, Effects},
        };
        int n = 0;
        for (const Case& c : cases)
        {
            const std::string file = "s" + std::to_string(n++) + ".wav";
            WriteSound(file, 100);
            Audio::Voice* voice = MakeVoice(MakeObject(0, 0, 0), {{file, c.type}});
            const uint32_t key = Key(file.c_str());
            ASSERT_EQ(voice->m_channels.count(key), 1u) << c.type;
            EXPECT_TRUE(voice->m_channels[key].isNull()) << "null until first played";
            const Audio::SoundEntry* entry = m_audio->FindSound(key);
            ASSERT_NE(entry, nullptr) << c.type;
            EXPECT_EQ(entry->m_class, c.soundClass) << c.type;
            Mode mode = 0;
            entry->m_sound->getMode(&mode);
            EXPECT_EQ(mode, c.mode) << c.type;
        }
    }

    TEST_F(VoiceTest, LoopingSoundStartsOnceAcrossManyFrames)
    {
        Audio::Voice* voice = MakeVoice(MakeObject(0, 0, -1), {{"loop.wav", "ambient"}});
        const uint32_t key = Key("loop.wav");
        voice->Play(key);
        const Channel first = voice->m_channels[key];
        ASSERT_TRUE(Playing(first));
        for (int frame = 0; frame < 60; ++frame)
        {
            voice->Play(key);
            Render(Rate / 60);
            m_audio->Update(0.0f);
        }
        EXPECT_EQ(voice->m_channels[key], first);
        EXPECT_TRUE(Playing(first));
    }

    TEST_F(VoiceTest, OneShotRestartsOnlyAfterItEnded)
    {
        Audio::Voice* voice = MakeVoice(MakeObject(0, 0, -1), {{"shot.wav", "effect"}});
        const uint32_t key = Key("shot.wav");
        voice->Play(key);
        const Channel first = voice->m_channels[key];
        Render(Rate / 400);              // a quarter of the way
        voice->Play(key);
        EXPECT_EQ(voice->m_channels[key], first) << "still playing: not started again";
        Render(Rate / 50);               // past the end
        EXPECT_FALSE(Playing(first));
        voice->Play(key);
        EXPECT_NE(voice->m_channels[key], first);
        EXPECT_TRUE(Playing(voice->m_channels[key]));
    }

    TEST_F(VoiceTest, TwoVoicesShareTheSoundAndKeepTheirOwnChannels)
    {
        Audio::Voice* a = MakeVoice(MakeObject(0, 0, 0), {{"loop.wav", "ambient"}});
        Audio::Voice* b = MakeVoice(MakeObject(9, 0, 0), {{"loop.wav", "ambient"}});
        EXPECT_EQ(m_audio->GetSoundCount(), 1u);
        const uint32_t key = Key("loop.wav");
        a->Play(key);
        b->Play(key);
        EXPECT_NE(a->m_channels[key], b->m_channels[key]);
        EXPECT_TRUE(Playing(a->m_channels[key]));
        EXPECT_TRUE(Playing(b->m_channels[key]));
        a->Shutdown();
        EXPECT_TRUE(Playing(b->m_channels[key]));
    }

    TEST_F(VoiceTest, EmptyRecordStillPlaysLoadedKeys)
    {
        m_audio->LoadSound("shot.wav", Mode3D | ModeLoopOff, Effects);
        Audio::Voice* voice = MakeVoice(MakeObject(0, 0, 0), {});
        EXPECT_TRUE(voice->m_channels.empty());
        voice->Play(Key("shot.wav"));
        EXPECT_TRUE(Playing(voice->m_channels[Key("shot.wav")]));
        voice->Play(Key("never-loaded.wav"));
        EXPECT_EQ(voice->m_channels.size(), 2u);
        EXPECT_TRUE(voice->m_channels[Key("never-loaded.wav")].isNull());
    }

    TEST_F(VoiceTest, SetVolumeIsTheVoicesOwnShare)
    {
        Audio::Voice* voice = MakeVoice(MakeObject(0, 0, -1), {{"loop.wav", "ambient"}});
        voice->Play(Key("loop.wav"));
        const float full = Level();
        m_audio->SetMasterVolume(0.5f);
        voice->SetVolume(0.4f);
        float v = 0;
        voice->m_channels[Key("loop.wav")].getVolume(&v);
        EXPECT_FLOAT_EQ(v, 0.4f);
        EXPECT_NEAR(Level() / full, 0.2f, 2e-3f) << "master reaches the channel once, through the group";
    }

    TEST_F(VoiceTest, ShutdownStopsTheVoicesChannels)
    {
        Audio::Voice* voice = MakeVoice(MakeObject(0, 0, -1), {{"loop.wav", "ambient"}, {"shot.wav", "effect"}});
        voice->Play(Key("loop.wav"));
        voice->Play(Key("shot.wav"));
        voice->Shutdown();
        for (auto& [key, channel] : voice->m_channels)
            EXPECT_FALSE(Playing(channel));
        EXPECT_NEAR(Level(), 0.0f, 1e-4f);
    }

    TEST_F(VoiceTest, BadRecordsThrowTheReadersException)
    {
        std::vector<uint8_t> good = TestSupport::VoiceRecord({{"shot.wav", "effect"}});
        struct Case
        {
            const char* what;
            std::vector<uint8_t> bytes;
        };
        std::vector<uint8_t> hugeCount = {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
        std::vector<uint8_t> wrongSize = good;
        wrongSize[0] = 8;
        const Case cases[] = {
            {"cut in the middle", std::vector<uint8_t>(good.begin(), good.end() - 3)},
            {"a count far beyond the bytes", hugeCount},
            {"the count stored with size 8", wrongSize},
            {"nothing at all", {}},
        };
        for (const Case& c : cases)
        {
            Audio::Voice voice(MakeObject(0, 0, 0));
            EXPECT_THROW(voice.Deserialize(*TestSupport::ReaderOver(c.bytes)), Engine::Exception) << c.what;
        }
    }

    TEST_F(VoiceTest, WithoutAnAudioEngineTheAccessorAsserts)
    {
        Engine::g_audioEngine = nullptr;
        TestSupport::RecordingAsserts asserts;
        Audio::Voice voice(MakeObject(0, 0, 0));
        voice.Deserialize(*TestSupport::ReaderOver(TestSupport::VoiceRecord({{"shot.wav", "effect"}})));
        voice.Play(Key("shot.wav"));
        EXPECT_TRUE(asserts.Saw("Audio engine is currently not available"));
        EXPECT_EQ(voice.m_channels.size(), 1u);
        Engine::g_audioEngine = m_audio;
    }

    TEST_F(VoiceTest, VoiceFromTheArchiveStopsWhenItsObjectIsRemoved)
    {
        Builder::RecordWriter entry;
        Builder::ObjectTransform head;
        head.position = {0, 0, -1};
        Builder::WriteObjectHead(entry, head);
        entry.String("Voice");
        entry.Raw(TestSupport::VoiceRecord({{"loop.wav", "ambient"}}));
        const std::string archive = m_folder.Path() + "Objects.zip";
        Builder::WriteZip(archive, {{"Radio", entry.Bytes()}});
        m_factory->SetArchivePath(archive);
        m_factory->OpenArchive();
        m_factory->LoadObject("Radio");
        Engine::Object* radio = m_factory->GetObject(Key("Radio"));
        ASSERT_NE(radio, nullptr);
        auto* voice = radio->GetComponentAs<Audio::Voice>(Engine::HashString("Audio::Voice"));
        ASSERT_NE(voice, nullptr);
        ASSERT_EQ(m_audio->GetVoices()->size(), 1u);
        EXPECT_EQ(m_audio->GetVoices()->front(), voice);

        voice->Play(Key("loop.wav"));
        const Channel loop = voice->m_channels[Key("loop.wav")];
        m_factory->QueueRemoval(Key("Radio"));
        m_factory->Update();
        EXPECT_TRUE(m_audio->GetVoices()->empty());
        EXPECT_FALSE(Playing(loop)) << "a removed object's loop does not play on where it stood";
        m_factory->ClearAll();
        m_factory->CloseArchive();
    }
}
