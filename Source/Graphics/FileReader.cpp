#include "Graphics/FileReader.h"

#include "Platform/File.h"

#include <sstream>

std::string ChunkTagText(uint32_t tag)
{
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i)
    {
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
        std::ifstream file = Platform::OpenInputStream(path, true);
        if (!file.is_open())
        {
            stream.setstate(std::ios::failbit);
            return;
        }
        // Copied as it comes, whatever size the file system claims (a folder's may be anything).
        std::ostringstream bytes;
        bytes << file.rdbuf();
        stream.str(std::move(bytes).str());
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
        header.start = static_cast<uint32_t>(stream.tellg());
        header.end = header.start + header.size;
        return header;
    }

    void UnreadChunkHeader(std::istream& stream)
    {
        if (!stream)
        {
            stream.clear();
            return;
        }
        stream.seekg(-8, std::ios::cur);
    }
}
