#include "Engine/ZipReader.h"

#include "support/TempFolder.h"
#include "builder/ZipWriter.h"
#include "support/KeptInputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
    // The reader is declared after the folder and so is destroyed first, before the folder that
    // holds its archive.
    struct Archive
    {
        TestSupport::TempFolder folder;
        ZipReader zip;

        explicit Archive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries)
        {
            Builder::WriteZip(folder.File("Objects.zip"), entries);
            // A constructor cannot use the ASSERT macros, which return from the function, so a
            // failed open is recorded and the test goes on.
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
    // A successful read comes first, so that a size of 3 kept from it would show up in the failed
    // one.
    delete[] a.zip.ReadFile("Floor").m_data;
    ZipFile missing = a.zip.ReadFile("Ceiling");
    EXPECT_EQ(missing.m_data, nullptr);
    EXPECT_EQ(missing.m_size, 0);
    // The start of a name is not enough; the whole name must match.
    EXPECT_EQ(a.zip.ReadEntry("Flo"), nullptr);
}

TEST(ZipReader, MissingOrDamagedArchivesDoNotOpen)
{
    TestSupport::TempFolder folder;
    ZipReader zip;
    EXPECT_FALSE(zip.Open(folder.File("None.zip")));
    // Reading from a reader that did not open gives no data instead of failing.
    EXPECT_EQ(zip.ReadFile("Floor").m_data, nullptr);
    folder.Write("Junk.zip", "this is not an archive at all, just some bytes");
    EXPECT_FALSE(zip.Open(folder.File("Junk.zip")));
    EXPECT_FALSE(zip.IsOpen());
}

TEST(ZipReader, OpensGamePathsWithBackslashes)
{
    Archive a({{"Floor", {7}}});
    ZipReader zip;
    // The literal puts two backslashes in front of the file name, so doubled separators must work
    // too.
    std::string path = a.folder.Path() + "\\\\Objects.zip";
    EXPECT_TRUE(zip.Open(path));
    zip.Close();
    EXPECT_FALSE(zip.IsOpen());
}

TEST(ZipReader, EntriesThatClaimMoreThanTheirBytesAreRefusedUnread)
{
    // One entry of 16 packed bytes whose headers claim 0x7FFFFF00 bytes, and one claiming 1 MiB.
    // Whether or not the read-ahead was asked to inflate it first.
    for (bool ahead : {false, true})
        for (const char* file : {"entry-claims-2-gigabytes.zip", "entry-claims-1-mebibyte.zip"})
        {
            ZipReader zip;
            ASSERT_TRUE(zip.Open(TestSupport::KeptInputPath("archive", file))) << file;
            ASSERT_EQ(zip.EntryNames(), std::vector<std::string>{"Floor"}) << file;
            if (ahead)
                zip.ReadAhead({"Floor"});
            ZipFile entry = zip.ReadFile("Floor");
            EXPECT_EQ(entry.m_data, nullptr) << file;
            EXPECT_EQ(entry.m_size, 0) << file;
        }
}

TEST(ZipReader, TheFirstEntryOfANameWinsWhateverItsCase)
{
    Archive a({{"Floor", {1}}, {"Wall", {2}}, {"FLOOR", {3}}});
    // "FLOOR" is dropped from the list because it equals "Floor" apart from case, so the lookup
    // below finds 1 and not 3.
    EXPECT_EQ(a.zip.EntryNames(), (std::vector<std::string>{"Floor", "Wall"}));
    ZipFile file = a.zip.ReadFile("floor");
    ASSERT_NE(file.m_data, nullptr);
    EXPECT_EQ(file.m_data[0], 1);
    delete[] file.m_data;
    a.zip.Close();
    // Closing also forgets the names.
    EXPECT_TRUE(a.zip.EntryNames().empty());
}

// Reads after a read-ahead give what plain reads give, whatever the caller does with the names it
// gave: reads them in order, skips one, reads one out of order or twice, asks for a name the
// archive lacks. Bytes made for names never read go when the archive closes; a second read-ahead
// (the next load) starts afresh.
TEST(ZipReader, ReadsAfterAReadAheadGiveWhatPlainReadsGive)
{
    Archive a({{"Floor", {1, 1}}, {"Wall", {2}}, {"Roof", {3, 3, 3}}, {"Door", {}}});
    const struct
    {
        const char* name;
        int32_t size; // -1: no entry
        uint8_t first;
    } reads[] = {
        {"Floor", 2, 1}, {"Missing", -1, 0}, {"ROOF", 3, 3}, {"Wall", 1, 2}, {"Door", 0, 0}, {"Floor", 2, 1},
    };
    for (int load = 0; load < 2; ++load)
    {
        a.zip.ReadAhead({"Floor", "Missing", "Wall", "Roof", "Door", "Wall"});
        for (const auto& read : reads)
        {
            ZipFile file = a.zip.ReadFile(read.name);
            EXPECT_EQ(file.m_size, std::max(read.size, 0)) << read.name << ", load " << load;
            if (read.size < 0)
            {
                EXPECT_EQ(file.m_data, nullptr) << read.name;
                continue;
            }
            ASSERT_NE(file.m_data, nullptr) << read.name << ", load " << load;
            if (read.size > 0)
            {
                EXPECT_EQ(file.m_data[0], read.first) << read.name;
            }
            EXPECT_EQ(file.m_data[read.size], 0) << read.name << " ends with a zero byte";
            delete[] file.m_data;
        }
    }
    a.zip.ReadAhead({"Roof", "Floor"});
    a.zip.Close();
    EXPECT_EQ(a.zip.ReadFile("Roof").m_data, nullptr);
}
