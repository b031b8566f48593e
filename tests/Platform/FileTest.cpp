/*
 * Checks how game paths, with backslashes and any letter case, are resolved to real files, opened,
 * read whole and screened as plain names, and also tests the performance counter and the
 * executable's path. The file tests that touch the disk each work in a temporary folder of their
 * own: they create files with the standard library under exact names, then reach them through
 * Platform under other spellings. Some need a file system that tells upper from lower case, since
 * they put `Models` and `models` side by side.
 */
#include "Platform/File.h"
#include "Platform/System.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

TEST(File, MapsBackslashesAndMatchesComponentsWithoutCase)
{
    const TestSupport::TempFolder folder;
    const std::string& root = folder.Path();
    ASSERT_FALSE(root.empty());
    // One call has to create both levels, as neither folder exists yet.
    ASSERT_TRUE(Platform::CreateFolder(root + "/Resources/Sounds"));
    std::ofstream(root + "/Resources/Sounds/Jump.wav") << "data";

    // The game's own form: program folder, doubled backslash, lower-cased names.
    const std::string gamePath = root + "/\\resources\\sounds\\jump.WAV";
    // Separators are mapped one for one and not merged, so slash plus backslash becomes two
    // slashes, while each name takes its spelling from the disk.
    EXPECT_EQ(Platform::ResolvePath(gamePath), root + "//Resources/Sounds/Jump.wav");
    EXPECT_TRUE(Platform::FileExists(gamePath));
    std::FILE* f = Platform::OpenFile(gamePath, "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    EXPECT_FALSE(Platform::FileExists(root + "\\Resources\\Sounds\\missing.wav"));
    EXPECT_EQ(Platform::OpenFile(root + "\\nothing\\here", "rb"), nullptr);
}

// A match is remembered between calls; a file renamed or removed since must not be answered
// from that memory.
TEST(File, MatchFollowsAFileRenamedAfterItWasResolved)
{
    const TestSupport::TempFolder folder;
    const std::string& root = folder.Path();
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(Platform::CreateFolder(root + "/Models"));
    std::ofstream(root + "/Models/Crate.bin") << "data";
    const std::string gamePath = root + "\\models\\crate.bin";
    // This first call is what plants the remembered match that the steps below make stale.
    ASSERT_EQ(Platform::ResolvePath(gamePath), root + "/Models/Crate.bin");

    std::rename((root + "/Models/Crate.bin").c_str(), (root + "/Models/CRATE.bin").c_str());
    // The old answer now names a file that is gone, so the folder has to be searched again to find
    // the new spelling.
    EXPECT_EQ(Platform::ResolvePath(gamePath), root + "/Models/CRATE.bin");
    std::remove((root + "/Models/CRATE.bin").c_str());
    EXPECT_FALSE(Platform::FileExists(gamePath));
}

// Opening goes to the file that ResolvePath names, however it gets there: a match, a remembered
// match, one renamed since, an exact name that appears beside a match; a write goes into the match.
TEST(File, OpeningTakesTheFileThatResolvingNames)
{
    const TestSupport::TempFolder folder;
    const std::string& root = folder.Path();
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(Platform::CreateFolder(root + "/Models"));
    std::ofstream(root + "/Models/Crate.bin") << "match";
    const std::string gamePath = root + "\\models\\crate.bin";
    // Gives an empty string when the file cannot be opened, so a failed open shows up as a wrong
    // text in the steps below.
    auto viaFile = [&] {
        std::string text;
        if (std::FILE* f = Platform::OpenFile(gamePath, "rb"))
        {
            // `c` is an int so that EOF stays distinct from every byte value.
            for (int c; (c = std::fgetc(f)) != EOF;)
                text += static_cast<char>(c);
            std::fclose(f);
        }
        return text;
    };
    auto viaStream = [&] {
        std::string text;
        std::ifstream in = Platform::OpenInputStream(gamePath, true);
        std::getline(in, text);
        return text;
    };
    // The steps build on one another: each starts from the disk and the remembered match that the
    // one before left behind, so their order matters.
    struct Step
    {
        const char* what;
        std::function<void()> change;
        const char* text;
    } steps[] = {
        {"a match", [] {}, "match"},
        {"the match remembered", [] {}, "match"},
        {"the match renamed", [&] { std::rename((root + "/Models/Crate.bin").c_str(), (root + "/Models/CRATE.bin").c_str()); }, "match"},
        {"the exact name beside it", [&] {
             // A failing ASSERT returns from this lambda only, and compiles here because the
             // lambda returns nothing.
             ASSERT_TRUE(Platform::CreateFolder(root + "/models"));
             // From here `Models/CRATE.bin` holds "match" and `models/crate.bin` holds "exact".
             // The exact spelling must win, even over a match that is already remembered.
             std::ofstream(root + "/models/crate.bin") << "exact";
         }, "exact"},
    };
    for (const Step& step : steps)
    {
        step.change();
        // Compares two yes-or-no answers: the path resolves to the exact name in the step that
        // expects "exact", and to something else in the others.
        EXPECT_EQ(Platform::ResolvePath(gamePath) == root + "/models/crate.bin", std::string(step.text) == "exact") << step.what;
        EXPECT_EQ(viaFile(), step.text) << step.what;
        EXPECT_EQ(viaStream(), step.text) << step.what;
    }

    // Writing under another case goes into the file that matches, not beside it.
    std::FILE* out = Platform::OpenFile(root + "\\Models\\crate.BIN", "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("written", out);
    // Closing flushes the text to disk before it is read back.
    std::fclose(out);
    std::ifstream written(root + "/Models/CRATE.bin");
    std::string text;
    std::getline(written, text);
    EXPECT_EQ(text, "written");
    // A plain std::ifstream does no matching of its own, so it would open a second file if the
    // write had created one.
    EXPECT_FALSE(std::ifstream(root + "/Models/crate.BIN").is_open());
}

// Whole-file reads: found as opening finds files, bounded by the caller's limit at exactly that
// many bytes, and a folder or a missing file refused with nothing kept.
TEST(File, ReadWholeFileTakesEveryByteUpToItsLimit)
{
    const TestSupport::TempFolder folder;
    const std::string& root = folder.Path();
    ASSERT_FALSE(root.empty());
    // `Folder.bin` is a folder with a file's name, which gives the cannot-read case below
    // something that exists.
    ASSERT_TRUE(Platform::CreateFolder(root + "/Models/Folder.bin"));
    std::ofstream(root + "/Models/Crate.bin", std::ios::binary) << std::string(5000, 'c');
    std::ofstream(root + "/Models/Empty.bin", std::ios::binary);
    // The limit is inclusive: 5000 bytes pass a limit of 5000 and fail one of 4999, and an empty
    // file passes a limit of 0. An empty `error` is found in any string, so rows that succeed do
    // not check the message.
    const struct
    {
        const char* path;
        std::size_t limit;
        bool read;
        std::size_t size;
        const char* error;
    } cases[] = {
        {"\\models\\crate.bin", 5000, true, 5000, ""},
        {"\\models\\crate.bin", 4999, false, 0, "larger than 4999 bytes"},
        {"\\models\\empty.bin", 0, true, 0, ""},
        {"\\models\\folder.bin", 100, false, 0, "cannot read"},
        {"\\models\\missing.bin", 100, false, 0, "cannot open"},
    };
    for (const auto& c : cases)
    {
        // Filled beforehand so that the size check proves old contents are replaced on success and
        // dropped on failure; the string version below starts with "old" for the same reason.
        std::vector<std::uint8_t> bytes(3, 1);
        std::string error;
        EXPECT_EQ(Platform::ReadWholeFile(root + c.path, bytes, c.limit, error), c.read) << c.path << " " << c.limit;
        EXPECT_EQ(bytes.size(), c.size) << c.path << " " << c.limit;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
        std::string text = "old";
        EXPECT_EQ(Platform::ReadWholeFile(root + c.path, text, c.limit, error), c.read) << c.path;
        EXPECT_EQ(text, c.read ? std::string(c.size, 'c') : std::string()) << c.path;
    }
}

TEST(System, CounterCanBeDrivenByHand)
{
    int64_t now = 100;
    // The first function returns the count and the second the frequency. `now` is captured by
    // reference, so changing it moves the counter, and the source must be taken out again before
    // this local ends.
    Platform::SetCounterSource({[&] { return now; }, [] { return int64_t{1000}; }});
    EXPECT_EQ(Platform::QueryPerformanceCounter(), 100);
    now = 250;
    EXPECT_EQ(Platform::QueryPerformanceCounter(), 250);
    EXPECT_EQ(Platform::QueryPerformanceFrequency(), 1000);
    // An empty source brings the system's own counter back; its frequency is above the 1000 set by
    // hand, which tells the two apart.
    Platform::SetCounterSource({});
    EXPECT_GT(Platform::QueryPerformanceFrequency(), 1000);
}

TEST(System, ExecutablePathIsAbsolute)
{
    const std::string exe = Platform::ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe[0], '/');
}

TEST(File, PlainFileNamesHaveNoFolderDriveOrSeparator)
{
    // Leading dots are fine as part of a longer name: `..jump.wav` passes, while `..` alone is
    // refused.
    for (const char* name : {"jump.wav", "Player.FBX", "..jump.wav", "a b.png", "crate_glow.png"})
        EXPECT_TRUE(Platform::IsPlainFileName(name)) << name;
    // Either kind of slash is refused wherever it stands, even at the end, and a colon is refused
    // without any slash, as in `C:jump.wav`.
    for (const char* name : {"", ".", "..", "..\\jump.wav", "../jump.wav", "Sounds\\jump.wav", "/etc/passwd", "\\jump.wav",
                             "C:jump.wav", "C:\\jump.wav", "jump.wav/"})
        EXPECT_FALSE(Platform::IsPlainFileName(name)) << name;
}
