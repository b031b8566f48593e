/*
 * Checks the audio engine from outside: volumes, loading and unloading, playing, pausing, stopping
 * and 3D placement. Each test calls Start, in most cases writes small sound files, and then acts
 * through the engine or through voices set on objects. Results are read from the sound system's
 * groups and channels, from captured standard output, where failed sound calls are reported, or
 * from the measured output level. Levels are compared as ratios to a first measurement in the same
 * test, so the absolute loudness of a test sound does not matter.
 */
#include "AudioFixture.h"

#include "Engine/EngineEvents.h"

namespace
{
    using namespace Platform::Sound;
    using Audio::Ambient;
    using Audio::Effects;
    using Audio::Music;

    // Gives the suite its name. GoogleTest builds a fresh fixture for each test, so no engine,
    // sound or volume carries over, and each test picks its own settings in Start.
    class AudioEngineTest : public TestSupport::AudioFixture {};

    TEST_F(AudioEngineTest, StartsWithoutADeviceOnTheSilentOutput)
    {
        Start();
        EXPECT_NE(m_startOutput.find("The user has no sound drivers! \n"), std::string::npos);
        EXPECT_EQ(m_startOutput.find("FMOD error!"), std::string::npos) << m_startOutput;
        EXPECT_EQ(m_startOutput.find("out of date"), std::string::npos);
        // Starts as a different value from the one expected, so the check cannot pass unless
        // getOutput really writes to it.
        OutputType output = OutputAutoDetect;
        m_audio->GetSoundSystem()->getOutput(&output);
        EXPECT_EQ(output, OutputNoSound);
    }

    TEST_F(AudioEngineTest, ClassVolumesAreClassTimesMaster)
    {
        // The settings are percentages in the order ambient, master, music, effects. With master
        // at 0.8 this gives effects 1.0 x 0.8 = 0.8, music 0.4 x 0.8 = 0.32 and ambient 0.5 x 0.8
        // = 0.4.
        Start("50 80 40 100");
        struct Case
        {
            int32_t soundClass;
            float volume;
        };
        // Class numbers outside the known three have volume zero and are not an error.
        const Case cases[] = {{Effects, 0.8f}, {Music, 0.32f}, {Ambient, 0.4f}, {3, 0.0f}, {-1, 0.0f}};
        for (const Case& c : cases)
            EXPECT_FLOAT_EQ(m_audio->GetClassVolume(c.soundClass), c.volume) << c.soundClass;

        // The groups carry them from the start, not only after a setter ran.
        EXPECT_FLOAT_EQ(Volume(m_audio->GetGroup(Effects)), 0.8f);
        EXPECT_FLOAT_EQ(Volume(m_audio->GetGroup(Music)), 0.32f);
        EXPECT_FLOAT_EQ(Volume(m_audio->GetGroup(Ambient)), 0.4f);
        // An unknown class still gets a group, that of the effects, although its class volume
        // above is zero.
        EXPECT_EQ(m_audio->GetGroup(7), m_audio->GetGroup(Effects));
    }

    // Two limits are told apart here. The setters clamp what they store to 0..1, while a value
    // from the settings file is kept as read and clamped when it is applied to a group.
    TEST_F(AudioEngineTest, SettersClampAndApplyToTheGroups)
    {
        Start("150 100 100 100");
        EXPECT_FLOAT_EQ(m_audio->GetAmbientVolume(), 1.5f);
        EXPECT_FLOAT_EQ(Volume(m_audio->GetGroup(Ambient)), 1.0f) << "clamped where applied";

        m_audio->SetMasterVolume(1.7f);
        EXPECT_FLOAT_EQ(m_audio->GetMasterVolume(), 1.0f);
        m_audio->SetMusicVolume(-0.5f);
        EXPECT_FLOAT_EQ(m_audio->GetMusicVolume(), 0.0f);
        m_audio->SetEffectsVolume(0.3f);
        m_audio->SetMasterVolume(0.5f);
        EXPECT_FLOAT_EQ(Volume(m_audio->GetGroup(Effects)), 0.15f);
        EXPECT_FLOAT_EQ(Volume(m_audio->GetGroup(Music)), 0.0f);
        // The stored 1.5 is multiplied before the clamp: 1.5 x 0.5 = 0.75. Clamping the ambient
        // volume first would give 0.5.
        EXPECT_FLOAT_EQ(Volume(m_audio->GetGroup(Ambient)), 0.75f);
    }

    TEST_F(AudioEngineTest, MusicWithoutAVoiceFollowsTheMusicSlider)
    {
        Start();
        WriteSound("menu.mp3", Rate, {0.5f, 0.5f});
        const uint32_t key = m_audio->LoadMusic("menu.mp3");
        EXPECT_EQ(key, Key("menu.mp3"));
        m_audio->Play(key, nullptr);
        const Channel music = m_audio->GetNoVoiceChannel();
        ASSERT_TRUE(Playing(music));
        ChannelGroup* group = nullptr;
        music.getChannelGroup(&group);
        EXPECT_EQ(group, m_audio->GetGroup(Music));

        const float full = Level();
        // A silent start would make the ratios below meaningless, so the test stops here if
        // nothing is heard.
        ASSERT_GT(full, 0.1f);
        m_audio->SetMusicVolume(0.5f);
        EXPECT_NEAR(Level() / full, 0.5f, 2e-3f);
        m_audio->SetMasterVolume(0.5f);
        EXPECT_NEAR(Level() / full, 0.25f, 2e-3f) << "master and class volume, each applied once";
        float channelVolume = 0;
        music.getVolume(&channelVolume);
        // The sliders act on the group and leave the channel at full volume. If the channel
        // carried them as well, the first ratio above would be 0.25 and not 0.5.
        EXPECT_EQ(channelVolume, 1.0f);
    }

    TEST_F(AudioEngineTest, EffectOnAVoiceHearsItsClassVolumeOnce)
    {
        Start();
        WriteSound("hit.wav", Rate);
        Audio::Voice* voice = MakeVoice(MakeObject(0, 0, -1), {{"hit.wav", "effect"}});
        voice->Play(Key("hit.wav"));
        const float full = Level();
        ASSERT_GT(full, 0.1f);
        // A second copy sounding beside the first would add to the level and push the ratio below
        // above 0.5.
        voice->Play(Key("hit.wav")); // still playing: not restarted
        m_audio->SetEffectsVolume(0.5f);
        EXPECT_NEAR(Level() / full, 0.5f, 2e-3f);
    }

    // The key comes from the file name, and the first load under a key wins. A later load with
    // another mode or class returns the same key and leaves the entry as it was.
    TEST_F(AudioEngineTest, LoadLooksInTheTableFirst)
    {
        Start();
        WriteSound("step.wav", 100);
        const uint32_t key = m_audio->LoadSound("step.wav", Mode3D | ModeLoopOff, Effects);
        const Audio::SoundEntry* first = m_audio->FindSound(key);
        ASSERT_NE(first, nullptr);

        // A second load neither decodes again nor replaces the entry: the file may even be gone.
        std::filesystem::remove(m_folder.Path() + "Resources/Sounds/step.wav");
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(m_audio->LoadSound("step.wav", Mode3D | ModeLoopNormal, Ambient), key);
        // A try at reading the removed file would print an FMOD error, so silence shows that the
        // table answered.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(m_audio->FindSound(key), first);
        EXPECT_EQ(first->m_class, Effects);
        EXPECT_EQ(m_audio->GetSoundCount(), 1u);
    }

    // The distances depend on the class the sound is loaded with. Effects have both limits at 1,
    // ambient sounds reach from 1 to 160, and music keeps what the sound system gives it.
    TEST_F(AudioEngineTest, DistancesByClass)
    {
        Start();
        WriteSound("a.wav", 100);
        struct Case
        {
            const char* file;
            Mode mode;
            int32_t soundClass;
            float minDistance, maxDistance;
        };
        const Case cases[] = {
            {"e.wav", Mode3D | ModeLoopOff, Effects, 1, 1},
            {"m.wav", Mode2D | ModeLoopNormal, Music, 1, 10000},   // the sound system's defaults
            {"a.wav", Mode3D | ModeLoopNormal, Ambient, 1, 160},
        };
        for (const Case& c : cases)
        {
            WriteSound(c.file, 100);
            const Audio::SoundEntry* entry = m_audio->FindSound(m_audio->LoadSound(c.file, c.mode, c.soundClass));
            ASSERT_NE(entry, nullptr) << c.file;
            float lo = 0, hi = 0;
            entry->m_sound->get3DMinMaxDistance(&lo, &hi);
            EXPECT_EQ(lo, c.minDistance) << c.file;
            EXPECT_EQ(hi, c.maxDistance) << c.file;
        }
    }

    // A failed load prints one error line and still returns the key, so callers cannot tell
    // failure from the return value; FindSound can. Nothing is filed for the key, which lets a
    // later load try again.
    TEST_F(AudioEngineTest, FailedLoadIsReportedAndNotFiled)
    {
        Start();
        ::testing::internal::CaptureStdout();
        const uint32_t key = m_audio->LoadSound("missing.wav", Mode3D, Effects);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string("FMOD error!") + std::to_string(ResultFileNotFound) + ErrorString(ResultFileNotFound) + "\n");
        EXPECT_EQ(key, Key("missing.wav"));
        EXPECT_EQ(m_audio->FindSound(key), nullptr);

        ::testing::internal::CaptureStdout();
        // Playing a key with no entry does nothing: no message, and the shared channel stays null.
        m_audio->Play(key, nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(m_audio->GetNoVoiceChannel().isNull());

        // Once the file is there, the next load files it.
        WriteSound("missing.wav", 100);
        ::testing::internal::CaptureStdout();
        m_audio->LoadSound("missing.wav", Mode3D, Effects);
        ::testing::internal::GetCapturedStdout();
        EXPECT_NE(m_audio->FindSound(key), nullptr);
    }

    // Unloading a sound that is still playing also ends its channel. The key can be loaded again
    // afterwards and is the same as before, since it depends on the name.
    TEST_F(AudioEngineTest, UnloadReleasesTheSound)
    {
        Start();
        WriteSound("menu.wav", Rate, {0.5f, 0.5f});
        const uint32_t key = m_audio->LoadMusic("menu.wav");
        m_audio->Play(key, nullptr);
        ASSERT_TRUE(Playing(m_audio->GetNoVoiceChannel()));
        m_audio->UnloadSound(key);
        EXPECT_EQ(m_audio->GetSoundCount(), 0u);
        EXPECT_FALSE(Playing(m_audio->GetNoVoiceChannel())) << "released, so it stops";
        EXPECT_NEAR(Level(), 0.0f, 1e-4f);
        m_audio->UnloadSound(key); // unknown now: nothing
        EXPECT_EQ(m_audio->LoadMusic("menu.wav"), key);
        EXPECT_EQ(m_audio->GetSoundCount(), 1u);
    }

    // After the first Shutdown the groups are null and the sound table is empty, so later calls,
    // setters included, must cope with having no groups.
    TEST_F(AudioEngineTest, ShutdownTwiceReleasesOnce)
    {
        Start();
        WriteSound("x.wav", 100);
        m_audio->LoadSound("x.wav", Mode3D, Effects);
        m_audio->Shutdown();
        EXPECT_EQ(m_audio->GetGroup(Effects), nullptr);
        EXPECT_EQ(m_audio->GetGroup(Music), nullptr);
        EXPECT_EQ(m_audio->GetSoundCount(), 0u);
        m_audio->Shutdown(); // and the destructor a third time, in TearDown
        m_audio->SetMasterVolume(0.5f); // no groups left: nothing to apply
    }

    // Two voices share one looping sound, so stopping has to reach each voice's own channel, and
    // the music that plays without a voice as well.
    TEST_F(AudioEngineTest, StopAllStopsVoicesAndTheSharedChannel)
    {
        Start();
        WriteSound("loop.wav", 480);
        WriteSound("menu.wav", Rate, {0.5f, 0.5f});
        Audio::Voice* a = MakeVoice(MakeObject(0, 0, 0), {{"loop.wav", "ambient"}});
        Audio::Voice* b = MakeVoice(MakeObject(5, 0, 0), {{"loop.wav", "ambient"}});
        a->Play(Key("loop.wav"));
        b->Play(Key("loop.wav"));
        m_audio->Play(m_audio->LoadMusic("menu.wav"), nullptr);
        m_audio->StopAll();
        EXPECT_FALSE(Playing(a->m_channels[Key("loop.wav")]));
        EXPECT_FALSE(Playing(b->m_channels[Key("loop.wav")]));
        EXPECT_FALSE(Playing(m_audio->GetNoVoiceChannel()));

        // And the level's clean request does the same.
        a->Play(Key("loop.wav"));
        // Confirms that the voice can play again after StopAll, so that the silence after the
        // event is the event's doing.
        ASSERT_TRUE(Playing(a->m_channels[Key("loop.wav")]));
        Engine::Send<Engine::FactoryCleanEvent>("Level", 0);
        EXPECT_FALSE(Playing(a->m_channels[Key("loop.wav")]));
    }

    TEST_F(AudioEngineTest, TogglePausePausesVoiceChannelsOnly)
    {
        Start();
        WriteSound("loop.wav", 480);
        WriteSound("menu.wav", Rate, {0.5f, 0.5f});
        Audio::Voice* voice = MakeVoice(MakeObject(0, 0, 0), {{"loop.wav", "Ambient"}});
        voice->Play(Key("loop.wav"));
        m_audio->Play(m_audio->LoadMusic("menu.wav"), nullptr);
        const Channel loop = voice->m_channels[Key("loop.wav")];

        // Starts from false, so a failed query reads as not paused.
        auto paused = [](const Channel& c) {
            bool p = false;
            c.getPaused(&p);
            return p;
        };
        m_audio->TogglePause();
        EXPECT_TRUE(m_audio->IsPaused());
        EXPECT_TRUE(paused(loop));
        EXPECT_FALSE(paused(m_audio->GetNoVoiceChannel()));
        // Renders on while paused, to show that the held channel is not dropped in the meantime.
        Render(Rate);
        EXPECT_TRUE(Playing(loop)) << "paused counts as playing";

        m_audio->TogglePause();
        EXPECT_FALSE(m_audio->IsPaused());
        EXPECT_FALSE(paused(loop));
    }

    // The owners stand 1, 2 and 40 units from the listener. Ambient sounds fall off as one over
    // the distance from their minimum of 1, giving 0.5 and 0.025 of the first level, while effects
    // keep the same level throughout.
    TEST_F(AudioEngineTest, EffectsNeverFadeAmbientFallsOffWithDistance)
    {
        Start();
        WriteSound("shot.wav", OutlastsAnUpdate);
        WriteSound("wind.wav", OutlastsAnUpdate);
        Engine::Object* near = MakeObject(0, 0, -1);
        Engine::Object* far = MakeObject(0, 0, -2);
        Engine::Object* veryFar = MakeObject(0, 0, -40);
        struct Case
        {
            const char* type;
            const char* file;
            float ratioAt2, ratioAt40;
        };
        const Case cases[] = {{"effect", "shot.wav", 1.0f, 1.0f}, {"ambient", "wind.wav", 0.5f, 1.0f / 40}};
        for (const Case& c : cases)
        {
            float levels[3];
            Engine::Object* owners[3] = {near, far, veryFar};
            for (int i = 0; i < 3; ++i)
            {
                Audio::Voice* voice = MakeVoice(owners[i], {{c.file, c.type}});
                voice->Play(Key(c.file));
                // The update carries the owner's place to the channel, so it must come before the
                // level is read.
                m_audio->Update(0.0f);
                levels[i] = Level();
                voice->m_channels[Key(c.file)].stop(); // the next level is the next voice's alone
            }
            ASSERT_GT(levels[0], 0.05f) << c.type;
            EXPECT_NEAR(levels[1] / levels[0], c.ratioAt2, 2e-3f) << c.type;
            EXPECT_NEAR(levels[2] / levels[0], c.ratioAt40, 2e-3f) << c.type;
        }
    }

    TEST_F(AudioEngineTest, ChannelsFollowTheirOwnersAndTheListenerFollowsThePlayer)
    {
        Start();
        WriteSound("wind.wav", OutlastsAnUpdate);
        Engine::Object* owner = MakeObject(0, 0, -1);
        Audio::Voice* voice = MakeVoice(owner, {{"wind.wav", "ambient"}});
        voice->Play(Key("wind.wav"));
        m_audio->Update(0.0f);
        const float close = Level();

        // From 1 unit away to 4: the ambient level should drop to a quarter. The new place and
        // velocity reach the channel in the next Update, not at the assignment.
        owner->m_position = D3DXVECTOR3(0, 0, -4);
        owner->m_velocity = D3DXVECTOR3(1, 2, 3);
        m_audio->Update(0.0f);
        Vector position, velocity;
        ASSERT_EQ(voice->m_channels[Key("wind.wav")].get3DAttributes(&position, &velocity), ResultOk);
        EXPECT_EQ(position.z, -4.0f);
        EXPECT_EQ(velocity.y, 2.0f);
        EXPECT_NEAR(Level() / close, 0.25f, 2e-3f);

        // Moves the listener to within 1 unit of the owner at z = -4, the same distance as at the
        // start, so the first level must come back.
        m_audio->SetListener(D3DXVECTOR3(0, 0, -3), D3DXVECTOR3(), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
        m_audio->Update(0.0f);
        EXPECT_NEAR(Level() / close, 1.0f, 2e-3f);
    }

    TEST_F(AudioEngineTest, EndedOneShotsAreNotMovedOrReported)
    {
        Start();
        WriteSound("blip.wav", 100);
        Audio::Voice* voice = MakeVoice(MakeObject(0, 0, -1), {{"blip.wav", "effect"}});
        voice->Play(Key("blip.wav"));
        // The sound is 100 samples long, so rendering 1024 takes it well past its end. The voice
        // is not told, and the updates that follow must cope with the finished channel.
        Render(1024);
        ::testing::internal::CaptureStdout();
        for (int frame = 0; frame < 5; ++frame)
            m_audio->Update(0.0f);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    }

    // A null argument starts the engine without a settings file; master and all three classes then
    // stand at 1.0.
    TEST_F(AudioEngineTest, MissingSettingsFileGivesFullVolumes)
    {
        Start(nullptr);
        EXPECT_EQ(m_audio->GetMasterVolume(), 1.0f);
        EXPECT_EQ(m_audio->GetMusicVolume(), 1.0f);
        EXPECT_EQ(m_audio->GetEffectsVolume(), 1.0f);
        EXPECT_EQ(m_audio->GetAmbientVolume(), 1.0f);
    }
}
