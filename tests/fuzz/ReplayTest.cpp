// Every kept fuzz input (corpus/<target>/ and regressions/<target>/) through its target. A
// crash or a sanitizer report fails the test; so does a folder that names no target.

#include "FuzzTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    // A target without a folder gives an empty list, so it passes without running anything.
    std::vector<fs::path> InputsOf(const std::string& kind, const std::string& target)
    {
        std::vector<fs::path> files;
        const fs::path folder = fs::path(THISTLEWICK_FUZZ_INPUTS) / kind / target;
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        // Directory iteration has no set order; sorting makes each run take the files in the same
        // one.
        std::sort(files.begin(), files.end());
        return files;
    }

    std::vector<uint8_t> Bytes(const fs::path& path)
    {
        // A file that cannot be opened reads as no bytes, the same as an empty one.
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The parameter is a target's name, so each target becomes a test of its own.
    class Replay : public ::testing::TestWithParam<std::string> {};
}

TEST(ReplayFolders, EachKeptFolderNamesATarget)
{
    for (const char* kind : {"corpus", "regressions"})
    {
        const fs::path folder = fs::path(THISTLEWICK_FUZZ_INPUTS) / kind;
        if (!fs::is_directory(folder))
            continue;
        // The replay below goes from targets to folders, so a folder with a misspelt name would
        // simply never be run. This check goes the other way, and a loose file beside the folders
        // fails it too.
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_TRUE(Fuzz::Targets().count(entry.path().filename().string())) << entry.path();
    }
}

TEST_P(Replay, EveryKeptInputRunsThroughItsTarget)
{
    // The names come from this same table, so at() finds each one.
    const Fuzz::Target target = Fuzz::Targets().at(GetParam());
    for (const char* kind : {"corpus", "regressions"})
        for (const fs::path& file : InputsOf(kind, GetParam()))
        {
            // Adds the path to a failed expectation, since one test runs through many files.
            SCOPED_TRACE(file.string());
            const std::vector<uint8_t> bytes = Bytes(file);
            EXPECT_EQ(target(bytes.data(), bytes.size()), 0);
        }
}

// GoogleTest calls this generator when it is initialized from main, after the static registrations
// have filled the table. The names also end the test names, which may hold only letters, digits
// and underscores, so a target's name must keep to those.
INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::ValuesIn([] {
                             std::vector<std::string> names;
                             // The table is a sorted map, so the tests are listed in alphabetical
                             // order of target.
                             for (const auto& [name, target] : Fuzz::Targets())
                                 names.push_back(name);
                             return names;
                         }()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
