/*
 * Turns stored bytes into values on top of three virtual primitives, ReadBytes, Skip and
 * Remaining, which Deserializer answers from its file stream and ZReader from a buffer and an
 * offset. The shared reads call only these, so one piece of format code serves both sources. A
 * throw can leave the position behind a length or size word already taken, so reading can't simply
 * resume after one.
 */
#include "Engine/FileRW.h"

#include "Platform/File.h"

#include <vector>

namespace
{
    constexpr const char* kSourceName = "FileRW";
    constexpr int32_t kSizeMismatchLine = 142;
    constexpr int32_t kOverrunLine = 160;
}

Deserializer::Deserializer(const std::string& path)
{
    if (!path.empty())
        open(Platform::ResolvePath(path), std::ios::in | std::ios::binary);
}

void Deserializer::ThrowOverrun()
{
    throw Engine::Exception("Read past the end of the data", kSourceName, kOverrunLine);
}

uint32_t Deserializer::ReadU32()
{
    unsigned char b[4];
    ReadBytes(b, 4);
    // Built byte by byte, so the host's byte order doesn't matter: 2C 01 00 00 gives 300.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void Deserializer::ReadSize(uint32_t expected)
{
    if (ReadU32() != expected)
        throw Engine::Exception("Size mismatch when reading variable", kSourceName, kSizeMismatchLine);
}

void Deserializer::ReadBool(bool& destination)
{
    ReadSize(1);
    unsigned char byte = 0;
    ReadBytes(&byte, 1);
    destination = byte != 0;
}

void Deserializer::ReadString(std::string& text)
{
    const uint32_t n = ReadU32();
    // Checked before the buffer is allocated, so a corrupt length can't demand gigabytes.
    if (n > Remaining())
        ThrowOverrun();
    // The extra zero byte ends the text when the n stored bytes hold none.
    std::vector<char> buffer(size_t(n) + 1, '\0');
    ReadBytes(buffer.data(), n);
    text.assign(buffer.data()); // up to the first zero byte
}

uint32_t Deserializer::PeekInt()
{
    const std::streampos at = tellg();
    const uint32_t value = ReadU32();
    seekg(at);
    return value;
}

uint32_t Deserializer::ReadBlock(void* destination, uint32_t capacity)
{
    const uint32_t n = ReadU32();
    if (n > Remaining())
        ThrowOverrun();
    // With n = 10 and capacity 4, 4 bytes are copied, 6 skipped and 10 returned, so the result can
    // exceed what was written to the destination.
    const uint32_t copied = n < capacity ? n : capacity;
    ReadBytes(destination, copied);
    Skip(n - copied);
    return n;
}

bool Deserializer::Good() { return is_open() && Remaining() > 0; }

void Deserializer::ReadBytes(void* destination, uint32_t count)
{
    if (count > Remaining())
        ThrowOverrun();
    read(static_cast<char*>(destination), count);
    if (gcount() != std::streamsize(count))
        ThrowOverrun();
}

void Deserializer::Skip(uint32_t count)
{
    if (count > Remaining())
        ThrowOverrun();
    seekg(count, std::ios::cur);
}

uint64_t Deserializer::Remaining()
{
    if (!is_open() || !good())
        return 0;
    const std::streampos at = tellg();
    seekg(0, std::ios::end);
    const std::streampos end = tellg();
    seekg(at);
    return end > at ? uint64_t(end - at) : 0;
}

ZReader::ZReader(unsigned char* data, int32_t size) : Deserializer(std::string()), m_size(size < 0 ? 0 : size)
{
    // The buffer must come from new[] and hold at least m_size bytes, as Remaining relies on
    // m_size alone.
    m_data = data ? data : new unsigned char[size_t(m_size)]();
}

ZReader::~ZReader() { delete[] m_data; }

uint64_t ZReader::Remaining() { return m_offset < m_size ? uint64_t(m_size - m_offset) : 0; }

void ZReader::ReadBytes(void* destination, uint32_t count)
{
    if (count > Remaining())
        ThrowOverrun();
    // With a count of zero the destination may be null, which memcpy doesn't allow.
    if (count)
        std::memcpy(destination, m_data + m_offset, count);
    m_offset += int32_t(count);
}

void ZReader::Skip(uint32_t count)
{
    if (count > Remaining())
        ThrowOverrun();
    m_offset += int32_t(count);
}

uint32_t ZReader::PeekInt()
{
    // A failed peek leaves the offset alone too, since ReadBytes throws before moving it.
    const int32_t at = m_offset;
    const uint32_t value = ReadU32();
    m_offset = at;
    return value;
}

bool ZReader::Good() { return m_data && m_offset < m_size; }
