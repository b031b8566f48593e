#pragma once
// Writes the archive's binary formats byte by byte, little-endian whatever the host:
//   string      u32 length, then the bytes (no terminator)
//   typed value u32 size, then the value: 4 for floats and 32-bit integers, 1 for bools
//   block       u32 length, then the bytes
// This is the builder's own code, written from the formats and not from the game's readers,
// so that a fault on one side is not hidden by the same fault on the other.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Builder
{
    class RecordWriter
    {
    public:
        void U8(uint8_t value) { m_bytes.push_back(value); }
        void U32(uint32_t value);
        void Raw(const void* data, size_t size);
        void Raw(const std::vector<uint8_t>& bytes) { Raw(bytes.data(), bytes.size()); }

        void String(const std::string& text);
        void Float(float value);
        // Three typed floats: x, y, z.
        void Vector(const std::array<float, 3>& v)
        {
            Float(v[0]);
            Float(v[1]);
            Float(v[2]);
        }
        void Int(int32_t value);
        void UInt(uint32_t value);
        void Bool(bool value);
        void Block(const std::vector<uint8_t>& bytes);

        const std::vector<uint8_t>& Bytes() const { return m_bytes; }
        std::vector<uint8_t>& Bytes() { return m_bytes; }

    private:
        std::vector<uint8_t> m_bytes;
    };
}
