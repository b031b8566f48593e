/*
 * Checks the sound builder on every level, from single recipes to finished files. Recipes given as
 * JSON go through ParseSoundRecipes and Synthesise, and the tests look at the float samples in
 * memory or at the BuildError that a bad recipe raises. The audio settings text is checked the
 * same way, as a string in and a string out. The last test runs the whole path: it writes a
 * content folder, builds it into a second folder and reads the results back, the sounds through
 * the platform's decoder.
 */
#include "sounds/SoundBuilder.h"

#include "builder/BuildError.h"

#include "Platform/SoundDecoder.h"

#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace
{
    using Builder::BuildError;
    using nlohmann::json;

    // Takes absolute values, so {0.2, -0.5} gives 0.5. An empty vector gives 0, which the lower
    // bound of the test below then rejects.
    float Peak(const std::vector<float>& s)
    {
        float p = 0;
        for (float v : s)
            p = std::max(p, std::fabs(v));
        return p;
    }

    TEST(SoundSynth, EachKindHasItsLengthChannelsAndPeak)
    {
        struct Case
        {
            json recipe;
            int32_t channels;
        };
        const Case cases[] = {
            {{{"file", "a.wav"}, {"kind", "tone"}, {"seconds", 0.5}, {"frequency", 300}, {"sweepTo", 900}, {"volume", 0.6}}, 1},
            {{{"file", "b.wav"}, {"kind", "noise"}, {"seconds", 0.5}, {"smoothing", 0.9}, {"volume", 0.6}}, 1},
            {{{"file", "c.wav"}, {"kind", "ambient"}, {"seconds", 0.5}, {"smoothing", 0.9}, {"volume", 0.6}}, 1},
            {{{"file", "d.mp3"}, {"kind", "music"}, {"seconds", 0.5}, {"volume", 0.6}, {"notes", {69, 0, 72}}, {"bass", {45}}}, 2},
        };
        for (const Case& c : cases)
        {
            // The parser expects an object with a "sounds" array, so the single recipe is wrapped
            // in one. The size check that follows must be fatal because recipes[0] is read next.
            const auto recipes = Builder::ParseSoundRecipes({{"sounds", {c.recipe}}}, "test");
            ASSERT_EQ(recipes.size(), 1u);
            const Builder::SynthSound s = Builder::Synthesise(recipes[0], "test");
            const std::string kind = recipes[0].kind;
            EXPECT_EQ(s.channels, c.channels) << kind;
            // The samples of all channels lie in one vector, so half a second at a rate of 44100
            // would be 22050 values for one channel and 44100 for two.
            EXPECT_EQ(s.samples.size(), size_t(s.rate / 2) * size_t(c.channels)) << kind;
            // The lower bound catches a silent result, which would pass the upper one. The upper
            // bound is the recipe's volume of 0.6 plus a little room for float rounding; for music
            // it also holds for the notes and the bass together.
            EXPECT_GT(Peak(s.samples), 0.05f) << kind;
            EXPECT_LE(Peak(s.samples), 0.6f + 1e-4f) << kind;
        }
    }

    TEST(SoundSynth, EffectsEndSilentAndAmbientLoopsWithoutASeam)
    {
        // Filled in by hand without the parser, so the fields not set here keep the defaults of
        // SoundRecipe.
        Builder::SoundRecipe tone;
        tone.kind = "tone";
        tone.seconds = 0.3f;
        const auto shot = Builder::Synthesise(tone, "t").samples;
        // A sound that stops away from zero ends with an audible click.
        EXPECT_LT(std::fabs(shot.back()), 1e-3f);

        Builder::SoundRecipe wind;
        wind.kind = "ambient";
        wind.seconds = 2.0f;
        wind.smoothing = 0.98f;
        const auto loop = Builder::Synthesise(wind, "w").samples;
        // The jump from the last sample to the first is no larger than the steps inside the loop.
        float largestStep = 0;
        // Starts at 1 because each sample is compared with the one before it. If the largest step
        // inside were 0.02, a wrap from 0.01 to 0.02 would pass and one from 0.3 to -0.3 would
        // not.
        for (size_t i = 1; i < loop.size(); ++i)
            largestStep = std::max(largestStep, std::fabs(loop[i] - loop[i - 1]));
        EXPECT_LE(std::fabs(loop.front() - loop.back()), largestStep);
    }

    TEST(SoundRecipes, BadRecipesSayWhereAndWhat)
    {
        struct Case
        {
            json sound;
            // Only a part of the expected text, searched for inside the whole message, so the rest
            // of the wording may change freely.
            const char* message;
        };
        const Case cases[] = {
            {{{"file", "a.wav"}, {"kind", "whistle"}}, "unknown sound kind"},
            {{{"file", "a.ogg"}, {"kind", "tone"}}, "must end in .wav or .mp3"},
            {{{"file", "x/a.wav"}, {"kind", "tone"}}, "without a folder"},
            {{{"file", "a.wav"}, {"kind", "tone"}, {"volume", 2}}, "\"volume\""},
            {{{"file", "a.wav"}, {"kind", "tone"}, {"seconds", -1}}, "\"seconds\""},
            {{{"file", "a.wav"}, {"kind", "tone"}, {"frequency", 5}}, "Hz"},
            {{{"file", "a.wav"}, {"kind", "music"}, {"notes", {200}}}, "MIDI"},
            {{{"file", "a.wav"}, {"kind", "tone"}, {"pitch", 3}}, "unknown field \"pitch\""},
            {{{"kind", "tone"}}, "missing field \"file\""},
        };
        for (const Case& c : cases)
        {
            try
            {
                // Parsing and synthesis share one try block, so a recipe counts as refused
                // whichever of the two steps throws.
                for (const auto& r : Builder::ParseSoundRecipes({{"sounds", {c.sound}}}, "Sounds.json"))
                    Builder::Synthesise(r, "Sounds.json: " + r.file);
                // Reached only when nothing was thrown. The failure is not fatal, so the remaining
                // cases still run.
                ADD_FAILURE() << "accepted: " << c.sound.dump();
            }
            catch (const BuildError& e)
            {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
                // Both calls are given a source name containing "Sounds.json", and the message has
                // to pass it on so that the reader knows which file to mend.
                EXPECT_NE(std::string(e.what()).find("Sounds.json"), std::string::npos) << e.what();
            }
        }
        // Two recipes for the same output file are refused even though their kinds differ, since
        // one would overwrite the other.
        json twice = {{"sounds", {{{"file", "a.wav"}, {"kind", "tone"}}, {{"file", "a.wav"}, {"kind", "noise"}}}}};
        EXPECT_THROW(Builder::ParseSoundRecipes(twice, "Sounds.json"), BuildError);
        EXPECT_THROW(Builder::ParseSoundRecipes(json::array(), "Sounds.json"), BuildError);
    }

    TEST(AudioSettingsSource, FourVolumesInPercent)
    {
        // Spaces, tabs and line breaks all separate numbers on the way in; the result has single
        // spaces and one line break at the end. 100 itself is still accepted, while 101 and -1 are
        // refused below.
        EXPECT_EQ(Builder::CheckAudioSettings("60 100\n80\t100\n", "s"), "60 100 80 100\n");
        for (const char* bad : {"60 100 80", "60 100 80 100 100", "60 100 loud 100", "60 100 80 101", "-1 100 80 100", ""})
            EXPECT_THROW(Builder::CheckAudioSettings(bad, "s"), BuildError) << bad;
    }

    TEST(SoundBuilder, WritesFilesTheGameDecodes)
    {
        TestSupport::SoundFolder content, resources;
        // An ofstream does not create folders, so without these two lines the writes below would
        // fail without a word.
        std::filesystem::create_directories(content.Path() + "Sounds");
        std::filesystem::create_directories(content.Path() + "Configs");
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the builder reads it.
        std::ofstream(content.Path() + "Sounds/Sounds.json") << R"({ "sounds": [
            { "file": "jump.wav", "kind": "tone", "seconds": 0.2 },
            { "file": "Varno_GameTeamWIP1.mp3", "kind": "music", "seconds": 1, "notes": [69, 72], "bass": [45] } ] })";
        std::ofstream(content.Path() + "Configs/AudioEngineSettings.txt") << "50 100 80 100";
        Builder::BuildSounds(content.Path(), resources.Path());
        Builder::BuildAudioSettings(content.Path(), resources.Path());

        Platform::Sound::DecodedSound jump, music;
        ASSERT_EQ(Platform::Sound::DecodeSoundFile(resources.Path() + "Sounds/jump.wav", true, &jump), Platform::Sound::ResultOk);
        // 0.2 seconds of one channel at 44100 samples a second are 8820 values.
        EXPECT_EQ(jump.samples.size(), size_t(44100 / 5));
        ASSERT_EQ(Platform::Sound::DecodeSoundFile(resources.Path() + "Sounds/Varno_GameTeamWIP1.mp3", false, &music),
                  Platform::Sound::ResultOk);
        EXPECT_EQ(music.channels, 2);
        // One second in stereo would be 88200 values. MP3 stores sound in whole frames, so the
        // length need not come back exactly and anything above nine tenths, 79380, is enough.
        EXPECT_GT(music.samples.size(), size_t(2 * 44100 * 9 / 10));

        std::ifstream settings(resources.Path() + "Configs/AudioEngineSettings.txt");
        std::string line;
        // getline drops the line break that CheckAudioSettings puts at the end, so the text
        // compares without it.
        std::getline(settings, line);
        EXPECT_EQ(line, "50 100 80 100");
    }
}
