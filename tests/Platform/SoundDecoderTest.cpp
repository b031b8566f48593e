/*
 * Runs the mono downmix on bare sample arrays, and the file decoder on sounds the tests write into
 * a fixture folder plus one kept input. Samples are interleaved 16-bit values, so 100 stereo
 * frames give 200 samples. Where samples are read after a successful decode, the result code is
 * asserted first, so a failure ends the test there.
 */
#include "Platform/SoundDecoder.h"

#include "support/KeptInputs.h"
#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

namespace
{
    using namespace Platform::Sound;

    TEST(SoundDecoder, DownmixAveragesEachFrame)
    {
        struct Case
        {
            std::vector<int16_t> in;
            int32_t channels;
            std::vector<int16_t> out;
        };
        // In the second row (-3 + 0) / 2 is -1.5 and becomes -1, where rounding down would give
        // -2. In the third, 32767 + 32767 = 65534 does not fit in 16 bits, so the sum needs a
        // wider type.
        const Case cases[] = {
            {{100, -100, 7}, 1, {100, -100, 7}},                 // mono stays
            {{16384, 8192, -3, 0}, 2, {12288, -1}},              // rounded toward zero
            {{32767, 32767, -32768, -32768}, 2, {32767, -32768}}, // no overflow at full scale
            {{3, 6, 9, 1, 1, 1}, 3, {6, 1}},
        };
        for (const Case& c : cases)
            EXPECT_EQ(DownmixToMono(c.in, c.channels), c.out);
    }

    TEST(SoundDecoder, StereoFileKeepsChannelsOrBecomesMono)
    {
        TestSupport::SoundFolder folder;
        const std::string path = folder.WriteConstant("pair.wav", 100, {0.5f, 0.25f});

        DecodedSound stereo;
        ASSERT_EQ(DecodeSoundFile(path, false, &stereo), ResultOk);
        EXPECT_EQ(stereo.channels, 2);
        EXPECT_EQ(stereo.sampleRate, 48000);
        ASSERT_EQ(stereo.samples.size(), 200u);
        // Full scale is 32768, so 0.5 becomes 16384 and 0.25 becomes 8192, in channel order within
        // the frame.
        EXPECT_EQ(stereo.samples[0], 16384);
        EXPECT_EQ(stereo.samples[1], 8192);

        DecodedSound mono;
        ASSERT_EQ(DecodeSoundFile(path, true, &mono), ResultOk);
        EXPECT_EQ(mono.channels, 1);
        ASSERT_EQ(mono.samples.size(), 100u);
        EXPECT_EQ(mono.samples[99], 12288);
    }

    TEST(SoundDecoder, MoreThanTwoChannelsBecomeMonoEvenFor2D)
    {
        TestSupport::SoundFolder folder;
        const std::string path = folder.WriteConstant("quad.wav", 10, {0.5f, 0.5f, 0.0f, 0.0f});
        DecodedSound decoded;
        // The mono flag is false, yet four channels are still averaged: (16384 + 16384 + 0 + 0) /
        // 4 = 8192.
        ASSERT_EQ(DecodeSoundFile(path, false, &decoded), ResultOk);
        EXPECT_EQ(decoded.channels, 1);
        EXPECT_EQ(decoded.samples.size(), 10u);
        EXPECT_EQ(decoded.samples[0], 8192);
    }

    TEST(SoundDecoder, Mp3RoundTrip)
    {
        TestSupport::SoundFolder folder;
        const std::string path = folder.WriteConstant("music.mp3", 44100, {0.0f, 0.0f}, 44100, FileType::Mp3);
        DecodedSound decoded;
        ASSERT_EQ(DecodeSoundFile(path, false, &decoded), ResultOk);
        EXPECT_EQ(decoded.channels, 2);
        EXPECT_EQ(decoded.sampleRate, 44100);
        // MP3 coding does not keep the exact frame count, so this is a lower bound: 44100 stereo
        // frames would be 88200 samples, and more than 80000 is enough.
        EXPECT_GT(decoded.samples.size(), 2u * 40000u);
    }

    TEST(SoundDecoder, BadFilesAreRefused)
    {
        TestSupport::SoundFolder folder;
        DecodedSound decoded;
        EXPECT_EQ(DecodeSoundFile(folder.Path() + "missing.wav", false, &decoded), ResultFileNotFound);
        EXPECT_EQ(DecodeSoundFile(folder.WriteBytes("junk.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk"), false, &decoded), ResultFormat);
        EXPECT_EQ(DecodeSoundFile(folder.WriteBytes("empty.wav", ""), false, &decoded), ResultFormat);
        EXPECT_EQ(DecodeSoundFile(folder.WriteConstant("silent.wav", 0, {0.0f}), false, &decoded), ResultFormat);
        // The same object went through all the failed calls above, so none of them may leave
        // samples behind.
        EXPECT_TRUE(decoded.samples.empty());
        // The file does not exist either, so the null output has to be reported ahead of the
        // missing file.
        EXPECT_EQ(DecodeSoundFile(folder.Path() + "x.wav", false, nullptr), ResultInvalidParam);
    }

    TEST(SoundDecoder, WindowsStylePathsResolve)
    {
        TestSupport::SoundFolder folder;
        folder.WriteConstant("Hit.wav", 10, {0.5f});
        std::string gamePath = folder.Path();
        for (char& c : gamePath)
            if (c == '/')
                c = '\\';
        DecodedSound decoded;
        // The request differs from the written file in both its separators and its letter case.
        EXPECT_EQ(DecodeSoundFile(gamePath + "\\hit.WAV", false, &decoded), ResultOk);
    }

    // 25 KB of FLAC that decodes to 2^25 samples (8 channels of 2^22 frames): its header says so.
    TEST(SoundDecoder, ASoundLongerThanTheCapIsRefusedByItsHeader)
    {
        DecodedSound decoded;
        // The result is the same code a damaged file gives, so a caller cannot tell the two apart
        // by it.
        EXPECT_EQ(DecodeSoundFile(TestSupport::KeptInputPath("sound", "constant-flac-too-long.flac"), false, &decoded), ResultFormat);
        EXPECT_TRUE(decoded.samples.empty());
    }
}
