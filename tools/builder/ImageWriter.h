#pragma once
// Writes the picture files the game reads: PNG (RGBA, 8 bits a channel) and JPEG (RGB).
// Pixels are rows from the top, left to right. Throws BuildError when a file cannot be written.

#include <cstdint>
#include <string>
#include <vector>

namespace Builder
{
    struct Image
    {
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> rgba; // width * height * 4

        Image(uint32_t w, uint32_t h) : width(w), height(h), rgba(size_t(w) * h * 4, 255) {}
        uint8_t* At(uint32_t x, uint32_t y) { return &rgba[(size_t(y) * width + x) * 4]; }
    };

    void WritePng(const std::string& path, const Image& image);
    void WriteJpeg(const std::string& path, const Image& image, int quality = 90); // alpha dropped
}
