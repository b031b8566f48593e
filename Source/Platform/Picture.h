#pragma once
// A picture in memory: width × height pixels, each 0xAARRGGBB, rows top to bottom.
// The splash bitmap and the window icon are made in code and handed to the window layer in this form.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform
{
    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels; // width * height entries

        Picture() = default;
        Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

        uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
        uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    };
}
