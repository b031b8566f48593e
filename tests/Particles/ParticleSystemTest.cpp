/*
 * Runs particle systems directly, without a manager, and checks how presets, flags and random
 * draws turn into live particles and vertices. A test writes a preset file, builds a system that
 * names it, then runs frames that step and draw the live particles into a memory buffer. A
 * particle emitted in one frame is first drawn in the next. Since no manager sets the fade here,
 * the tests write it themselves before the first frame. Camera, frame time and pause come from
 * shared state, which the fixture resets around each test.
 */
#include "ParticleFixtures.h"

#include "Particles/ParticleVertices.h"
#include "Particles/PointParticleSystem.h"
#include "Particles/QuadParticleSystem.h"
#include "Particles/SpriteParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ParticleTest;
using namespace Particles;

namespace
{
    class Systems : public ::testing::Test
    {
    protected:
        // The file carries the .txt ending, but systems ask for the preset by its bare name.
        void Load(const PresetValues& values, const std::string& name = "test") { presets.Load({{name + ".txt", values}}); }

        // One drawn frame of a system: its kind's BeginDraw, then Update into the sink.
        int Frame(ParticleSystem& s)
        {
            // Rewinding makes the byte count cover this frame alone. BeginDraw has to come before
            // Update and the division, because the sink does not set bytesPerParticle itself. The
            // result is the number of particles drawn, which can differ from the live count: a
            // frame that only emits returns 0.
            sink.Rewind();
            s.BeginDraw();
            s.Update();
            return static_cast<int>(sink.Used() / GetDrawBuffer().bytesPerParticle);
        }

        // Counts the slots in use among the first end slots: a free slot adds 0, any other adds 1.
        // end must not exceed the size of the particle array.
        static int FreeBelow(const ParticleSystem& s, int end)
        {
            int n = 0;
            for (int i = 0; i < end; ++i)
                n += s.GetParticles()[i].free ? 0 : 1;
            return n;
        }

        SharedReset shared;
        TestSupport::RecordingAsserts asserts;
        PinnedRand rand;
        PresetFolder presets;
        VertexSink sink;
        D3DXVECTOR3 origin{0, 0, 0};
    };

    // A point system that records the draws a flush makes.
    class CountingPoints : public PointParticleSystem
    {
    public:
        using PointParticleSystem::PointParticleSystem;
        // Replaces the real draw, so a flush needs no device and its particle count can be
        // checked.
        void Draw(int count) override { draws.push_back(count); }
        std::vector<int> draws;
    };
}

TEST_F(Systems, APresetsDurationReplacesTheConstructorsAndTheDefaultsKeepIt)
{
    PresetValues v;
    v.mode = 0;
    v.duration = 90;
    Load(v);
    D3DXVECTOR3 d1(0, 0, 1), d2(0, 0, 1);
    PointParticleSystem withPreset(origin, d1, 0, 77, "test");
    // No preset of this name was loaded, so the defaults apply: the constructor's 77 stays, the
    // stored name is empty and a point system gets room for 9000 particles.
    PointParticleSystem withDefaults(origin, d2, 0, 77, "absent");
    EXPECT_EQ(withPreset.m_duration, 90u);
    EXPECT_EQ(withPreset.m_presetName, "test");
    EXPECT_EQ(withDefaults.m_duration, 77u);
    EXPECT_EQ(withDefaults.m_presetName, "");
    EXPECT_EQ(withDefaults.m_maxParticles, 9000);
}

TEST_F(Systems, ModeFlagsFromConstructorPresetAndDefaults)
{
    PresetValues timedBurst;
    timedBurst.mode = 0;
    timedBurst.burst = 1;
    Load(timedBurst);
    struct Case
    {
        uint32_t asked;
        const char* preset;
        uint32_t expected;
    } cases[] = {
        {0, "test", Timed | Burst},                       // the preset's mode when none was asked
        {Looping, "test", Looping | Burst},                // an asked mode stands; burst still joins
        {InheritMotion, "test", InheritMotion | Timed | Burst},
        {0, nullptr, 0},                                   // defaults: no mode stays none
        {Timed, nullptr, Timed | Looping},                 // defaults: a Timed request also loops
        {Looping | NoFade, "absent", Looping | NoFade},
    };
    for (const Case& c : cases)
    {
        QuadParticleSystem s(origin, c.asked, c.preset);
        // Allocated is masked out and checked on its own below, since it does not come from the
        // request or the preset.
        EXPECT_EQ(s.m_flags & ~Allocated, c.expected) << "asked " << c.asked << " preset " << (c.preset ? c.preset : "null");
        EXPECT_TRUE(s.IsAllocated());
    }
    // Sprite defaults differ from quad defaults: Burst is added even though no flags were asked
    // for, and the cap is 100.
    SpriteParticleSystem sprite(origin, 0, nullptr);
    EXPECT_EQ(sprite.m_flags & ~Allocated, uint32_t(Burst));
    EXPECT_EQ(sprite.m_maxParticles, 100);
}

TEST_F(Systems, SetDirectionCentresTheRangesAndNormalisesInPlace)
{
    struct Case
    {
        D3DXVECTOR3 direction;
        float yaw, pitch;
    } cases[] = {
        {{0, 0, -1}, D3DX_PI, 0.0f},
        {{0, 1, 0}, 0.0f, D3DX_PI / 2},
        {{0, 0, 0.5f}, 0.0f, 0.0f},
        {{3, 0, 0}, D3DX_PI / 2, 0.0f},
        {{0, -10, 0}, 0.0f, -D3DX_PI / 2},
    };
    // Takes a copy of each case, because SetDirection writes the normalised vector back into its
    // argument.
    for (Case c : cases)
    {
        QuadParticleSystem s(origin, 0, nullptr); // yaw range 2 pi wide, pitch pi/4 wide
        // Moves the centre of both ranges and keeps their widths. For (3, 0, 0) the yaw range
        // becomes -pi/2 to 3 pi/2, centred on pi/2. A vertical direction has no heading of its own
        // and gets yaw 0.
        s.SetDirection(c.direction);
        EXPECT_NEAR((s.m_yawMin + s.m_yawMax) / 2, c.yaw, 1e-5f);
        EXPECT_NEAR((s.m_pitchMin + s.m_pitchMax) / 2, c.pitch, 1e-5f);
        EXPECT_NEAR(s.m_yawMax - s.m_yawMin, 2 * D3DX_PI, 1e-5f);
        EXPECT_NEAR(s.m_pitchMax - s.m_pitchMin, D3DX_PI / 4, 1e-5f);
        EXPECT_NEAR(std::sqrt(c.direction.x * c.direction.x + c.direction.y * c.direction.y + c.direction.z * c.direction.z), 1.0f, 0.01f);
    }
    // The direction form normalises the caller's vector.
    D3DXVECTOR3 d(0, 0, 0.5f);
    QuadParticleSystem s(origin, d, 0, 0, nullptr);
    EXPECT_NEAR(d.z, 1.0f, 0.01f);
}

TEST_F(Systems, TheFadeCapsTheSlotsVisitedUnlessNoFade)
{
    PresetValues v;
    v.maxParticles = 500;
    v.emissionMin = v.emissionMax = 1000;
    v.lifeMin = v.lifeMax = 50;
    Load(v);
    for (uint32_t flags : {0u, uint32_t(NoFade)})
    {
        QuadParticleSystem s(origin, flags, "test");
        s.m_fade = 0.5f;
        Frame(s);
        // The cap is fade times maximum, 0.5 * 500 = 250, and NoFade lifts it to the full 500. The
        // preset asks for 1000 particles a frame, more than either cap, so one frame fills every
        // slot allowed.
        const int expected = flags ? 500 : 250;
        EXPECT_EQ(s.m_liveCount, expected);
        EXPECT_EQ(FreeBelow(s, 500), expected);
        EXPECT_EQ(FreeBelow(s, expected), expected) << "the lowest slots are used first";
        EXPECT_EQ(Frame(s), expected) << "all of them step and draw next frame";
    }
}

TEST_F(Systems, ALiveCountAboveTheCapEmitsNothingAndStaysTrue)
{
    PresetValues v;
    v.maxParticles = 500;
    v.emissionMin = v.emissionMax = 1000;
    v.lifeMin = v.lifeMax = 3;
    Load(v);
    QuadParticleSystem s(origin, 0, "test");
    s.m_fade = 1.0f;
    Frame(s);
    ASSERT_EQ(s.m_liveCount, 500);
    s.m_fade = 0.5f; // the camera moved away
    // With the cap at 250, only slots 0 to 249 are still visited. Their life of 3 runs out within
    // these six frames, taking the count from 500 to 250. That equals the cap, so there is still
    // no room to emit.
    for (int i = 0; i < 6; ++i)
    {
        Frame(s);
        EXPECT_EQ(s.m_liveCount, FreeBelow(s, 500));
    }
    // The 250 below the cap died; those above it stand frozen, and nothing new was emitted.
    EXPECT_EQ(s.m_liveCount, 250);
    EXPECT_EQ(FreeBelow(s, 250), 0);
}

TEST_F(Systems, EmissionNearTheIntRangeStillStopsAtTheCap)
{
    PresetValues v;
    v.maxParticles = 300;
    v.lifeMin = v.lifeMax = 50;
    Load(v);
    PointParticleSystem s(origin, 0, "test");
    s.m_fade = 1.0f;
    s.m_emissionMin = s.m_emissionMax = 2147483647; // the live count plus this overflowed an int
    // The first frame fills the 300 slots from empty; the later ones start at 300 live, where the
    // sum would no longer fit in an int.
    for (int i = 0; i < 3; ++i)
    {
        Frame(s);
        EXPECT_EQ(s.m_liveCount, 300);
    }
}

TEST_F(Systems, EmissionRangeAtFullFade)
{
    struct Case
    {
        int rand;
        int emitted;
    } cases[] = {{0, 10}, {16383, 54}, {32766, 99}, {32767, 100}};
    // The count is 10 + 90 * rand / 32767, truncated. 16383 gives 54.998 and so 54, 32766 gives
    // 99.997 and so 99; only 32767 reaches the maximum of 100.
    for (Case c : cases)
    {
        rand.Always(c.rand);
        QuadParticleSystem s(origin, 0, nullptr); // defaults: 10 to 100 a frame
        s.m_fade = 1.0f;
        Frame(s);
        EXPECT_EQ(s.m_liveCount, c.emitted) << "rand " << c.rand;
    }
}

TEST_F(Systems, ABurstSystemEmitsFirstAndThenAfterItsDelay)
{
    for (int r : {0, 32767})
    {
        rand.Always(r);
        PresetValues v;
        v.burst = 1;
        v.burstMin = 20;
        v.burstMax = 60;
        // Long enough that no particle dies within the 70 updates, so a rise in the live count
        // always means an emission.
        v.lifeMin = v.lifeMax = 1000;
        v.emissionMin = v.emissionMax = 1;
        Load(v, r ? "late" : "early");
        PointParticleSystem s(origin, 0, r ? "late" : "early");
        s.m_fade = 1.0f;
        std::vector<int> emittedAt;
        for (int update = 1; update <= 70; ++update)
        {
            const int before = s.m_liveCount;
            Frame(s);
            if (s.m_liveCount > before)
                emittedAt.push_back(update);
        }
        // The delay is one update longer than the preset value, because the burst comes in the
        // update that finds the counter already at 0. The second burst is therefore in update 22
        // for a delay of 20 and in update 62 for 60, both within the 70 run here.
        const int gap = r ? 61 : 21;
        ASSERT_GE(emittedAt.size(), 2u);
        EXPECT_EQ(emittedAt[0], 1);
        EXPECT_EQ(emittedAt[1], 1 + gap);
    }
}

TEST_F(Systems, APulseStartsSilentThenAlternates)
{
    rand.Always(0);
    PresetValues v;
    v.pulse = 1;
    // A phase set to n lasts n + 1 updates: 2 gives three updates on and 1 gives two off. The
    // silence at the start is a single update.
    v.pulseOnMin = v.pulseOnMax = 2;
    v.pulseOffMin = v.pulseOffMax = 1;
    // Nothing may die during the ten frames, since the pattern is read from rises in the live
    // count.
    v.lifeMin = v.lifeMax = 1000;
    v.emissionMin = v.emissionMax = 1;
    Load(v);
    PointParticleSystem s(origin, 0, "test");
    s.m_fade = 1.0f;
    std::string pattern;
    for (int i = 0; i < 10; ++i)
    {
        const int before = s.m_liveCount;
        Frame(s);
        pattern += s.m_liveCount > before ? 'E' : '.';
    }
    // Off at the start, then on for 3 updates (the counter is found at 0 after 2 decrements)
    // and off for 2.
    EXPECT_EQ(pattern, ".EEE..EEE.");
}

TEST_F(Systems, AParticleOfLifeThreeDrawsThreeTimesAndIsFreedInTheFourth)
{
    PresetValues v;
    v.maxParticles = 1;
    v.emissionMin = v.emissionMax = 1;
    v.lifeMin = v.lifeMax = 3;
    Load(v);
    PointParticleSystem s(origin, 0, "test");
    s.m_fade = 1.0f;
    std::vector<int> drawn;
    drawn.push_back(Frame(s)); // emitted, not drawn
    s.m_flags |= Dying; // keeps the freed slot from being refilled
    for (int i = 0; i < 4; ++i)
        drawn.push_back(Frame(s));
    // Frame 1 emits; frames 2 to 4 step life from 3 to 2, 1 and 0 and draw each time; frame 5
    // finds life 0 and frees the slot without drawing.
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 1, 1, 0}));
    EXPECT_EQ(s.m_liveCount, 0);
    EXPECT_TRUE(s.GetParticles()[0].free);
}

TEST_F(Systems, PauseFreezesEveryParticleButStillDrawsIt)
{
    PresetValues v;
    v.maxParticles = 1;
    v.emissionMin = v.emissionMax = 1;
    v.lifeMin = v.lifeMax = 1;
    Load(v);
    // A frame time above zero, with the preset's speed of 1, means a particle that still stepped
    // while paused would visibly move.
    Shared().frameTime = 0.5f;
    PointParticleSystem s(origin, 0, "test");
    s.m_fade = 1.0f;
    Frame(s);              // emitted
    EXPECT_EQ(Frame(s), 1); // stepped to life 0, drawn
    Shared().paused = true;
    const D3DXVECTOR3 at = s.GetParticles()[0].position;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Frame(s), 1) << "at life 0 it stays alive and visible while paused";
        EXPECT_EQ(s.GetParticles()[0].position, at);
        EXPECT_EQ(s.m_liveCount, 1);
    }
    Shared().paused = false;
    // Running again, the next frame frees the particle at life 0. Dying keeps the single slot from
    // being refilled, so the live count can be checked as 0.
    s.m_flags |= Dying;
    EXPECT_EQ(Frame(s), 0);
    EXPECT_EQ(s.m_liveCount, 0);
}

TEST_F(Systems, TheCapNeverLeavesTheArray)
{
    PresetValues v;
    v.maxParticles = 10;
    v.emissionMin = v.emissionMax = 100;
    Load(v);
    PointParticleSystem s(origin, 0, "test");
    s.m_fade = 7.0f; // nobody should write this; the cap still stays inside the array
    // A fade of 7 would allow 7 * 10 = 70 slots and the preset asks for 100 particles, but the
    // array holds 10.
    Frame(s);
    EXPECT_EQ(s.m_liveCount, 10);
}

TEST_F(Systems, PointVerticesDrawALineFromThePreviousPosition)
{
    rand.Always(0);
    PresetValues v;
    v.maxParticles = 1;
    v.emissionMin = v.emissionMax = 1;
    v.lifeMin = v.lifeMax = 4;
    v.speedMin = v.speedMax = 2;
    v.yawMin = v.yawMax = D3DX_PI / 2; // along +x
    Load(v);
    Shared().frameTime = 0.5f;
    PointParticleSystem s(D3DXVECTOR3(1, 2, 3), 0, "test");
    s.m_fade = 1.0f;
    Frame(s);
    ASSERT_EQ(Frame(s), 1);
    const ColourVertex* line = sink.As<ColourVertex>();
    // One step covers speed 2 * 0.5 = 1 along +x, from 1 to 2. The first vertex is the new
    // position and the second the one before the step.
    EXPECT_NEAR(line[0].x, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(line[0].y, 2.0f);
    EXPECT_FLOAT_EQ(line[1].x, 1.0f);
    // Colour 255, 255, 128, 0 fading to 0, 255, 0, 0 over 4 updates; the tail is alpha 0x33.
    EXPECT_EQ(line[0].colour, PackColour({191.25f, 255, 96, 0}));
    // The tail still has the start colour, FF8000, with its own alpha. The head has moved a
    // quarter of the way: 255 - 255 / 4 = 191.25 and 128 - 128 / 4 = 96.
    EXPECT_EQ(line[1].colour, 0x33FF8000u);

    // Without a trail both vertices share position and colour. The line pointer stays valid, as
    // each frame rewinds and rewrites the same buffer.
    s.m_trail = false;
    ASSERT_EQ(Frame(s), 1);
    EXPECT_EQ(line[1].x, line[0].x);
    EXPECT_EQ(line[1].colour, line[0].colour);
}

TEST_F(Systems, QuadCornersFaceTheCameraInIndexOrder)
{
    rand.Always(0);
    PresetValues v;
    v.maxParticles = 1;
    v.emissionMin = v.emissionMax = 1;
    v.speedMin = v.speedMax = 0;
    v.startSizeMin = v.startSizeMax = 2;
    v.endSizeMin = v.endSizeMax = 2;
    Load(v);
    Camera camera(Camera::FreeMode);
    camera.m_forward = D3DXVECTOR3(0, 0, 1);
    // Shared state keeps a plain pointer to this local camera. The camera is declared before the
    // system and so outlives it, and the fixture clears the pointer afterwards.
    Shared().camera = &camera;
    QuadParticleSystem s(D3DXVECTOR3(10, 0, 0), 0, "test");
    s.m_fade = 1.0f;
    Frame(s);
    ASSERT_EQ(Frame(s), 1);
    // L = (0, 0, -1), R = (L.z, 0, -L.x) = (-1, 0, 0), U = L x R = (0, 1, 0).
    const ColourVertex* q = sink.As<ColourVertex>();
    // The size is the distance from the centre to each side, not the full width: size 2 around x =
    // 10 gives 8 and 12. The order is -R+U, +R+U, -R-U, +R-U, and the index order relies on it.
    const float expected[4][2] = {{12, 2}, {8, 2}, {12, -2}, {8, -2}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(q[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(q[i].y, expected[i][1]) << i;
        EXPECT_EQ(q[i].colour, q[0].colour);
    }
}

TEST_F(Systems, SpritesDrawOpaqueWhiteWithTheCameraNormal)
{
    rand.Always(0);
    PresetValues v;
    v.maxParticles = 1;
    v.emissionMin = v.emissionMax = 1;
    Load(v);
    Camera camera(Camera::FreeMode);
    camera.m_forward = D3DXVECTOR3(1, 0, 0);
    Shared().camera = &camera;
    SpriteParticleSystem s(origin, 0, "test");
    s.m_fade = 1.0f;
    Frame(s);
    ASSERT_EQ(Frame(s), 1);
    const SpriteVertex* q = sink.As<SpriteVertex>();
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        // The preset's colours are not used for sprites; its start colour would have given
        // FFFF8000.
        EXPECT_EQ(q[i].colour, 0xFFFFFFFFu);
        // The normal is the camera's forward vector reversed, so the sprite faces the viewer.
        EXPECT_FLOAT_EQ(q[i].nx, -1.0f);
        EXPECT_FLOAT_EQ(q[i].u, uv[i][0]);
        EXPECT_FLOAT_EQ(q[i].v, uv[i][1]);
    }
}

TEST_F(Systems, InheritMotionCarriesTheParticlesWithTheEmitter)
{
    rand.Always(0);
    PresetValues v;
    v.maxParticles = 1;
    v.emissionMin = v.emissionMax = 1;
    v.speedMin = v.speedMax = 0;
    v.lifeMin = v.lifeMax = 10;
    Load(v);
    for (uint32_t flags : {0u, uint32_t(InheritMotion)})
    {
        QuadParticleSystem s(origin, flags, "test");
        s.m_fade = 1.0f;
        Frame(s);
        // Moves the emitter between two frames. The particle has no speed, so any change in its
        // position comes from the emitter: 5 with InheritMotion, 0 without.
        s.m_position = D3DXVECTOR3(5, 0, 0);
        Frame(s);
        EXPECT_FLOAT_EQ(s.GetParticles()[0].position.x, flags ? 5.0f : 0.0f);
    }
}

TEST_F(Systems, AFullBufferIsReportedDrawnAndRefilled)
{
    PresetValues v;
    v.maxParticles = 3;
    v.emissionMin = v.emissionMax = 3;
    v.lifeMin = v.lifeMax = 5;
    Load(v);
    // Takes over as the draw buffer from the fixture's sink, with room for two particles. When it
    // is destroyed the buffer is cleared, so the fixture's sink cannot be used after it.
    VertexSink small(2 * PointParticleSystem::BytesPerParticle);
    CountingPoints s(origin, 0, "test");
    // The flush of a full buffer draws through this pointer, so it has to be set before the buffer
    // fills.
    Shared().drawingSystem = &s;
    s.m_fade = 1.0f;
    s.BeginDraw();
    // The first update only emits the three particles. The second draws them: two fill the buffer,
    // the third triggers the report and a draw of 2, then goes in at the start.
    s.Update();
    s.Update();
    EXPECT_EQ(s.draws, (std::vector<int>{2}));
    EXPECT_EQ(small.Used(), PointParticleSystem::BytesPerParticle) << "the third particle starts the buffer again";
    ASSERT_EQ(asserts.Reports().size(), 1u);
    EXPECT_EQ(asserts.Reports()[0].text, "NULL && \"haven't done this yet, and don't really need it at the moment\"");
    EXPECT_EQ(asserts.Reports()[0].line, 149);
}

TEST_F(Systems, KillParticlesFreesEverySlot)
{
    QuadParticleSystem s(origin, 0, nullptr);
    s.m_fade = 1.0f;
    Frame(s);
    ASSERT_GT(s.m_liveCount, 0);
    s.KillParticles();
    EXPECT_EQ(s.m_liveCount, 0);
    // Scans the slots as well as the count, since a slot left in use would put the two out of
    // step.
    EXPECT_EQ(FreeBelow(s, s.m_maxParticles), 0);
}

TEST(PackColour, TruncatesEachChannelAndKeepsItsLowByte)
{
    // The channels go in as alpha, red, green, blue, with alpha in the top byte.
    EXPECT_EQ(PackColour({255, 255, 128, 0}), 0xFFFF8000u);
    EXPECT_EQ(PackColour({254.9f, 1.99f, 0.5f, 16}), 0xFE010010u);
    // 256 is 0x100 and keeps 00, -3.5 truncates to -3 and keeps FD, and 511 is 0x1FF and keeps FF.
    // Values are wrapped, not clamped to 255.
    EXPECT_EQ(PackColour({256, -3.5f, 511, 0}), 0x00FDFF00u);
    // 1e20 becomes the largest int, whose low byte is FF; -1e20 becomes the smallest, whose low
    // byte is 00; NAN gives 0.
    EXPECT_EQ(PackColour({1e20f, -1e20f, NAN, 0}), 0xFF000000u) << "out of range saturates, never undefined";
}
