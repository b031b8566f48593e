/*
 * Loads preset text files through a manifest and checks what ends up in the Presets() map and in
 * the recorded assertions. A test describes a file with PresetValues, turns it into text or edits
 * that text, puts it in the fixture's folder and looks the result up by name. folder.Load covers
 * writing and loading in one call, while a test that writes its own text or manifest calls
 * LoadPresets itself afterwards. Broken texts run through a table of cases, loaded ahead of a good
 * file so that a loader that gives up early is noticed.
 */
#include "ParticleFixtures.h"

#include "Particles/SystemFlags.h"

#include <gtest/gtest.h>

using namespace ParticleTest;
using Particles::FindPreset;
using Particles::Presets;

namespace
{
    // Gives null for a name that was not loaded, so a test can assert on it before reading fields.
    // The pointer refers to the entry inside the map and holds only while that entry stays there.
    const Particles::ParticlePreset* Find(const std::string& name)
    {
        const auto found = FindPreset(name);
        return found == Presets().end() ? nullptr : &found->second;
    }

    // The underscore keeps the fixture's name apart from Presets, which the using declaration
    // brings in. Members are built in this order and destroyed in reverse, so the folder goes
    // first and the shared reset last.
    class Presets_ : public ::testing::Test
    {
    protected:
        SharedReset shared;
        TestSupport::RecordingAsserts asserts;
        PresetFolder folder;
    };
}

TEST_F(Presets_, EveryEntryLandsInItsField)
{
    // Neighbouring entries get different values, so a reader that swaps a minimum with its maximum
    // or slips by one entry fails below.
    PresetValues v;
    v.mode = 0;
    v.duration = 90;
    v.burst = 1;
    v.pulse = 2;
    v.maxParticles = 321;
    v.emissionMin = 3;
    v.emissionMax = 30;
    v.lifeMin = 7;
    v.lifeMax = 70;
    v.speedMin = 0.5f;
    v.speedMax = 1.5f;
    v.yawMin = -0.25f;
    v.yawMax = 0.75f;
    v.pitchMin = 0.125f;
    v.pitchMax = 1.25f;
    v.startSizeMin = 1.5f;
    v.startSizeMax = 2.5f;
    v.endSizeMin = 3.5f;
    v.endSizeMax = 4.5f;
    v.dragMin = 0.9f;
    v.dragMax = 0.95f;
    v.acceleration[1] = -9.5f;
    v.pulseOnMin = 11;
    v.pulseOnMax = 12;
    v.pulseOffMin = 13;
    v.pulseOffMax = 14;
    v.burstMin = 15;
    v.burstMax = 16;
    v.word = "glitter";
    folder.Load({{"sparks.txt", v}});

    const Particles::ParticlePreset* p = Find("sparks");
    ASSERT_NE(p, nullptr);
    // Mode 0 gives Timed, and the non-zero burst and pulse entries add their own bits.
    EXPECT_EQ(p->flags, Particles::Timed | Particles::Burst | Particles::Pulse);
    EXPECT_EQ(p->duration, 90u);
    EXPECT_EQ(p->maxParticles, 321);
    EXPECT_EQ(p->emissionMin, 3);
    EXPECT_EQ(p->emissionMax, 30);
    EXPECT_EQ(p->lifeMin, 7);
    EXPECT_EQ(p->lifeMax, 70);
    EXPECT_FLOAT_EQ(p->speedMin, 0.5f);
    EXPECT_FLOAT_EQ(p->speedMax, 1.5f);
    EXPECT_FLOAT_EQ(p->yawMin, -0.25f);
    EXPECT_FLOAT_EQ(p->yawMax, 0.75f);
    EXPECT_FLOAT_EQ(p->pitchMin, 0.125f);
    EXPECT_FLOAT_EQ(p->pitchMax, 1.25f);
    // Entry 16 as 255 255 128 0: alpha first, an opaque orange-yellow.
    EXPECT_EQ(p->startColourMin, (Particles::Colour{255, 255, 128, 0}));
    EXPECT_EQ(p->endColourMax, (Particles::Colour{0, 255, 0, 0}));
    EXPECT_FLOAT_EQ(p->startSizeMin, 1.5f);
    EXPECT_FLOAT_EQ(p->endSizeMax, 4.5f);
    EXPECT_FLOAT_EQ(p->dragMin, 0.9f);
    EXPECT_FLOAT_EQ(p->dragMax, 0.95f);
    EXPECT_FLOAT_EQ(p->acceleration.y, -9.5f);
    EXPECT_EQ(p->pulseOnMin, 11u);
    EXPECT_EQ(p->pulseOffMax, 14u);
    EXPECT_EQ(p->burstDelayMin, 15u);
    EXPECT_EQ(p->burstDelayMax, 16u);
    EXPECT_EQ(p->word, "glitter");
    EXPECT_TRUE(asserts.Reports().empty());
}

TEST_F(Presets_, LabelsMaySpanLinesAndValuesMayFollowTheColonDirectly)
{
    // Labels with blanks over several lines; values glued to the colon; extra values ignored.
    std::string text = PresetValues{}.Text();
    // 18 is the length of "Max particles: 100", so the old label and value go together and the
    // line's end stays.
    text.replace(text.find("Max particles: 100"), 18, "Max\n  particles over\n two lines:77 78 79");
    folder.Preset("odd.txt", text);
    folder.Manifest("first:odd.txt");
    Particles::LoadPresets();
    const Particles::ParticlePreset* p = Find("odd");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->maxParticles, 77);
    // Still the default 10: the spare 78 and 79 were dropped and not taken for a later entry.
    EXPECT_EQ(p->emissionMin, 10);
    EXPECT_EQ(p->flags, Particles::Looping);
}

TEST_F(Presets_, TheFirstFileOfANameWins)
{
    PresetValues txt, cfg;
    txt.maxParticles = 1;
    cfg.maxParticles = 2;
    // Both file names shorten to "sparks", so the second one meets a name that is already stored
    // and must not overwrite it.
    folder.Load({{"sparks.txt", txt}, {"sparks.cfg", cfg}});
    ASSERT_EQ(Presets().size(), 1u);
    EXPECT_EQ(Find("sparks")->maxParticles, 1);
}

TEST_F(Presets_, ANameWithoutAFullStopIsUsedWhole)
{
    // The name ends at the first full stop, not the last: "two.dots.txt" is stored as "two".
    folder.Load({{"plain", PresetValues{}}, {"two.dots.txt", PresetValues{}}});
    EXPECT_NE(Find("plain"), nullptr);
    EXPECT_NE(Find("two"), nullptr);
}

TEST_F(Presets_, AMissingManifestIsReportedAndLeavesNoPresets)
{
    // Nothing has written a manifest into the fixture's folder at this point.
    Particles::LoadPresets();
    EXPECT_TRUE(Presets().empty());
    ASSERT_EQ(asserts.Reports().size(), 1u);
    // Text, file and line are compared with fixed literals, so a change to what the loader reports
    // fails here.
    EXPECT_EQ(asserts.Reports()[0].text, "presetManifest.is_open() && \"couldn't find presetmanifest.txt\"");
    EXPECT_EQ(asserts.Reports()[0].file, "ParticleSystem");
    EXPECT_EQ(asserts.Reports()[0].line, 254);
}

TEST_F(Presets_, AMissingFileIsSkippedAndTheOthersStillLoad)
{
    folder.Preset("real.txt", PresetValues{}.Text());
    folder.Manifest("a: missing.txt\nb: real.txt\n");
    testing::internal::CaptureStderr();
    Particles::LoadPresets();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(Find("real"), nullptr);
    EXPECT_EQ(Find("missing"), nullptr);
    // A missing preset file is named on stderr but raises no assertion, unlike a missing manifest.
    EXPECT_NE(err.find("missing.txt"), std::string::npos);
    EXPECT_TRUE(asserts.Reports().empty());
}

TEST_F(Presets_, TheManifestNamesOnlyFilesOfThePresetsFolder)
{
    // The outside file exists and holds a good preset, so its absence from the map comes from the
    // refused path and not from a failed open.
    folder.Folder().Write("Resources/Particles/outside.txt", PresetValues{}.Text());
    folder.Preset("inside.txt", PresetValues{}.Text());
    folder.Manifest("a: ../outside.txt\nb: ..\\outside.txt\nc: inside.txt\n");
    testing::internal::CaptureStderr();
    Particles::LoadPresets();
    const std::string err = testing::internal::GetCapturedStderr();
    // Cut at its first full stop, "../outside.txt" would be stored under the empty name. The size
    // check below rules out any other key.
    EXPECT_EQ(Find(""), nullptr);
    EXPECT_NE(Find("inside"), nullptr);
    EXPECT_EQ(Presets().size(), 1u);
    EXPECT_NE(err.find("../outside.txt"), std::string::npos);
}

// Bad files: each is reported with the file, the entry, its label and what was found, the
// assertion of a badly set-up file is raised, and the preset is not stored.
struct BadPresetCase
{
    // Also becomes the test's name, so two cases must not share it.
    const char* what;
    std::string text;
    const char* expectInMessage;
};

class BadPresets : public Presets_, public ::testing::WithParamInterface<BadPresetCase>
{
};

TEST_P(BadPresets, AreReportedAndSkipped)
{
    folder.Preset("bad.txt", GetParam().text);
    folder.Preset("good.txt", PresetValues{}.Text());
    folder.Manifest("one: bad.txt\ntwo: good.txt\n");
    testing::internal::CaptureStderr();
    Particles::LoadPresets();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(Find("bad"), nullptr);
    EXPECT_NE(Find("good"), nullptr) << "the game goes on with the next file";
    // Must stop the test on failure, because the next lines index the first report.
    ASSERT_EQ(asserts.Reports().size(), 1u);
    EXPECT_EQ(asserts.Reports()[0].text, "errorString == \"POOP\" && \"this preset file may be incorrectly setup\"");
    EXPECT_EQ(asserts.Reports()[0].line, 497);
    EXPECT_NE(err.find("\"bad.txt\""), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().expectInMessage), std::string::npos) << err;
}

namespace
{
    // Changes the first match only. If the text to find is absent, find gives npos and replace
    // throws std::out_of_range, so an outdated case cannot slip by with an unchanged good text.
    std::string Replace(std::string text, const std::string& from, const std::string& to)
    {
        text.replace(text.find(from), from.size(), to);
        return text;
    }

    // Takes a plain function pointer, so the lambdas passed in cannot capture anything.
    PresetValues With(void (*change)(PresetValues&))
    {
        PresetValues v;
        change(v);
        return v;
    }

    const std::string Good = PresetValues{}.Text();
}

// Entry numbers in the messages count from 1. Cutting the text at "Drag min" leaves 23 whole
// entries, so the error names entry 24. The value 2147483647 still fits a 32-bit int, so it is the
// range check that refuses it and not the number parsing.
INSTANTIATE_TEST_SUITE_P(
    Files, BadPresets,
    ::testing::Values(
        BadPresetCase{"wrong closing word", With([](PresetValues& v) { v.closing = "POO"; }).Text(), "found \"POO\""},
        BadPresetCase{"a word where a number goes", Replace(Good, "Life min: 5", "Life min: five"),
                      "entry 8 (\"Life min:\"): expected a whole number, found \"five\""},
        BadPresetCase{"a missing value", Replace(Good, "Speed min: 1\n", "Speed min:\n"), "entry 10 (\"Speed min:\"): expected a number"},
        BadPresetCase{"a colour with three channels", Replace(Good, "Start colour max: 255 255 128 0", "Start colour max: 255 255 128"),
                      "entry 17"},
        BadPresetCase{"a truncated file", Good.substr(0, Good.find("Drag min")), "entry 24"},
        BadPresetCase{"an empty file", "", "entry 1"},
        BadPresetCase{"a negative count", Replace(Good, "Burst delay min: 0", "Burst delay min: -5"),
                      "expected a count of 0 or more, found \"-5\""},
        BadPresetCase{"negative particles", With([](PresetValues& v) { v.maxParticles = -1; }).Text(), "max particles must be 0 to"},
        BadPresetCase{"too many particles", With([](PresetValues& v) { v.maxParticles = 2000000000; }).Text(), "max particles must be 0 to"},
        BadPresetCase{"negative emission", With([](PresetValues& v) { v.emissionMax = -3; }).Text(), "emission must be 0 to"},
        BadPresetCase{"emission beyond the pool", With([](PresetValues& v) { v.emissionMin = v.emissionMax = 2147483647; }).Text(),
                      "emission must be 0 to 196608, found 2147483647"},
        BadPresetCase{"negative life", With([](PresetValues& v) { v.lifeMin = -1; }).Text(), "life must not be negative"}),
    [](const ::testing::TestParamInfo<BadPresetCase>& info) {
        // Test names may not hold blanks or punctuation: "a missing value" becomes
        // "a_missing_value". The cast matters because isalnum is undefined for negative char
        // values.
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });
