/*
 * Exercises Audio::Voice against an engine on the loopback output: how a record's type word picks
 * mode and class, when Play starts a channel and when it keeps the one it has, and how loops and
 * one-shots differ when a voice shuts down. The tests start sounds by the hash of their file name
 * and look the channel up in m_channels under the same key. Timing comes from rendering counted
 * frames at 48000 per second, so a 10 ms sound is 480 frames. The last test takes the longer path,
 * from an archive through the factory to the removal of the objects.
 */
#include "AudioFixture.h"

#include "builder/ObjectHead.h"
#include "builder/RecordWriter.h"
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
        // The order matters: the base SetUp sets the program folder, from which Start takes the
        // settings path. The sounds are written before any test reads a record, because reading a
        // record is what loads its files.
        void SetUp() override
        {
            AudioFixture::SetUp();
            Start();
            WriteSound("loop.wav", Rate / 100);   // 10 ms
            WriteSound("shot.wav", Rate / 100);
            WriteSound("tune.wav", Rate / 100);
        }

        // The sum of the squared left samples of the next frames of output.
        float Energy(int32_t frames)
        {
            // The output is interleaved stereo, two floats to a frame, so the step of 2 below
            // visits the left samples only. Squaring keeps samples of opposite sign from
            // cancelling: the sum is exactly 0 only when the left side is silent throughout, or so
            // faint that its squares vanish.
            std::vector<float> out(2 * static_cast<size_t>(frames));
            EXPECT_EQ(m_audio->GetSoundSystem()->renderNoOutput(frames, out.data()), ResultOk);
            float sum = 0.0f;
            for (size_t i = 0; i < out.size(); i += 2)
                sum += out[i] * out[i];
            return sum;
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
            // A new name for each case (s0.wav to s7.wav) gives a new key. With one shared name,
            // FindSound could return the sound loaded in the mode of an earlier case.
            const std::string file = "s" + std::to_string(n++) + ".wav";
            WriteSound(file, 100);
            Audio::Voice* voice = MakeVoice(MakeObject(0, 0, 0), {{file, c.type}});
            const uint32_t key = Key(file.c_str());
            // Reading the record already lists the key. The count is taken before the lookup
            // below, since operator[] on a map adds a missing key and would hide its absence.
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

    // A record names files of the sounds folder: a path that leads elsewhere loads nothing,
    // though the file is there, and its key plays nothing.
    TEST_F(VoiceTest, FileNamesWithAFolderADriveOrASeparatorAreNotLoaded)
    {
        m_folder.WriteConstant("Resources/Configs/outside.wav", 100, {0.5f});
        const std::string paths[] = {"..\\Configs\\outside.wav", "../Configs/outside.wav",
                                     m_folder.Path() + "Resources/Configs/outside.wav", "C:outside.wav"};
        for (const std::string& path : paths)
        {
            // Written by hand: the builder refuses such names itself.
            Builder::RecordWriter record;
            // Two sounds follow the count, each as three strings. The refused path comes first and
            // shot.wav second, so finding shot.wav shows that the refused entry was read to its
            // end and the reader stood at the right place for the next one.
            record.UInt(2);
            for (const std::string& file : {path, std::string("shot.wav")})
            {
                record.String("n");
                record.String(file);
                record.String("effect");
            }
            Audio::Voice voice(MakeObject(0, 0, 0));
            voice.Deserialize(*TestSupport::ReaderOver(record.Bytes()));
            const uint32_t key = Key(path.c_str());
            EXPECT_EQ(m_audio->FindSound(key), nullptr) << path;
            // The refused file still gets its place in m_channels. This is checked before Play and
            // operator[], either of which could add the key.
            EXPECT_EQ(voice.m_channels.count(key), 1u) << path;
            voice.Play(key);
            EXPECT_TRUE(voice.m_channels[key].isNull()) << path;
            EXPECT_NE(m_audio->FindSound(Key("shot.wav")), nullptr) << "the record reads on";
        }
    }

    // Each of the 60 passes renders 800 frames, 48000 in all, so the 480-frame loop goes round at
    // least 100 times. A restart would put another channel into m_channels, so finding the first
    // one still there shows that Play left the running sound alone.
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
        // 120 of the sound's 480 frames, so the next Play meets a channel that is still sounding.
        Render(Rate / 400);              // a quarter of the way
        voice->Play(key);
        EXPECT_EQ(voice->m_channels[key], first) << "still playing: not started again";
        // Another 960 frames make 1080, well beyond the 480 of the sound.
        Render(Rate / 50);               // past the end
        EXPECT_FALSE(Playing(first));
        voice->Play(key);
        // The first handle was copied out, so it can be compared with the one that Play has now
        // put in its place.
        EXPECT_NE(voice->m_channels[key], first);
        EXPECT_TRUE(Playing(voice->m_channels[key]));
    }

    TEST_F(VoiceTest, TwoVoicesShareTheSoundAndKeepTheirOwnChannels)
    {
        Audio::Voice* a = MakeVoice(MakeObject(0, 0, 0), {{"loop.wav", "ambient"}});
        Audio::Voice* b = MakeVoice(MakeObject(9, 0, 0), {{"loop.wav", "ambient"}});
        // Both records name the same file and so the same key: the second voice finds the sound
        // already loaded, and the engine counts one.
        EXPECT_EQ(m_audio->GetSoundCount(), 1u);
        const uint32_t key = Key("loop.wav");
        a->Play(key);
        b->Play(key);
        EXPECT_NE(a->m_channels[key], b->m_channels[key]);
        EXPECT_TRUE(Playing(a->m_channels[key]));
        EXPECT_TRUE(Playing(b->m_channels[key]));
        // Stops the loop of the first voice only. The sound is shared but the channels are not, so
        // the other voice must play on.
        a->Shutdown();
        EXPECT_TRUE(Playing(b->m_channels[key]));
    }

    TEST_F(VoiceTest, EmptyRecordStillPlaysLoadedKeys)
    {
        // Loaded straight through the engine, so no record names this file and the voice starts
        // with no keys at all.
        m_audio->LoadSound("shot.wav", Mode3D | ModeLoopOff, Effects);
        Audio::Voice* voice = MakeVoice(MakeObject(0, 0, 0), {});
        EXPECT_TRUE(voice->m_channels.empty());
        voice->Play(Key("shot.wav"));
        EXPECT_TRUE(Playing(voice->m_channels[Key("shot.wav")]));
        voice->Play(Key("never-loaded.wav"));
        // Play lists a key whether or not a sound is found for it: no entries at first, one after
        // shot.wav, two after the unknown file. The size has to be read before the lookup below,
        // which could add the key itself.
        EXPECT_EQ(voice->m_channels.size(), 2u);
        EXPECT_TRUE(voice->m_channels[Key("never-loaded.wav")].isNull());
    }

    TEST_F(VoiceTest, SetVolumeIsTheVoicesOwnShare)
    {
        Audio::Voice* voice = MakeVoice(MakeObject(0, 0, -1), {{"loop.wav", "ambient"}});
        voice->Play(Key("loop.wav"));
        // The file holds one constant value, so the output level depends on the gains alone.
        // Dividing the later level by this one cancels the file's value and the effect of
        // distance, leaving just the two volumes set below.
        const float full = Level();
        m_audio->SetMasterVolume(0.5f);
        voice->SetVolume(0.4f);
        float v = 0;
        voice->m_channels[Key("loop.wav")].getVolume(&v);
        EXPECT_FLOAT_EQ(v, 0.4f);
        // 0.5 from the master times 0.4 from the voice is 0.2. If the master were multiplied into
        // the channel as well, the ratio would be 0.1 and the channel's own volume 0.2 instead of
        // 0.4.
        EXPECT_NEAR(Level() / full, 0.2f, 2e-3f) << "master reaches the channel once, through the group";
    }

    TEST_F(VoiceTest, ShutdownStopsTheLoopsAndLetsTheOneShotsEnd)
    {
        Audio::Voice* voice = MakeVoice(MakeObject(0, 0, -1), {{"loop.wav", "ambient"}, {"tune.wav", "music"}, {"shot.wav", "effect"}});
        for (const char* file : {"loop.wav", "tune.wav", "shot.wav"})
            voice->Play(Key(file));
        // Ambient and music sounds loop and would never end by themselves, so Shutdown has to stop
        // them. The effect ends on its own and is left to do so.
        voice->Shutdown();
        EXPECT_FALSE(Playing(voice->m_channels[Key("loop.wav")]));
        EXPECT_FALSE(Playing(voice->m_channels[Key("tune.wav")]));
        EXPECT_TRUE(Playing(voice->m_channels[Key("shot.wav")]));
        // Renders 240 frames, half of the shot. The 480 rendered next carry it past its end, so
        // the last reading can be exactly 0 only if neither loop is left in the mix.
        EXPECT_GT(Energy(Rate / 200), 0.0f) << "the shot plays on";
        Render(Rate / 100);
        EXPECT_EQ(Energy(Rate / 100), 0.0f) << "and ends; no loop is left";
    }

    TEST_F(VoiceTest, BadRecordsThrowTheReadersException)
    {
        std::vector<uint8_t> good = TestSupport::VoiceRecord({{"shot.wav", "effect"}});
        struct Case
        {
            const char* what;
            std::vector<uint8_t> bytes;
        };
        // A stored size of 4, then a count with all its bits set, then four bytes that cannot hold
        // so many entries. The reader has to fail on the missing bytes instead of trusting the
        // count.
        std::vector<uint8_t> hugeCount = {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
        std::vector<uint8_t> wrongSize = good;
        // The first byte belongs to the stored size of the count, which is 4 in a good record.
        wrongSize[0] = 8;
        const Case cases[] = {
            {"cut in the middle", std::vector<uint8_t>(good.begin(), good.end() - 3)},
            {"a count far beyond the bytes", hugeCount},
            {"the count stored with size 8", wrongSize},
            {"nothing at all", {}},
        };
        for (const Case& c : cases)
        {
            // A new voice for each case, so nothing left by a read that threw is carried into the
            // next one.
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
        // The key is listed though no engine was there to load the file, and Play added nothing to
        // it.
        EXPECT_EQ(voice.m_channels.size(), 1u);
        // Put back before the end of the scope, so the voice's destructor and the fixture's
        // TearDown run with the engine reachable again.
        Engine::g_audioEngine = m_audio;
    }

    // A coin plays its pickup and is removed in the same frame; the factory's next update, first in
    // the frame, shuts its voice down. A radio's loop stops with it.
    TEST_F(VoiceTest, ARemovedObjectsLoopStopsAndItsPickupPlaysToItsEnd)
    {
        WriteSound("pickup.wav", Rate / 4, {0.25f}); // a quarter of a second
        Builder::RecordWriter coin, radio;
        // Writes one object as the factory reads it: the head with its transform, the word that
        // selects the component's creator, then the bytes of the component's own record.
        const auto write = [](Builder::RecordWriter& entry, const char* file, const char* type) {
            Builder::ObjectTransform head;
            head.position = {0, 0, -1};
            Builder::WriteObjectHead(entry, head);
            entry.String("Voice");
            entry.Raw(TestSupport::VoiceRecord({{file, type}}));
        };
        write(coin, "pickup.wav", "effect");
        write(radio, "loop.wav", "ambient");
        const std::string archive = m_folder.Path() + "Objects.zip";
        Builder::WriteZip(archive, {{"Coin", coin.Bytes()}, {"Radio", radio.Bytes()}});
        m_factory->SetArchivePath(archive);
        m_factory->OpenArchive();
        m_factory->LoadObject("Coin");
        m_factory->LoadObject("Radio");
        const auto voiceOf = [&](const char* name) {
            // The component is looked up by the hash of "Audio::Voice", while the archive entry
            // names it "Voice". The two words are not interchangeable.
            Engine::Object* object = m_factory->GetObject(Key(name));
            return object ? object->GetComponentAs<Audio::Voice>(Engine::HashString("Audio::Voice")) : nullptr;
        };
        Audio::Voice* coinVoice = voiceOf("Coin");
        Audio::Voice* radioVoice = voiceOf("Radio");
        ASSERT_NE(coinVoice, nullptr);
        ASSERT_NE(radioVoice, nullptr);
        ASSERT_EQ(m_audio->GetVoices()->size(), 2u);

        radioVoice->Play(Key("loop.wav"));
        // A copy of the handle, because the voice and its m_channels must not be touched once the
        // factory's Update has removed the object.
        const Channel loop = radioVoice->m_channels[Key("loop.wav")];
        coinVoice->Play(Key("pickup.wav"));
        // Queued only: the removal is carried out by the Update below, so the pickup started just
        // before belongs to a voice that is about to go.
        m_factory->QueueRemoval(Key("Coin"));
        m_factory->QueueRemoval(Key("Radio"));
        m_factory->Update();
        EXPECT_TRUE(m_audio->GetVoices()->empty());
        EXPECT_FALSE(Playing(loop)) << "a removed object's loop does not play on where it stood";

        // Frames of 1/60 s of output (rendered here, not by the clock): the pickup sounds on,
        // evenly, through its quarter second (15 frames), then all is quiet.
        std::vector<float> frames;
        // 14 slices of 800 frames are 11200, short of the pickup's 12000, so even the last slice
        // lies wholly inside the sound and can serve as the measure for the others.
        for (int frame = 0; frame < 14; ++frame)
            frames.push_back(Energy(Rate / 60));
        const float steady = frames.back();
        EXPECT_GT(steady, 0.0f);
        for (size_t frame = 0; frame < frames.size(); ++frame)
            EXPECT_NEAR(frames[frame], steady, steady * 0.1f) << "frame " << frame;
        // 1600 more frames make 12800, beyond the pickup's 12000, so the slice measured next has
        // to be silent.
        Render(Rate / 30);
        EXPECT_EQ(Energy(Rate / 60), 0.0f) << "the pickup has ended";
        // The factory loaded these objects, so they are not in the fixture's own lists and its
        // TearDown does not clear them. The test empties the factory and closes the archive
        // itself.
        m_factory->ClearAll();
        m_factory->CloseArchive();
    }
}
