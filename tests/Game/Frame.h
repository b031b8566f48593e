#pragma once
// One picture of the game's window as the screen shows it, and the few measures the whole-game
// tests take of it. Coordinates are client pixels, (0, 0) at the top left.

#include <cstdint>
#include <string>
#include <vector>

namespace GameTest
{
    struct Colour
    {
        int r = 0, g = 0, b = 0;
    };

    struct Rect
    {
        int x = 0, y = 0, width = 0, height = 0;
        int Area() const { return width * height; }
    };

    // A rectangle given as fractions of a width and a height, the way the layouts place windows.
    Rect Fraction(int width, int height, float left, float top, float right, float bottom);

    class Frame
    {
    public:
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgb; // width * height * 3, row after row

        bool Empty() const { return width == 0 || height == 0; }
        Rect Whole() const { return {0, 0, width, height}; }
        Colour At(int x, int y) const;
        Colour Mean(const Rect& rect) const;
        // Pixels of the rectangle whose colour differs from the other frame's (any channel).
        int CountDifferent(const Frame& other, const Rect& rect) const;
        // How far this frame's picture inside the rectangle lies below the other frame's: the row
        // shift within [-maxShift, maxShift] that matches the two best (a camera that rises moves
        // the picture down). Rows within maxShift of the rectangle's top and bottom are not compared.
        int VerticalShiftFrom(const Frame& other, const Rect& rect, int maxShift) const;
        // Whether every pixel of the rectangle lies within the tolerance of one colour: a cleared
        // screen rather than a picture.
        bool Flat(const Rect& rect, int tolerance) const;
        // Pixels of the rectangle whose every channel lies above the level: bright text or marks
        // over a dark picture.
        int CountBrighter(const Rect& rect, int level) const;
        // Writes the frame as an RGB PNG; false when the file cannot be written.
        bool WritePng(const std::string& path) const;
    };

    // Whether each channel lies within the tolerance of the expected colour.
    bool Near(const Colour& colour, const Colour& expected, int tolerance);
    std::string ToString(const Colour& colour);
}
