#pragma once
// Binary readers for the object archive's records.
//
// Formats (all little-endian):
//   string      u32 length n, then n bytes, no terminator; the text ends at the first zero byte
//   typed value u32 size, then that many bytes: 4 for floats and 32-bit integers, 1 for bools
//   block       u32 length n, then n bytes
//
// ZReader reads one archive entry from memory; it is what every component's Deserialize gets.
// Deserializer is its base, a binary file stream whose file forms the game never uses.
//
// Every read is checked against the data that is left: a length or size that runs past the end
// throws Engine::Exception instead of reading past it, and so does a typed value whose stored size
// is not the expected one ("Size mismatch when reading variable"). The factory catches the
// exception and drops the object being read.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <type_traits>

#include "Platform/Math.h"

namespace Engine
{
    class Exception
    {
    public:
        Exception(std::string message, std::string file, int32_t line)
            : m_message(std::move(message)), m_file(std::move(file)), m_line(line) {}

        const std::string& GetMessage() const { return m_message; }
        const std::string& GetFile() const { return m_file; }
        int32_t GetLine() const { return m_line; }

        std::string m_message;
        std::string m_file;
        int32_t m_line;
    };
}

class Deserializer : public std::ifstream
{
public:
    // Opens the file in binary mode; an empty path leaves the stream unopened.
    explicit Deserializer(const std::string& path);
    ~Deserializer() override = default;

    virtual void ReadString(std::string& text);
    virtual uint32_t PeekInt();
    // Copies min(n, capacity) bytes of a stored block and moves past all n; returns n.
    virtual uint32_t ReadBlock(void* destination, uint32_t capacity);
    virtual bool Good();

    // A typed 4-byte value (float, 32-bit integer).
    template <class T>
    void Read(T& destination)
    {
        static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>, "typed values are 4 bytes");
        ReadSize(4);
        const uint32_t bits = ReadU32();
        std::memcpy(&destination, &bits, 4);
    }

    // Three typed floats: x, y, z.
    void Read(D3DXVECTOR3& destination)
    {
        Read(destination.x);
        Read(destination.y);
        Read(destination.z);
    }

    // A typed bool: one byte, true when it is not 0.
    void ReadBool(bool& destination);

protected:
    // The primitives the reads are built on. ReadBytes and Skip throw when fewer than count
    // bytes are left.
    virtual void ReadBytes(void* destination, uint32_t count);
    virtual void Skip(uint32_t count);
    virtual uint64_t Remaining();

    uint32_t ReadU32();
    // Reads a typed value's size word; throws the size mismatch when it is not the expected one.
    void ReadSize(uint32_t expected);
    [[noreturn]] static void ThrowOverrun();
};

// A reader over one archive entry in memory. It owns the buffer (allocated with new[]).
class ZReader : public Deserializer
{
public:
    // A null pointer gets a new cleared buffer of that size; a negative size counts as 0.
    ZReader(unsigned char* data, int32_t size);
    ~ZReader() override;
    ZReader(const ZReader&) = delete;
    ZReader& operator=(const ZReader&) = delete;

    uint32_t PeekInt() override;
    bool Good() override;

    int32_t GetOffset() const { return m_offset; }
    int32_t GetSize() const { return m_size; }

protected:
    void ReadBytes(void* destination, uint32_t count) override;
    void Skip(uint32_t count) override;
    uint64_t Remaining() override;

private:
    unsigned char* m_data;
    int32_t m_offset = 0;
    int32_t m_size;
};
