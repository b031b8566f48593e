/*
 * Checks the platform layer's file lookup, counter and executable path against real files in a
 * temporary folder. Paths in the game's form, with backslashes and any case, have to resolve to
 * the names on disk, also after a file has been renamed or removed. The counter test swaps in its
 * own time source and must put the default back, as the source is shared state.
 */
#include "Platform/File.h"
#include "Platform/System.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

TEST(File, MapsBackslashesAndMatchesComponentsWithoutCase)
{
    const TestSupport::TempFolder folder;
    const std::string& root = folder.Path();
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(Platform::CreateFolder(root + "/Resources/Sounds"));
    // The temporary stream closes at once, so the file is complete before it is looked up.
    std::ofstream(root + "/Resources/Sounds/Jump.wav") << "data";

    // The game's own form: program folder, doubled backslash, lower-cased names.
    const std::string gamePath = root + "/\\resources\\sounds\\jump.WAV";
    // The backslash after the slash becomes a second slash and is kept, hence the double slash in
    // the result.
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
    // This first lookup is needed to fill the memory that the rename below makes stale.
    ASSERT_EQ(Platform::ResolvePath(gamePath), root + "/Models/Crate.bin");

    // Only the case changes, so the same game path still matches, but under a new name on disk.
    std::rename((root + "/Models/Crate.bin").c_str(), (root + "/Models/CRATE.bin").c_str());
    EXPECT_EQ(Platform::ResolvePath(gamePath), root + "/Models/CRATE.bin");
    std::remove((root + "/Models/CRATE.bin").c_str());
    EXPECT_FALSE(Platform::FileExists(gamePath));
}

// The source is a pair of functions, the count first and the frequency second.
TEST(System, CounterCanBeDrivenByHand)
{
    int64_t now = 100;
    Platform::SetCounterSource({[&] { return now; }, [] { return int64_t{1000}; }});
    EXPECT_EQ(Platform::QueryPerformanceCounter(), 100);
    now = 250;
    EXPECT_EQ(Platform::QueryPerformanceCounter(), 250);
    EXPECT_EQ(Platform::QueryPerformanceFrequency(), 1000);
    // An empty source brings the real counter back. It has to happen before the test ends, because
    // the function set above refers to the local variable now.
    Platform::SetCounterSource({});
    EXPECT_GT(Platform::QueryPerformanceFrequency(), 1000);
}

TEST(System, ExecutablePathIsAbsolute)
{
    const std::string exe = Platform::ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe[0], '/');
}

// Dots are refused only when they are the whole name, so "..jump.wav" passes and ".." does not.
// Either kind of slash or a drive colon is refused wherever it stands.
TEST(File, PlainFileNamesHaveNoFolderDriveOrSeparator)
{
    for (const char* name : {"jump.wav", "Player.FBX", "..jump.wav", "a b.png", "crate_glow.png"})
        EXPECT_TRUE(Platform::IsPlainFileName(name)) << name;
    for (const char* name : {"", ".", "..", "..\\jump.wav", "../jump.wav", "Sounds\\jump.wav", "/etc/passwd", "\\jump.wav",
                             "C:jump.wav", "C:\\jump.wav", "jump.wav/"})
        EXPECT_FALSE(Platform::IsPlainFileName(name)) << name;
}
