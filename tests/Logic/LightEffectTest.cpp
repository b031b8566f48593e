// Light effects: switching on the player's trigger box, blinking, and the data's state.

#include "BehaviourFixture.h"
#include "RecordBytes.h"

#include "Logic/LightEffect.h"

#include "Platform/Random.h"

namespace
{
    using LogicTest::AgentWith;
    using LogicTest::MakeObject;
    using LogicTest::PlayerSource;
    using Mode = Logic::LightEffect::Mode;

    // The overlap is whatever value SetTrigger last wrote for the lamp, so a test holds the player
    // in the box by writing 2 before each update.
    class LightEffectTest : public LogicTest::BehaviourFixture
    {
    protected:
        // Callers assert the result before use, since going on with a null one would crash the
        // test.
        Logic::LightEffect* LoadLight(int mode, bool on, float period)
        {
            Load({MakeObject("Player", {0, 0, 0}, {PlayerSource()}),
                  MakeObject("Lamp", {0, 0, 0}, {AgentWith({{"kind", "LightEffect"}, {"mode", mode}, {"on", on}, {"period", period}})})});
            return Behaviour<Logic::LightEffect>("Lamp");
        }

        // The states the model lights were set to, in order.
        std::vector<bool> LightCalls() const
        {
            std::vector<bool> out;
            for (const auto& [id, on] : lights.modelLights)
            {
                // A wrong id marks the test failed but the state is still collected, so the list
                // keeps one entry per call.
                EXPECT_EQ(id, Id("Lamp"));
                out.push_back(on);
            }
            return out;
        }
    };
}

TEST_F(LightEffectTest, TriggerModeTogglesOncePerEntryOfTheTriggerBox)
{
    // The light starts on, so the first entry switches it off and the next two frames repeat that.
    // The values 1 and 0 make no call, and the last 2 switches it on again: four calls from six
    // frames.
    Logic::LightEffect* light = LoadLight(Mode::TriggerLights, true, 0.0f);
    ASSERT_NE(light, nullptr);
    // Value per frame: enter for three frames, an actor's box, leave, enter again.
    for (int32_t value : {2, 2, 2, 1, 0, 2})
    {
        SetTrigger("Lamp", value);
        light->Update(0.1f);
    }
    EXPECT_EQ(LightCalls(), (std::vector<bool>{false, false, false, true})) << "set every frame of the overlap only";
    EXPECT_TRUE(lights.darken.empty());
    EXPECT_TRUE(light->m_on);
}

TEST_F(LightEffectTest, DarkenModeSetsTheRenderersFlag)
{
    // Starting off, the first overlap sends true twice, the 0 sends nothing, and the second
    // overlap sends false.
    Logic::LightEffect* light = LoadLight(Mode::TriggerDarken, false, 0.0f);
    ASSERT_NE(light, nullptr);
    for (int32_t value : {2, 2, 0, 2})
    {
        SetTrigger("Lamp", value);
        light->Update(0.1f);
    }
    EXPECT_EQ(lights.darken, (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(lights.modelLights.empty());
}

TEST_F(LightEffectTest, BlinkSwitchesWhenTheSummedTimeReachesThePeriod)
{
    Logic::LightEffect* light = LoadLight(Mode::Blink, true, 0.5f);
    ASSERT_NE(light, nullptr);
    // 0.125 is exact in binary, so the fourth sum is exactly 0.5. The switch comes before that
    // update's call: three calls on, four off, and the eighth on again.
    for (int i = 0; i < 8; ++i)
        light->Update(0.125f);
    EXPECT_EQ(LightCalls(), (std::vector<bool>{true, true, true, false, false, false, false, true}));
}

TEST_F(LightEffectTest, RandomBlinkDrawsAPeriodOfOneToAHundredPercent)
{
    Logic::LightEffect* light = LoadLight(Mode::RandomBlink, true, 2.0f);
    ASSERT_NE(light, nullptr);
    // The period is the draw modulo 100, plus one, as a percentage of 2.0: 49 gives 50% or 1.0,
    // and 32767 leaves 67, so 68% or 1.36.
    const struct { int draw; float period; } cases[] = {{49, 1.0f}, {0, 0.02f}, {99, 2.0f}, {32767, 1.36f}};
    for (const auto& c : cases)
    {
        Platform::SetRandSource([&c] { return c.draw; });
        light->m_timer = 0.0f;
        // From a zeroed timer, a step as long as the current period reaches it at once and forces
        // a new draw.
        light->Update(light->m_period);
        EXPECT_FLOAT_EQ(light->m_period, c.period) << c.draw;
        // Draws scale this loaded value, not the last drawn period, which would shrink from draw
        // to draw.
        EXPECT_EQ(light->m_savedPeriod, 2.0f);
    }
    // The lambda refers to the loop's variable, so it must not stay installed after the loop.
    Platform::SetRandSource(nullptr);
}

TEST_F(LightEffectTest, OtherModesDoNothing)
{
    for (int mode : {4, 5, -1})
    {
        Logic::LightEffect light;
        light.m_mode = mode;
        // With a zero period a blinking mode would switch at once, so the unchanged flag and timer
        // show that the mode is ignored.
        light.m_period = 0.0f;
        light.Update(1.0f);
        EXPECT_TRUE(light.m_on) << mode;
        EXPECT_EQ(light.m_timer, 0.0f) << mode;
    }
    EXPECT_TRUE(lights.modelLights.empty());
}

TEST_F(LightEffectTest, OnIsExactlyOneAndResetRestoresTheData)
{
    for (int32_t on : {1, 0, 2, -1})
    {
        Builder::RecordWriter w;
        w.Int(1);
        w.Int(on);
        w.Float(0.75f);
        auto reader = LogicTest::ReaderOver(w);
        Logic::LightEffect light;
        light.Deserialize(*reader);
        EXPECT_EQ(light.m_on, on == 1) << on;
        EXPECT_EQ(light.m_savedOn, on == 1) << on;

        // The live values are moved away from the data first, so that Reset has something to
        // restore.
        light.m_on = !light.m_on;
        light.m_period = 0.1f;
        light.m_timer = 0.3f;
        light.m_armed = false;
        light.Reset();
        EXPECT_EQ(light.m_on, on == 1);
        EXPECT_EQ(light.m_period, 0.75f);
        EXPECT_EQ(light.m_timer, 0.0f);
        EXPECT_TRUE(light.m_armed);
    }
}
