#include "Engine/ZipReader.h"

#include "support/TempFolder.h"
#include "builder/ZipWriter.h"
#include "support/KeptInputs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    struct Archive
    {
        TestSupport::TempFolder folder;
        ZipReader zip;

        explicit Archive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries)
        {
            Builder::WriteZip(folder.File("Objects.zip"), entries);
            EXPECT_TRUE(zip.Open(folder.File("Objects.zip")));
        }
    };
}

TEST(ZipReader, FindsEntriesWithoutRegardToCaseAndEndsThemWithAZero)
{
    Archive a({{"Floor", {1, 2, 3}}, {"Empty", {}}});
    for (const char* name : {"Floor", "floor", "FLOOR"})
    {
        ZipFile file = a.zip.ReadFile(name);
        ASSERT_NE(file.m_data, nullptr) << name;
        EXPECT_EQ(file.m_size, 3);
        EXPECT_EQ(std::memcmp(file.m_data, "\1\2\3\0", 4), 0);
        delete[] file.m_data;
    }
    ZipFile empty = a.zip.ReadFile("Empty");
    ASSERT_NE(empty.m_data, nullptr);
    EXPECT_EQ(empty.m_size, 0);
    delete[] empty.m_data;

    // The longest name a zip record can hold is read whole.
    const std::string longest(0xFFFF, 'n');
    Archive named({{"Floor", {1}}, {longest, {7}}});
    EXPECT_EQ(named.zip.EntryNames(), (std::vector<std::string>{"Floor", longest}));
    ZipFile file = named.zip.ReadFile(longest);
    ASSERT_NE(file.m_data, nullptr);
    EXPECT_EQ(file.m_data[0], 7);
    delete[] file.m_data;
}

TEST(ZipReader, AMissingEntryReportsNoDataAndNoStaleSize)
{
    Archive a({{"Floor", {1, 2, 3}}});
    delete[] a.zip.ReadFile("Floor").m_data;
    ZipFile missing = a.zip.ReadFile("Ceiling");
    EXPECT_EQ(missing.m_data, nullptr);
    EXPECT_EQ(missing.m_size, 0);
    EXPECT_EQ(a.zip.ReadEntry("Flo"), nullptr);
}

TEST(ZipReader, MissingOrDamagedArchivesDoNotOpen)
{
    TestSupport::TempFolder folder;
    ZipReader zip;
    EXPECT_FALSE(zip.Open(folder.File("None.zip")));
    EXPECT_EQ(zip.ReadFile("Floor").m_data, nullptr);
    folder.Write("Junk.zip", "this is not an archive at all, just some bytes");
    EXPECT_FALSE(zip.Open(folder.File("Junk.zip")));
    EXPECT_FALSE(zip.IsOpen());
}

TEST(ZipReader, OpensGamePathsWithBackslashes)
{
    Archive a({{"Floor", {7}}});
    ZipReader zip;
    std::string path = a.folder.Path() + "\\\\Objects.zip";
    EXPECT_TRUE(zip.Open(path));
    zip.Close();
    EXPECT_FALSE(zip.IsOpen());
}

TEST(ZipReader, EntriesThatClaimMoreThanTheirBytesAreRefusedUnread)
{
    // One entry of 16 packed bytes whose headers claim 0x7FFFFF00 bytes, and one claiming 1 MiB.
    for (const char* file : {"entry-claims-2-gigabytes.zip", "entry-claims-1-mebibyte.zip"})
    {
        ZipReader zip;
        ASSERT_TRUE(zip.Open(TestSupport::KeptInputPath("archive", file))) << file;
        ASSERT_EQ(zip.EntryNames(), std::vector<std::string>{"Floor"}) << file;
        ZipFile entry = zip.ReadFile("Floor");
        EXPECT_EQ(entry.m_data, nullptr) << file;
        EXPECT_EQ(entry.m_size, 0) << file;
    }
}

TEST(ZipReader, TheFirstEntryOfANameWinsWhateverItsCase)
{
    Archive a({{"Floor", {1}}, {"Wall", {2}}, {"FLOOR", {3}}});
    EXPECT_EQ(a.zip.EntryNames(), (std::vector<std::string>{"Floor", "Wall"}));
    ZipFile file = a.zip.ReadFile("floor");
    ASSERT_NE(file.m_data, nullptr);
    EXPECT_EQ(file.m_data[0], 1);
    delete[] file.m_data;
    a.zip.Close();
    EXPECT_TRUE(a.zip.EntryNames().empty());
}
