/*
 * Builds small byte sequences in memory and reads them back through ZReader, checking values,
 * offsets and thrown exceptions. A stored value is a four-byte size word followed by that many
 * bytes, so the tests join U32 words and raw bytes with Cat, or let Builder::RecordWriter lay out
 * typed values. ReaderOver turns the bytes into a reader. Reads move the reader's offset forward,
 * so they must come in the order the values were written.
 */
#include "Engine/FileRW.h"

#include "builder/RecordWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    using Bytes = std::vector<uint8_t>;

    // A reader over an exact-size heap copy, so that a read past the end shows under ASan.
    ZReader ReaderOver(const Bytes& bytes)
    {
        auto* data = new unsigned char[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), data);
        // The reader is built straight in the caller's variable, so the pointer to the heap array
        // is not passed through a second ZReader.
        return ZReader(data, int32_t(bytes.size()));
    }

    Bytes U32(uint32_t v) { Builder::RecordWriter w; w.U32(v); return w.Bytes(); }
    Bytes Cat(std::initializer_list<Bytes> parts)
    {
        Bytes all;
        for (const Bytes& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }
}

TEST(ZReader, StringsKeepTextUpToTheFirstZeroAndSkipAllBytes)
{
    // The offset counts the size word and the whole stored length, not the text kept: four bytes
    // holding "ab", a zero and "d" give "ab" but end at 4 + 4 = 8. The third string has no zero,
    // so its length alone must end it, at 4 + 3 = 7.
    struct Case { Bytes bytes; std::string text; int32_t offset; } cases[] = {
        {U32(0), "", 4},
        {Cat({U32(4), {'a', 'b', 0, 'd'}}), "ab", 8},
        {Cat({U32(3), {'x', 'y', 'z'}, U32(7)}), "xyz", 7},
    };
    for (const Case& c : cases)
    {
        ZReader reader = ReaderOver(c.bytes);
        // Old text shows that a string of length zero clears the target instead of leaving it
        // alone.
        std::string text = "old";
        reader.ReadString(text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(reader.GetOffset(), c.offset);
    }
}

TEST(ZReader, BlockCopiesUpToCapacityAndSkipsTheRest)
{
    ZReader reader = ReaderOver(Cat({U32(5), {1, 2, 3, 4, 5}, U32(9)}));
    uint8_t out[4] = {0, 0, 0, 0};
    // The result is the stored length, 5, although the capacity of 2 lets just two bytes through.
    // A caller can compare the two to notice a cut block.
    EXPECT_EQ(reader.ReadBlock(out, 2), 5u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    // The third byte keeps its zero, so nothing was written beyond the capacity.
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(reader.GetOffset(), 9);
    // The offset is 4 + 5 = 9, past the three bytes that were not copied, so the next word is
    // intact. Peeking returns it without moving on.
    EXPECT_EQ(reader.PeekInt(), 9u);
    EXPECT_EQ(reader.GetOffset(), 9);
    EXPECT_TRUE(reader.Good());
}

TEST(ZReader, TypedValuesRoundTripFromTheBuilder)
{
    Builder::RecordWriter w;
    w.Float(-2.5f);
    w.Int(-7);
    w.UInt(0xDEADBEEF);
    w.Bool(true);
    w.Bool(false);
    ZReader reader = ReaderOver(w.Bytes());
    float f = 0;
    int32_t i = 0;
    uint32_t u = 0;
    // Both start as the opposite of what is expected, so a read that stores nothing fails the
    // test.
    bool a = false, b = true;
    reader.Read(f);
    reader.Read(i);
    reader.Read(u);
    reader.ReadBool(a);
    reader.ReadBool(b);
    EXPECT_EQ(f, -2.5f);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(u, 0xDEADBEEFu);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    // Good turns false once the last byte is used up, even though no read has failed.
    EXPECT_FALSE(reader.Good());
}

TEST(ZReader, BoolIsTrueForAnyByteButZero)
{
    for (uint8_t byte : {0, 1, 2, 0x80, 0xFF})
    {
        ZReader reader = ReaderOver(Cat({U32(1), {byte}}));
        // Starts as the wrong answer: true for byte 0, false for the others.
        bool value = byte == 0;
        reader.ReadBool(value);
        EXPECT_EQ(value, byte != 0) << int(byte);
    }
}

TEST(ZReader, BadSizesAndLengthsThrowWithoutReadingPastTheEnd)
{
    // The two wrapping lengths guard the bounds check itself. In 32 bits, 4 + 0xFFFFFFF0 is
    // 0xFFFFFFF4, which is -12 when signed and would pass a plain "offset <= size" test. A length
    // of 0x80000000 likewise gives a negative sum.
    struct Case { const char* what; Bytes bytes; std::function<void(ZReader&)> read; std::string message; } cases[] = {
        {"float stored with size 8", Cat({U32(8), U32(0), U32(0)}), [](ZReader& r) { float f; r.Read(f); }, "Size mismatch when reading variable"},
        {"bool stored with size 4", Cat({U32(4), U32(1)}), [](ZReader& r) { bool b; r.ReadBool(b); }, "Size mismatch when reading variable"},
        {"float cut after its size", Cat({U32(4), {0, 0}}), [](ZReader& r) { float f; r.Read(f); }, "Read past the end of the data"},
        {"size word cut short", Bytes{4, 0}, [](ZReader& r) { float f; r.Read(f); }, "Read past the end of the data"},
        {"string longer than the data", Cat({U32(100), {'a'}}), [](ZReader& r) { std::string s; r.ReadString(s); }, "Read past the end of the data"},
        {"string length that wraps the offset", Cat({U32(0xFFFFFFF0u), {'a'}}), [](ZReader& r) { std::string s; r.ReadString(s); }, "Read past the end of the data"},
        {"block length that wraps the offset", Cat({U32(0x80000000u), {1}}), [](ZReader& r) { uint8_t b[1]; r.ReadBlock(b, 1); }, "Read past the end of the data"},
        {"peek at the end", Bytes{1, 2, 3}, [](ZReader& r) { r.PeekInt(); }, "Read past the end of the data"},
    };
    for (Case& c : cases)
    {
        ZReader reader = ReaderOver(c.bytes);
        try
        {
            c.read(reader);
            ADD_FAILURE() << c.what << ": no exception";
        }
        catch (const Engine::Exception& e)
        {
            EXPECT_EQ(e.GetMessage(), c.message) << c.what;
            EXPECT_EQ(e.GetFile(), "FileRW") << c.what;
            // The reported position is pinned for size mismatches alone; the other cases check
            // message and file name.
            if (c.message.starts_with("Size"))
            {
                EXPECT_EQ(e.GetLine(), 142) << c.what;
            }
        }
        // A failed read must throw before it moves the offset beyond the data.
        EXPECT_LE(reader.GetOffset(), reader.GetSize()) << c.what;
    }
}

TEST(ZReader, NullDataGetsAClearedBufferOfTheSize)
{
    ZReader reader(nullptr, 8);
    EXPECT_TRUE(reader.Good());
    EXPECT_EQ(reader.PeekInt(), 0u);
    // With no bytes to read, the reader is at its end from the start.
    ZReader empty(nullptr, 0);
    EXPECT_FALSE(empty.Good());
}
