/*
 * Measures and saves pictures held as packed RGB bytes. At turns a position into a byte offset,
 * and the measures walk a rectangle through it row by row. At checks no bounds, so rectangles must
 * lie inside the frame. The two measures that compare frames first check that the sizes agree, and
 * each has its own answer when they do not.
 */
#include "Frame.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace GameTest
{
    // Truncates the corners and takes the size from their difference, so rectangles that share a
    // fraction meet without gap or overlap. For a width of 1280, 0.25 to 0.75 gives x 320 and
    // width 640.
    Rect Fraction(int width, int height, float left, float top, float right, float bottom)
    {
        const int x0 = static_cast<int>(left * static_cast<float>(width));
        const int y0 = static_cast<int>(top * static_cast<float>(height));
        const int x1 = static_cast<int>(right * static_cast<float>(width));
        const int y1 = static_cast<int>(bottom * static_cast<float>(height));
        return {x0, y0, x1 - x0, y1 - y0};
    }

    Colour Frame::At(int x, int y) const
    {
        // Widened before multiplying, so the offset is not computed in int. At width 1280, pixel
        // (2, 1) starts at byte (1280 + 2) * 3 = 3846.
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }

    Colour Frame::Mean(const Rect& rect) const
    {
        long r = 0, g = 0, b = 0;
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            for (int x = rect.x; x < rect.x + rect.width; ++x)
            {
                const Colour c = At(x, y);
                r += c.r;
                g += c.g;
                b += c.b;
            }
        // At least 1, so an empty rectangle gives black instead of a division by zero.
        const long n = std::max(rect.Area(), 1);
        return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
    }

    int Frame::CountDifferent(const Frame& other, const Rect& rect) const
    {
        // Frames of different sizes count as different in every pixel, so a failed or resized shot
        // also reads as a change.
        if (other.width != width || other.height != height)
            return rect.Area();
        int count = 0;
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            for (int x = rect.x; x < rect.x + rect.width; ++x)
            {
                const Colour a = At(x, y), b = other.At(x, y);
                if (a.r != b.r || a.g != b.g || a.b != b.b)
                    ++count;
            }
        return count;
    }

    int Frame::VerticalShiftFrom(const Frame& other, const Rect& rect, int maxShift) const
    {
        if (other.width != width || other.height != height)
            return 0;
        auto brightness = [](const Colour& c) { return c.r + c.g + c.b; };
        int best = 0;
        long bestCost = -1;
        // Nearest shifts first, so that a tie keeps the smaller one.
        for (int step = 0; step <= 2 * maxShift; ++step)
        {
            // Steps 0, 1, 2, 3, 4 give shifts 0, -1, 1, -2, 2. A positive shift means this picture
            // lies lower, since row y is compared with the other's row y - shift.
            const int shift = (step % 2 == 0) ? step / 2 : -(step + 1) / 2;
            long cost = 0;
            // The margin keeps y - shift inside the rectangle for every shift and gives all shifts
            // the same number of rows. A rectangle no taller than 2 * maxShift compares nothing
            // and yields 0.
            for (int y = rect.y + maxShift; y < rect.y + rect.height - maxShift; ++y)
                for (int x = rect.x; x < rect.x + rect.width; ++x)
                    cost += std::abs(brightness(At(x, y)) - brightness(other.At(x, y - shift)));
            if (bestCost < 0 || cost < bestCost)
            {
                bestCost = cost;
                best = shift;
            }
        }
        return best;
    }

    bool Frame::Flat(const Rect& rect, int tolerance) const
    {
        // With no pixels to look at, the answer is flat, so a missing picture does not pass for a
        // drawn one.
        if (Empty() || rect.Area() <= 0)
            return true;
        // Everything is measured against the top left pixel, so two other pixels may differ by up
        // to twice the tolerance.
        const Colour first = At(rect.x, rect.y);
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            for (int x = rect.x; x < rect.x + rect.width; ++x)
                if (!Near(At(x, y), first, tolerance))
                    return false;
        return true;
    }

    int Frame::CountBrighter(const Rect& rect, int level) const
    {
        int count = 0;
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            for (int x = rect.x; x < rect.x + rect.width; ++x)
            {
                const Colour c = At(x, y);
                // All three channels must exceed the level, so pure red never counts at level 0 or
                // above.
                count += c.r > level && c.g > level && c.b > level ? 1 : 0;
            }
        return count;
    }

    bool Frame::WritePng(const std::string& path) const
    {
        if (Empty())
            return false;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        bool written = false;
        // libpng reports errors by jumping back here with a nonzero value, which skips the writing
        // and leaves written false. Both structures are then still released below.
        if (info && setjmp(png_jmpbuf(png)) == 0)
        {
            png_init_io(png, file);
            png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                         PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int y = 0; y < height; ++y)
                png_write_row(png, rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
            png_write_end(png, info);
            written = true;
        }
        png_destroy_write_struct(&png, &info);
        // fclose comes first in the expression so that the file is closed even after a failed
        // write; its own failure, such as a full disk on the last flush, also makes the result
        // false.
        return std::fclose(file) == 0 && written;
    }

    // The limits are inclusive: a channel expected at 20 with tolerance 6 accepts 14 to 26.
    bool Near(const Colour& colour, const Colour& expected, int tolerance)
    {
        return std::abs(colour.r - expected.r) <= tolerance && std::abs(colour.g - expected.g) <= tolerance &&
               std::abs(colour.b - expected.b) <= tolerance;
    }

    std::string ToString(const Colour& colour)
    {
        return "(" + std::to_string(colour.r) + ", " + std::to_string(colour.g) + ", " + std::to_string(colour.b) + ")";
    }
}
