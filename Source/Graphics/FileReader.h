#pragma once
// Reading the chunked model files: chunk headers and little-endian fields.
//
// A chunk is an 8-byte header (a four-character tag stored as a little-endian 32-bit number whose
// most significant byte is the first character, so the characters stand reversed on disk, and the
// payload size) followed by its payload. The header record also keeps where the payload starts and
// ends in the file.

#include <cstdint>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>

// 'mesh' as the number the file stores: first character in the most significant byte.
constexpr uint32_t MakeChunkTag(const char (&text)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

// The tag as its four characters, for messages ("mesh"); unprintable bytes become '?'.
std::string ChunkTagText(uint32_t tag);

struct ChunkHeader
{
    uint32_t tag = 0;
    uint32_t size = 0;
    uint32_t start = 0; // file position right after the header
    uint32_t end = 0;   // start + size
};

namespace FileReader
{
    inline constexpr uint32_t HeaderTag = MakeChunkTag("cvm2");
    inline constexpr uint32_t MeshTag = MakeChunkTag("mesh");
    inline constexpr uint32_t SkeletonTag = MakeChunkTag("skel");
    inline constexpr uint32_t AnimationTag = MakeChunkTag("anim");

    // Reads a game path's file whole into the stream, which then reads from memory: a model file
    // is read in many small steps and seeks, each a system call on a file stream. A failure leaves
    // the stream failed.
    void OpenBinaryFile(std::istringstream& stream, const std::string& path);

    // Tag 0 when the header cannot be read (the file has ended); start and end only when it was.
    ChunkHeader ReadChunkHeader(std::istream& stream);

    // Steps back over a header just read; a stream that already failed is only cleared.
    void UnreadChunkHeader(std::istream& stream);

    // One little-endian field of 1, 4 bytes (the machine is little-endian, as the files are).
    template <class T>
    bool Read(std::istream& stream, T& value)
    {
        stream.read(reinterpret_cast<char*>(&value), sizeof value);
        return static_cast<bool>(stream);
    }

    // count elements at once.
    template <class T>
    bool ReadArray(std::istream& stream, T* values, uint64_t count)
    {
        stream.read(reinterpret_cast<char*>(values), static_cast<std::streamsize>(count * sizeof(T)));
        return static_cast<bool>(stream);
    }
}

// Reads the fields of one chunk and refuses to read past its payload, so that a count that does not
// fit the chunk is caught before anything is allocated for it.
class ChunkReader
{
public:
    ChunkReader(std::istream& stream, const ChunkHeader& header) : m_stream(stream), m_remaining(header.size) {}

    template <class T>
    bool Read(T& value) { return Take(&value, sizeof value); }

    template <class T>
    bool ReadArray(T* values, uint64_t count) { return Fits(count, sizeof(T)) && Take(values, count * sizeof(T)); }

    // Whether count elements of the given size still fit in the payload.
    bool Fits(uint64_t count, uint64_t elementSize) const { return count <= m_remaining / elementSize; }

    uint64_t Remaining() const { return m_remaining; }

private:
    bool Take(void* destination, uint64_t bytes)
    {
        if (bytes > m_remaining)
            return false;
        m_stream.read(static_cast<char*>(destination), static_cast<std::streamsize>(bytes));
        if (!m_stream)
            return false;
        m_remaining -= bytes;
        return true;
    }

    std::istream& m_stream;
    uint64_t m_remaining;
};
