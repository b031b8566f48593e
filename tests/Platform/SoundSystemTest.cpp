// The sound system on the loopback device: rendering a chosen number of frames steps time, and the
// rendered samples show what each channel's gain and place came to.
#include "Platform/Sound.h"

#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
    using namespace Platform::Sound;

    // Frames the mixer renders per second, so frame counts in the tests read as durations: Rate is
    // one second and Rate / 10 is 4800 frames, a tenth of a second.
    constexpr int32_t Rate = 48000;

    // Gives each test its own initialised system and its own folder of generated wave files. Tests
    // act through m_system and channel handles, then call renderNoOutput to move time on, or
    // Listen to measure the result. Nothing depends on an audio device or, except in the update
    // test, on the clock.
    class SoundSystemTest : public ::testing::Test
    {
    protected:
        void SetUp() override { Start(200); }
        // Runs before the fixture's members are destroyed, so the folder object outlives the
        // system that loaded from it. The null check serves the test that has already released the
        // system itself.
        void TearDown() override
        {
            if (m_system)
                m_system->release();
        }

        // Can be called again inside a test to get a different channel count. The earlier system
        // is released first, so sounds and channels taken from it must not be used afterwards;
        // load sounds after the call.
        void Start(int32_t channels)
        {
            if (m_system)
                m_system->release();
            ASSERT_EQ(SystemCreate(&m_system), ResultOk);
            // The output has to be chosen before init: once initialised, setOutput answers
            // ResultInitialized. Without a real output, time only moves when a test renders or
            // calls update.
            ASSERT_EQ(m_system->setOutput(OutputNoSound), ResultOk);
            // Float samples let Listen read the rendered buffer directly as floats.
            ASSERT_EQ(m_system->setSoftwareFormat(Rate, SampleFormatPcmFloat, 0, 0, ResamplerLinear), ResultOk);
            // With right-handed axes and the forward vector (0, 0, -1) used in these tests, a
            // sound straight ahead has a negative z.
            ASSERT_EQ(m_system->init(channels, Init3DRightHanded), ResultOk);
            ASSERT_EQ(m_system->set3DSettings(0.0f, 20.0f, 1.0f), ResultOk);
        }

        // Uses EXPECT because a fatal ASSERT can't be used in a function that returns a value. A
        // failed load is therefore recorded, and the pointer passed back is whatever createSound
        // left in it.
        Sound* Load(const std::string& path, Mode mode)
        {
            Sound* sound = nullptr;
            EXPECT_EQ(m_system->createSound(path.c_str(), mode, &sound), ResultOk);
            return sound;
        }

        // A long looping constant mono sound, the probe for gains.
        Sound* Tone(Mode mode = Mode3D | ModeLoopNormal, float value = 0.5f)
        {
            // The counter gives each tone its own file name (tone0.wav, tone1.wav), so two tones
            // in one test don't overwrite each other. The single value makes the file mono.
            return Load(m_folder.WriteConstant("tone" + std::to_string(m_files++) + ".wav", Rate, {value}), mode);
        }

        // Lets the system choose the slot and returns the handle by value. Start paused when the
        // channel must be set up before any time passes for it.
        Channel Play(Sound* sound, bool paused = false)
        {
            Channel channel;
            EXPECT_EQ(m_system->playSound(ChannelFree, sound, paused, &channel), ResultOk);
            return channel;
        }

        // The left and right output once gain changes have settled (the mixer's filters take a
        // few thousand frames to come within 1e-5 of a new level).
        std::pair<float, float> Listen()
        {
            // Two floats per frame, left then right, so 8192 frames need 16384 floats. Only the
            // last frame, at indexes 16382 and 16383, is returned, because earlier ones may still
            // be moving towards the new level. Each call also moves time on by 8192 frames, so the
            // sound measured should loop.
            std::vector<float> out(2 * 8192);
            EXPECT_EQ(m_system->renderNoOutput(8192, out.data()), ResultOk);
            return {out[out.size() - 2], out[out.size() - 1]};
        }

        // The result code is ignored on purpose: for an ended, stopped or null handle isPlaying
        // returns ResultInvalidHandle and still writes false. Starting from true means a false
        // answer was really written by the call.
        bool Playing(const Channel& channel)
        {
            bool playing = true;
            channel.isPlaying(&playing);
            return playing;
        }

        // Owned by the fixture. A test that releases it early must set it to null, or TearDown
        // would release it a second time.
        System* m_system = nullptr;
        TestSupport::SoundFolder m_folder;
        int m_files = 0;
    };

    TEST_F(SoundSystemTest, VersionIsAtLeastTheOneTheEngineNeeds)
    {
        uint32_t version = 0;
        ASSERT_EQ(m_system->getVersion(&version), ResultOk);
        EXPECT_GE(version, 0x43202u);
    }

    TEST_F(SoundSystemTest, OpenALSoftsNullDeviceIsNoDriver)
    {
        // The tests run with ALSOFT_DRIVERS=null: the only device plays to nowhere.
        System* probe = nullptr;
        // A second system, never initialised, which shows that drivers can be counted before init.
        // The fixture doesn't know about it, so the test releases it.
        ASSERT_EQ(SystemCreate(&probe), ResultOk);
        // Starts at -1 so that the 0 expected below must have been written by the call.
        int32_t drivers = -1;
        EXPECT_EQ(probe->getNumDrivers(&drivers), ResultOk);
        EXPECT_EQ(drivers, 0);
        char name[16];
        // With no drivers, even index 0 is out of range.
        EXPECT_EQ(probe->getDriverInfo(0, name, sizeof name), ResultInvalidParam);
        probe->release();
    }

    TEST_F(SoundSystemTest, ChannelLifeCycle)
    {
        // A tenth of a second, played once.
        Sound* shot = Load(m_folder.WriteConstant("shot.wav", Rate / 10, {0.5f}), Mode3D | ModeLoopOff);
        Channel channel = Play(shot, true);
        ASSERT_FALSE(channel.isNull());

        bool paused = false;
        EXPECT_EQ(channel.getPaused(&paused), ResultOk);
        EXPECT_TRUE(paused);
        // Renders a full second, ten times the length of the sound. If time ran for a paused
        // channel, it would have ended here.
        m_system->renderNoOutput(Rate, nullptr);
        EXPECT_TRUE(Playing(channel)) << "paused counts as playing, and time does not run for it";

        EXPECT_EQ(channel.setPaused(false), ResultOk);
        // 2400 of the 4800 frames, so the channel is halfway through and still plays.
        m_system->renderNoOutput(Rate / 20, nullptr);
        EXPECT_TRUE(Playing(channel));
        // Brings the total to 2400 + 2656 = 5056 frames. The extra 256 carry the render clearly
        // past the end at 4800 instead of stopping exactly on it.
        m_system->renderNoOutput(Rate / 20 + 256, nullptr);
        bool playing = true;
        // A channel that ends by itself invalidates its handle just as stop does, so later calls
        // such as setVolume are refused too.
        EXPECT_EQ(channel.isPlaying(&playing), ResultInvalidHandle);
        EXPECT_FALSE(playing);
        EXPECT_EQ(channel.setVolume(0.5f), ResultInvalidHandle);
    }

    TEST_F(SoundSystemTest, UpdateRendersWallTimeWithoutOutput)
    {
        Sound* shot = Load(m_folder.WriteConstant("blip.wav", Rate / 100, {0.5f}), Mode2D);
        Channel channel = Play(shot);
        EXPECT_TRUE(Playing(channel));
        // The sound lasts 480 frames, or 10 ms. Sleeping for 60 ms leaves a wide margin, so the
        // single update below must render past its end.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(m_system->update(), ResultOk);
        EXPECT_FALSE(Playing(channel));
    }

    TEST_F(SoundSystemTest, LoopingChannelPlaysOnUntilStopped)
    {
        Sound* loop = Load(m_folder.WriteConstant("loop.wav", Rate / 100, {0.5f}), Mode2D | ModeLoopNormal);
        Channel channel = Play(loop);
        // One second is 100 passes through the 480-frame loop.
        m_system->renderNoOutput(Rate, nullptr);
        EXPECT_TRUE(Playing(channel));
        EXPECT_EQ(channel.stop(), ResultOk);
        EXPECT_FALSE(Playing(channel));
        // The first stop already made the handle stale, so stopping twice is an error code and not
        // a silent success.
        EXPECT_EQ(channel.stop(), ResultInvalidHandle);
    }

    TEST_F(SoundSystemTest, StaleHandleNeverTouchesTheReusedSlot)
    {
        // With a single channel, the second sound has to take the slot the first one gave up. That
        // is the only way to be sure the old handle points at a reused slot.
        Start(1);
        Sound* a = Tone();
        Sound* b = Tone();
        Channel old = Play(a);
        ASSERT_EQ(old.stop(), ResultOk);
        Channel fresh = Play(b);
        ASSERT_FALSE(fresh.isNull());
        // Both handles refer to the same slot, so they must differ by more than the slot they
        // name.
        EXPECT_NE(old, fresh);

        EXPECT_EQ(old.setVolume(0.0f), ResultInvalidHandle);
        EXPECT_EQ(old.setPaused(true), ResultInvalidHandle);
        EXPECT_EQ(old.stop(), ResultInvalidHandle);
        const Vector far{0, 0, -1000};
        EXPECT_EQ(old.set3DAttributes(&far, nullptr), ResultInvalidHandle);

        // The new channel must still have its starting state: volume 1, not paused, position z 0.
        // Each variable begins with a different value, so a getter that wrote nothing would fail
        // the test. Had the old handle got through, these would read 0, true and -1000.
        float volume = 0;
        EXPECT_EQ(fresh.getVolume(&volume), ResultOk);
        EXPECT_EQ(volume, 1.0f);
        bool paused = true;
        EXPECT_EQ(fresh.getPaused(&paused), ResultOk);
        EXPECT_FALSE(paused);
        EXPECT_TRUE(Playing(fresh));
        Vector position{1, 1, 1};
        EXPECT_EQ(fresh.get3DAttributes(&position, nullptr), ResultOk);
        EXPECT_EQ(position.z, 0.0f);
    }

    TEST_F(SoundSystemTest, NullChannelAnswersAnErrorToEveryCall)
    {
        // A default-constructed handle is null, and it needs no system behind it to answer.
        Channel none;
        ASSERT_TRUE(none.isNull());
        float volume = 1;
        bool flag = true;
        Vector v;
        ChannelGroup* group = nullptr;
        EXPECT_EQ(none.getVolume(&volume), ResultInvalidHandle);
        EXPECT_EQ(none.setVolume(0.5f), ResultInvalidHandle);
        EXPECT_EQ(none.getPaused(&flag), ResultInvalidHandle);
        EXPECT_EQ(none.setPaused(true), ResultInvalidHandle);
        EXPECT_EQ(none.stop(), ResultInvalidHandle);
        EXPECT_EQ(none.isPlaying(&flag), ResultInvalidHandle);
        // isPlaying writes false even though it returns an error, which the Playing helper relies
        // on.
        EXPECT_FALSE(flag);
        EXPECT_EQ(none.set3DAttributes(&v, &v), ResultInvalidHandle);
        EXPECT_EQ(none.get3DAttributes(&v, &v), ResultInvalidHandle);
        EXPECT_EQ(none.setChannelGroup(nullptr), ResultInvalidHandle);
        EXPECT_EQ(none.getChannelGroup(&group), ResultInvalidHandle);
    }

    TEST_F(SoundSystemTest, HandleOutlivingItsSystemIsStale)
    {
        Channel channel = Play(Tone());
        m_system->release();
        // Keeps TearDown from releasing the system again. The handle is used after this point and
        // must recognise that its system is gone without reaching into it.
        m_system = nullptr;
        EXPECT_EQ(channel.setVolume(0.5f), ResultInvalidHandle);
        EXPECT_FALSE(Playing(channel));
    }

    TEST_F(SoundSystemTest, GainIsChannelVolumeTimesGroupVolume)
    {
        Sound* tone = Tone(Mode3D | ModeLoopNormal);
        // Equal minimum and maximum distances switch fading off, so the levels below depend on the
        // volumes alone.
        ASSERT_EQ(tone->set3DMinMaxDistance(1, 1), ResultOk);
        Channel channel = Play(tone);
        const Vector ahead{0, 0, -1};
        channel.set3DAttributes(&ahead, nullptr);
        // The level at full volume is measured, not assumed, because panning also scales the
        // output. Later expectations are fractions of it.
        const float full = Listen().first;
        ASSERT_GT(full, 0.1f);

        ChannelGroup* group = nullptr;
        ASSERT_EQ(m_system->createChannelGroup("SFX", &group), ResultOk);
        channel.setChannelGroup(group);
        channel.setVolume(0.5f);
        group->setVolume(0.5f);
        // 0.5 for the channel times 0.5 for the group gives 0.25.
        EXPECT_NEAR(Listen().first, 0.25f * full, 1e-4f);

        // Both clamp to [0, 1].
        group->setVolume(3.0f);
        float volume = 0;
        group->getVolume(&volume);
        EXPECT_EQ(volume, 1.0f);
        channel.setVolume(7.0f);
        channel.getVolume(&volume);
        EXPECT_EQ(volume, 1.0f);
        EXPECT_NEAR(Listen().first, full, 1e-4f);
        channel.setVolume(-2.0f);
        channel.getVolume(&volume);
        EXPECT_EQ(volume, 0.0f);
        EXPECT_NEAR(Listen().first, 0.0f, 1e-5f);

        // A released group leaves its channels at their own volume.
        channel.setVolume(0.5f);
        group->setVolume(0.2f);
        group->release();
        // Starts as a non-null pointer, so the null checked below must have been written by
        // getChannelGroup. It is compared but never dereferenced.
        ChannelGroup* after = group;
        EXPECT_EQ(channel.getChannelGroup(&after), ResultOk);
        EXPECT_EQ(after, nullptr);
        // Half volume comes from the channel alone. If the released group's 0.2 still applied, the
        // level would be 0.1 of full.
        EXPECT_NEAR(Listen().first, 0.5f * full, 1e-4f);
    }

    TEST_F(SoundSystemTest, PositionalSoundsAreMonoAnd2DSoundsKeepStereo)
    {
        // Two values make a stereo file, 0.8 on the left and 0.2 on the right. Their average, 0.5,
        // is the default value of Tone, which allows the comparison with a mono file below.
        const std::string path = m_folder.WriteConstant("wide.wav", Rate, {0.8f, 0.2f});
        Sound* placed = Load(path, Mode3D | ModeLoopNormal);
        Channel channel = Play(placed);
        const Vector ahead{0, 0, -1};
        channel.set3DAttributes(&ahead, nullptr);
        auto [left, right] = Listen();
        EXPECT_GT(left, 0.1f);
        EXPECT_NEAR(left, right, 1e-5f) << "the downmix plays the same on both sides straight ahead";
        // Each sound is stopped before the next is measured, since Listen hears the sum of all
        // that plays.
        channel.stop();

        // The same loudness as a mono file of the average, 0.5.
        Channel reference = Play(Tone());
        reference.set3DAttributes(&ahead, nullptr);
        EXPECT_NEAR(Listen().first, left, 1e-3f);
        reference.stop();

        Sound* flat = Load(path, Mode2D | ModeLoopNormal);
        Play(flat);
        auto [flatLeft, flatRight] = Listen();
        // The file's sides are 0.6 apart. Asking for a gap of 0.3 proves the sides were kept
        // separate without fixing the exact 2D gain.
        EXPECT_GT(flatLeft, flatRight + 0.3f);
    }

    // The expected ratio is the minimum distance divided by the distance, after the distance is
    // held between minimum and maximum. At distance 4 with 1..160 it is 1 / 4; at 1000 the
    // distance is held at 160, giving 1 / 160; at 0.5 it is held at 1, giving 1.
    TEST_F(SoundSystemTest, InverseRolloffBetweenMinAndMaxDistance)
    {
        struct Case
        {
            float minDistance, maxDistance, distance, ratio; // ratio to the gain at distance 1
        };
        const Case cases[] = {
            {1, 1, 1, 1.0f},          // effects never fade
            {1, 1, 50, 1.0f},
            {1, 1, 0.2f, 1.0f},
            {1, 160, 2, 0.5f},        // ambient
            {1, 160, 4, 0.25f},
            {1, 160, 160, 1.0f / 160},
            {1, 160, 1000, 1.0f / 160}, // holds beyond the maximum
            {1, 160, 0.5f, 1.0f},     // full inside the minimum
        };
        Sound* tone = Tone();
        const Vector ahead{0, 0, -1};
        tone->set3DMinMaxDistance(1, 1);
        Channel reference = Play(tone);
        reference.set3DAttributes(&ahead, nullptr);
        // The reference level, taken at distance 1 with fading off. Each case is divided by it, so
        // the panning gain cancels out.
        const float full = Listen().first;
        reference.stop();
        ASSERT_GT(full, 0.1f);

        for (const Case& c : cases)
        {
            ASSERT_EQ(tone->set3DMinMaxDistance(c.minDistance, c.maxDistance), ResultOk);
            Channel channel = Play(tone);
            const Vector at{0, 0, -c.distance};
            channel.set3DAttributes(&at, nullptr);
            EXPECT_NEAR(Listen().first / full, c.ratio, 1e-3f) << c.minDistance << ".." << c.maxDistance << " at " << c.distance;
            // Without this, the next case would be measured with this channel still in the mix.
            channel.stop();
        }
        // A maximum below the minimum is refused, and so is a minimum of 0, which would leave the
        // inverse law with nothing to scale from.
        EXPECT_EQ(tone->set3DMinMaxDistance(2, 1), ResultInvalidParam);
        EXPECT_EQ(tone->set3DMinMaxDistance(0, 1), ResultInvalidParam);
    }

    TEST_F(SoundSystemTest, ListenerPlaceSetsTheDistance)
    {
        Sound* tone = Tone();
        tone->set3DMinMaxDistance(1, 160);
        Channel channel = Play(tone);
        const Vector at{10, 0, -4};
        channel.set3DAttributes(&at, nullptr);
        // The listener stands at z = -3 and the sound at z = -4 with the same x, so they are 1
        // apart. Moving the listener back to z = 0 makes it 4, and the gain falls to 1 / 4. The
        // sound stays straight ahead both times, so panning doesn't affect the ratio.
        const Vector listener{10, 0, -3}, still{}, forward{0, 0, -1}, up{0, 1, 0};
        ASSERT_EQ(m_system->set3DListenerAttributes(0, &listener, &still, &forward, &up), ResultOk);
        const float near = Listen().first;
        const Vector back{10, 0, 0};
        m_system->set3DListenerAttributes(0, &back, nullptr, nullptr, nullptr);
        EXPECT_NEAR(Listen().first / near, 0.25f, 1e-3f);

        const Vector zero{};
        const Vector nan{NAN, 0, 0};
        // Refused in turn: a forward vector without length, a forward vector parallel to up, which
        // defines no sideways axis, a position that is not a number, and a listener index other
        // than 0.
        EXPECT_EQ(m_system->set3DListenerAttributes(0, nullptr, nullptr, &zero, &up), ResultInvalidVector);
        EXPECT_EQ(m_system->set3DListenerAttributes(0, nullptr, nullptr, &up, &up), ResultInvalidVector);
        EXPECT_EQ(m_system->set3DListenerAttributes(0, &nan, nullptr, nullptr, nullptr), ResultInvalidVector);
        EXPECT_EQ(m_system->set3DListenerAttributes(1, &back, nullptr, nullptr, nullptr), ResultInvalidParam);
        EXPECT_NEAR(Listen().first / near, 0.25f, 1e-3f) << "refused calls change nothing";
    }

    TEST_F(SoundSystemTest, TwoDSoundsFollowTheListenerAtFullGain)
    {
        Sound* flat = Tone(Mode2D | ModeLoopNormal);
        Channel channel = Play(flat);
        const float here = Listen().first;
        // Moves the listener and then the channel far away. Either move would make a 3D sound fade
        // or pan, but the 2D sound must keep its level.
        const Vector far{5000, 0, 0};
        m_system->set3DListenerAttributes(0, &far, nullptr, nullptr, nullptr);
        const Vector elsewhere{-300, 0, 0};
        channel.set3DAttributes(&elsewhere, nullptr);
        EXPECT_NEAR(Listen().first, here, 1e-5f);
    }

    TEST_F(SoundSystemTest, ReleasingASoundStopsItsChannels)
    {
        Sound* tone = Tone();
        Channel channel = Play(tone);
        // Releasing the sound while its channel plays is allowed: the channel stops and its handle
        // goes stale. The silence checked below shows the mixer has let go of it as well.
        EXPECT_EQ(tone->release(), ResultOk);
        EXPECT_FALSE(Playing(channel));
        EXPECT_NEAR(Listen().first, 0.0f, 1e-5f);
    }

    TEST_F(SoundSystemTest, ChannelsRunOutAndComeBack)
    {
        // Two channels are few enough to run out of with two sounds.
        Start(2);
        Sound* shot = Load(m_folder.WriteConstant("tick.wav", 480, {0.5f}), Mode2D);
        Channel a = Play(shot), b = Play(shot);
        Channel c;
        EXPECT_EQ(m_system->playSound(ChannelFree, shot, false, &c), ResultChannelAlloc);
        EXPECT_TRUE(c.isNull());
        // 1024 frames are more than the sound's 480, so both channels end and free their slots. No
        // stop call is needed.
        m_system->renderNoOutput(1024, nullptr);
        EXPECT_EQ(m_system->playSound(ChannelFree, shot, false, &c), ResultOk) << "ended channels are free again";
        EXPECT_FALSE(Playing(a));
        EXPECT_FALSE(Playing(b));
        EXPECT_TRUE(Playing(c));
    }

    TEST_F(SoundSystemTest, LoadFailuresAndOrderOfCalls)
    {
        // A non-null marker that is never dereferenced. It shows that a failed createSound sets
        // the pointer to null and doesn't leave it as it was.
        Sound* sound = reinterpret_cast<Sound*>(1);
        EXPECT_EQ(m_system->createSound((m_folder.Path() + "nothing.wav").c_str(), Mode3D, &sound), ResultFileNotFound);
        EXPECT_EQ(sound, nullptr);
        EXPECT_EQ(m_system->createSound(m_folder.WriteBytes("bad.ogg", "OggS but not really").c_str(), Mode3D, &sound),
                  ResultFormat);
        EXPECT_EQ(m_system->init(10, 0), ResultInitialized);
        EXPECT_EQ(m_system->setOutput(OutputAutoDetect), ResultInitialized);
        Channel channel;
        EXPECT_EQ(m_system->playSound(ChannelFree, nullptr, false, &channel), ResultInvalidParam);
        // The sound is valid here, so the refusal is about the channel argument: naming a channel
        // number in place of ChannelFree isn't accepted.
        EXPECT_EQ(m_system->playSound(3, Tone(), false, &channel), ResultInvalidParam);

        System* fresh = nullptr;
        SystemCreate(&fresh);
        // The test never writes x.wav, yet the answer is ResultUninitialized and not
        // ResultFileNotFound: the state of the system is checked before the file.
        EXPECT_EQ(fresh->createSound("x.wav", Mode2D, &sound), ResultUninitialized);
        EXPECT_EQ(fresh->update(), ResultUninitialized);
        EXPECT_EQ(fresh->renderNoOutput(10, nullptr), ResultUninitialized);
        fresh->release();
    }

    TEST(SoundErrorStrings, EveryResultHasItsOwnText)
    {
        // A set drops duplicates, so its size reaches ResultCount only if no two results share a
        // text.
        std::set<std::string> texts;
        for (int32_t r = 0; r < ResultCount; ++r)
            texts.insert(ErrorString(static_cast<Result>(r)));
        EXPECT_EQ(texts.size(), static_cast<size_t>(ResultCount));
        // A value outside the enum gets a fallback text, not a null pointer.
        EXPECT_STREQ(ErrorString(static_cast<Result>(9999)), "Unknown result.");
    }
}
