/*
 * Appends values to one growing byte buffer. The typed writers put a size first and then the
 * value, and multi-byte numbers pass through U32, which fixes their byte order.
 */
#include "builder/RecordWriter.h"

#include <cstring>

namespace Builder
{
    void RecordWriter::U32(uint32_t value)
    {
        // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(uint8_t(value >> shift));
    }

    void RecordWriter::Raw(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }

    void RecordWriter::String(const std::string& text)
    {
        U32(uint32_t(text.size()));
        Raw(text.data(), text.size());
    }

    void RecordWriter::Float(float value)
    {
        uint32_t bits;
        // Copies the float's bit pattern; a cast would convert the number instead.
        std::memcpy(&bits, &value, 4);
        U32(4);
        U32(bits);
    }

    void RecordWriter::Int(int32_t value)
    {
        U32(4);
        // Two's complement: -1 becomes FF FF FF FF.
        U32(uint32_t(value));
    }

    void RecordWriter::UInt(uint32_t value)
    {
        U32(4);
        U32(value);
    }

    void RecordWriter::Bool(bool value)
    {
        U32(1);
        U8(value ? 1 : 0);
    }

    void RecordWriter::Block(const std::vector<uint8_t>& bytes)
    {
        U32(uint32_t(bytes.size()));
        Raw(bytes);
    }
}
