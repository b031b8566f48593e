#pragma once
// Small sound files for tests, written into a folder of their own that goes away with the fixture.

#include "support/TempFolder.h"

#include "Platform/File.h"
#include "Platform/SoundFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TestSupport
{
    class SoundFolder
    {
    public:
        // The folder with a trailing separator.
        std::string Path() const { return m_folder.Path() + "/"; }

        // A file of constant values, one per channel, for frames frames; returns its full path.
        std::string WriteConstant(const std::string& name, int32_t frames, std::vector<float> channelValues,
                                  int32_t rate = 48000,
                                  Platform::Sound::FileType type = Platform::Sound::FileType::Wav16) const
        {
            std::vector<float> samples;
            samples.reserve(static_cast<size_t>(frames) * channelValues.size());
            for (int32_t i = 0; i < frames; ++i)
                samples.insert(samples.end(), channelValues.begin(), channelValues.end());
            const std::string path = Path() + name;
            std::string error;
            EXPECT_TRUE(Platform::Sound::WriteSoundFile(path, type, rate, static_cast<int32_t>(channelValues.size()),
                                                        samples, &error))
                << error;
            return path;
        }

        std::string WriteBytes(const std::string& name, const std::string& bytes) const
        {
            const std::string path = Path() + name;
            std::FILE* f = Platform::OpenFile(path, "wb");
            EXPECT_NE(f, nullptr);
            if (f)
            {
                fwrite(bytes.data(), 1, bytes.size(), f);
                fclose(f);
            }
            return path;
        }

    private:
        TempFolder m_folder;
    };
}
