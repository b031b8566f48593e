#pragma once
// Decoding the game's texture files: PNG (with or without alpha) and JPEG, told apart by their
// first bytes, not their names. Pixels come out as 8-bit R, G, B, A, top row first; pictures
// without alpha get alpha 255. Bad data fails with a message, never a crash.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
    struct Image
    {
        unsigned width = 0;
        unsigned height = 0;
        std::vector<std::uint8_t> rgba; // width * height * 4 bytes, row 0 is the top
    };

    bool DecodeImage(const std::uint8_t* data, std::size_t size, Image& out, std::string& error);
    // The header alone: the picture's size, with every check DecodeImage makes before it decodes.
    // DecodeImage can still fail later on the data after it.
    bool ReadImageHeader(const std::uint8_t* data, std::size_t size, unsigned& width, unsigned& height, std::string& error);

    // The file's bytes, read through Platform::ReadWholeFile (game paths allowed), refused over 64 MiB.
    bool ReadImageFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

    // Reads the file through Platform::OpenFile (game paths allowed) and decodes it.
    bool LoadImageFile(const std::string& path, Image& out, std::string& error);
}
