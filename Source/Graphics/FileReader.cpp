/*
 * Loads a model file into memory and walks its chunk headers, so a caller can read one, look at
 * its tag and step back if the chunk belongs to another reader.
 */
#include "Graphics/FileReader.h"

#include "Platform/File.h"

#include <limits>
#include <sstream>

std::string ChunkTagText(uint32_t tag)
{
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i)
    {
        // The top byte comes first: 0x6D657368 gives 'm' at i = 0, then "esh".
        const char c = static_cast<char>((tag >> (24 - 8 * i)) & 0xFF);
        if (c >= 32 && c < 127)
            text[i] = c;
    }
    return text;
}

namespace FileReader
{
    void OpenBinaryFile(std::istringstream& stream, const std::string& path)
    {
        // No bound of its own: the chunk readers check every count against what the file holds.
        std::string bytes, error;
        if (!Platform::ReadWholeFile(path, bytes, std::numeric_limits<std::size_t>::max() / 2, error))
        {
            stream.setstate(std::ios::failbit);
            return;
        }
        stream.str(std::move(bytes));
        // Replacing the buffer keeps old state flags, so a reused stream would stay failed without
        // this.
        stream.clear();
    }

    ChunkHeader ReadChunkHeader(std::istream& stream)
    {
        ChunkHeader header;
        uint32_t raw[2] = {0, 0};
        stream.read(reinterpret_cast<char*>(raw), sizeof raw);
        if (!stream)
            return header;
        header.tag = raw[0];
        header.size = raw[1];
        // A header at offset 0 with size 100 gives start 8 and end 108.
        header.start = static_cast<uint32_t>(stream.tellg());
        header.end = header.start + header.size;
        return header;
    }

    void UnreadChunkHeader(std::istream& stream)
    {
        if (!stream)
        {
            // The failed read may have taken fewer than 8 bytes, so no fixed step back would fit.
            stream.clear();
            return;
        }
        stream.seekg(-8, std::ios::cur);
    }
}
