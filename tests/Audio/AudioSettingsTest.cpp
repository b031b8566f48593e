/*
 * Feeds the settings loader a table of file texts and checks the four levels it returns, where 100
 * in the file reads as 1.0.
 */
#include "Audio/AudioSettings.h"

#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

namespace
{
    TEST(AudioSettings, ReadsPercentagesInOrderAmbientMasterMusicEffects)
    {
        struct Case
        {
            const char* text; // null: no file
            float ambient, master, music, effects;
        };
        const Case cases[] = {
            {"50 100 80 100", 0.5f, 1.0f, 0.8f, 1.0f},
            {"150\n100\t100 100\n", 1.5f, 1.0f, 1.0f, 1.0f},  // not clamped here
            {nullptr, 1.0f, 1.0f, 1.0f, 1.0f},
            {"", 1.0f, 1.0f, 1.0f, 1.0f},
            {"50 60", 0.5f, 0.6f, 1.0f, 1.0f},                // the unread ones keep 1, not 0.01
            {"50 loud 70 80", 0.5f, 1.0f, 1.0f, 1.0f},        // reading stops at the word
            {"-20 0 12.5 100 999", -0.2f, 0.0f, 0.125f, 1.0f}, // no range check; a fifth is ignored
        };
        for (const Case& c : cases)
        {
            // A folder for each case, so the case without a file cannot meet one written by an
            // earlier case.
            TestSupport::SoundFolder folder;
            // With null text the path is only put together and nothing is written: the loader gets
            // a name with no file behind it and must still return 1 for all four levels.
            const std::string path = c.text ? folder.WriteBytes("AudioEngineSettings.txt", c.text)
                                            : folder.Path() + "AudioEngineSettings.txt";
            const Audio::AudioSettings s = Audio::LoadAudioSettings(path);
            const std::string what = c.text ? c.text : "(no file)";
            EXPECT_FLOAT_EQ(s.ambient, c.ambient) << what;
            EXPECT_FLOAT_EQ(s.master, c.master) << what;
            EXPECT_FLOAT_EQ(s.music, c.music) << what;
            EXPECT_FLOAT_EQ(s.effects, c.effects) << what;
        }
    }
}
