#pragma once
// Image files written by tests: PNG (RGBA) and JPEG (RGB, best quality).

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport
{
    struct TestImage
    {
        unsigned width = 0, height = 0;
        std::vector<std::uint8_t> rgba; // row 0 is the top
        std::uint8_t* At(unsigned x, unsigned y) { return &rgba[(std::size_t(y) * width + x) * 4]; }
    };

    // A picture whose every texel differs from its neighbours (so a shifted copy shows).
    TestImage PatternImage(unsigned width, unsigned height);

    bool WritePng(const std::string& path, const TestImage& image);
    bool WriteJpeg(const std::string& path, const TestImage& image); // alpha dropped
}
