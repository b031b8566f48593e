/*
 * Turns the pixels of a box into text in two stages. The constructor renders the ten digits once
 * with FreeType and keeps them as grids of ink. Text then separates ink from background by
 * brightness, finds the text line, cuts it at empty columns and has Match name each piece, while
 * Seconds accepts the result only in its full shape. The digit grids are only read after
 * construction, and a failed construction leaves them empty, so that Text returns an empty string.
 */
#include "ClockReader.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace GameTest
{
    namespace
    {
        // The weights add up to 10, so the result keeps the 0 to 255 range of the channels: white
        // gives 2550 / 10 = 255.
        int Luma(const Colour& c) { return (c.r * 3 + c.g * 6 + c.b) / 10; }

        // The glyph's ink resampled to a width x height grid (nearest cell centres, averaged).
        std::vector<float> Resample(const std::vector<float>& ink, int w, int h, int width, int height)
        {
            std::vector<float> out(static_cast<size_t>(width * height), 0.0f);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    // Maps the centre of an output cell back into the source. Shrinking 4 columns
                    // to 2 gives 0.5 and 2.5, so each output column averages two source columns
                    // equally.
                    const float fx = (static_cast<float>(x) + 0.5f) * static_cast<float>(w) / static_cast<float>(width) - 0.5f;
                    const float fy = (static_cast<float>(y) + 0.5f) * static_cast<float>(h) / static_cast<float>(height) - 0.5f;
                    // Enlarging can put a centre outside the source: 1 column to 2 gives -0.25 for
                    // the first. The clamps here and on the weights then repeat the edge pixel.
                    // They need w and h of at least 1.
                    const int x0 = std::clamp(static_cast<int>(std::floor(fx)), 0, w - 1);
                    const int y0 = std::clamp(static_cast<int>(std::floor(fy)), 0, h - 1);
                    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
                    const float ax = std::clamp(fx - static_cast<float>(x0), 0.0f, 1.0f);
                    const float ay = std::clamp(fy - static_cast<float>(y0), 0.0f, 1.0f);
                    auto at = [&](int px, int py) { return ink[static_cast<size_t>(py * w + px)]; };
                    const float top = at(x0, y0) * (1.0f - ax) + at(x1, y0) * ax;
                    const float bottom = at(x0, y1) * (1.0f - ax) + at(x1, y1) * ax;
                    out[static_cast<size_t>(y * width + x)] = top * (1.0f - ay) + bottom * ay;
                }
            return out;
        }
    }

    ClockReader::ClockReader(const std::string& fontFile, int points)
    {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        if (FT_Init_FreeType(&library) != 0)
        {
            m_error = "FreeType did not start";
            return;
        }
        // FreeType takes sizes in 64ths of a point; 12 points at 96 dots per inch make 16 pixels
        // per em. If only the size call fails, the open face is released together with the
        // library.
        if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0 ||
            FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(points) * 64, 96, 96) != 0)
        {
            m_error = "cannot open the font " + fontFile;
            FT_Done_FreeType(library);
            return;
        }
        for (char digit = '0'; digit <= '9'; ++digit)
        {
            // Rendering gives 8-bit coverage, and bitmaps embedded in the font are passed over in
            // favour of the outlines. A failure ends the loop early, which the count after it
            // detects.
            if (FT_Load_Char(face, static_cast<FT_ULong>(digit), FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0)
                break;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            Glyph glyph;
            glyph.width = static_cast<int>(bitmap.width);
            glyph.height = static_cast<int>(bitmap.rows);
            // Rows lie pitch bytes apart, which may be more than the width. The pixels are copied
            // because the next FT_Load_Char reuses the face's glyph slot.
            for (int y = 0; y < glyph.height; ++y)
                for (int x = 0; x < glyph.width; ++x)
                    glyph.ink.push_back(static_cast<float>(bitmap.buffer[y * bitmap.pitch + x]) / 255.0f);
            m_digitHeight = std::max(m_digitHeight, glyph.height);
            m_digits.push_back(std::move(glyph));
        }
        // A digit's index is its value, so an incomplete set is dropped whole and Ready() stays
        // false.
        if (m_digits.size() != 10)
        {
            m_digits.clear();
            m_error = "the font " + fontFile + " does not draw every digit";
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    // Stretches the glyph to the size of each digit in turn and picks the smallest mean squared
    // difference. There is no limit on the cost, so any shape gets its nearest digit; '?' comes
    // back only when there are no digits to compare.
    char ClockReader::Match(const Glyph& glyph) const
    {
        char best = '?';
        float bestCost = 0.0f;
        for (size_t d = 0; d < m_digits.size(); ++d)
        {
            const Glyph& digit = m_digits[d];
            const std::vector<float> scaled = Resample(glyph.ink, glyph.width, glyph.height, digit.width, digit.height);
            float cost = 0.0f;
            for (size_t i = 0; i < scaled.size(); ++i)
                cost += (scaled[i] - digit.ink[i]) * (scaled[i] - digit.ink[i]);
            // The mean rather than the sum, since the digits' grids differ in size and a narrow
            // one would otherwise gather less cost.
            cost /= static_cast<float>(scaled.size());
            if (best == '?' || cost < bestCost)
            {
                best = static_cast<char>('0' + d);
                bestCost = cost;
            }
        }
        return best;
    }

    std::string ClockReader::Text(const Frame& frame, const Rect& box) const
    {
        // Frame::At does not check its coordinates, so the box must lie wholly inside the frame
        // before any pixel is read.
        if (!Ready() || frame.Empty() || box.Area() <= 0 || box.x < 0 || box.y < 0 || box.x + box.width > frame.width ||
            box.y + box.height > frame.height)
            return "";
        // The text is the brightest thing in its box: ink is brightness above the box's dimmest
        // tenth, scaled by the brightest pixel.
        std::vector<int> luma;
        luma.reserve(static_cast<size_t>(box.Area()));
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                luma.push_back(Luma(frame.At(x, y)));
        // nth_element reorders its input, so it works on a copy; ink() below relies on luma
        // staying in row order. The median stands for the background, which holds while the text
        // covers less than half of the box.
        std::vector<int> sorted = luma;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
        const int background = sorted[sorted.size() / 2];
        const int brightest = *std::max_element(luma.begin(), luma.end());
        // Too little contrast means no text, and it also keeps the divisor in ink() above zero.
        // With background 40 and brightest 240, a pixel of 140 has ink 0.5 and counts, while one
        // of 100 has 0.3 and does not.
        if (brightest - background < 60)
            return "";
        auto ink = [&](int x, int y) {
            const int v = luma[static_cast<size_t>((y - box.y) * box.width + (x - box.x))];
            return std::clamp(static_cast<float>(v - background) / static_cast<float>(brightest - background), 0.0f, 1.0f);
        };
        constexpr float kInk = 0.35f;

        // Rows that hold ink: the text line is the longest run of them.
        int lineTop = -1, lineBottom = -1;
        // Goes one row past the box. That row never holds ink, so a run reaching the box's last
        // row is still closed and measured.
        for (int y = box.y, runStart = -1; y <= box.y + box.height; ++y)
        {
            bool any = false;
            for (int x = box.x; y < box.y + box.height && x < box.x + box.width && !any; ++x)
                any = ink(x, y) > kInk;
            if (any && runStart < 0)
                runStart = y;
            if (!any && runStart >= 0)
            {
                // lineBottom is one past the last row. Of two runs equally long, the upper one
                // stays.
                if (y - runStart > lineBottom - lineTop)
                {
                    lineTop = runStart;
                    lineBottom = y;
                }
                runStart = -1;
            }
        }
        if (lineTop < 0 || lineBottom - lineTop < m_digitHeight / 2)
            return "";

        std::string text;
        // The loop header does not advance x: either the empty column is skipped or the inner
        // while moves past a whole glyph.
        for (int x = box.x; x < box.x + box.width;)
        {
            auto column = [&](int cx) {
                for (int y = lineTop; y < lineBottom; ++y)
                    if (ink(cx, y) > kInk)
                        return true;
                return false;
            };
            if (!column(x))
            {
                ++x;
                continue;
            }
            // A glyph is an unbroken run of inked columns, so neighbours need at least one empty
            // column between them.
            const int left = x;
            while (x < box.x + box.width && column(x))
                ++x;
            const int right = x;
            // Starts inside out, so the first inked pixel sets both ends. The run holds at least
            // one such pixel, which gives Match a height of at least 1.
            int top = lineBottom, bottom = lineTop;
            for (int y = lineTop; y < lineBottom; ++y)
                for (int cx = left; cx < right; ++cx)
                    if (ink(cx, y) > kInk)
                    {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y + 1);
                    }
            const int height = bottom - top;
            // The point: a small blot on the line's foot.
            if (height * 3 < (lineBottom - lineTop) && bottom >= lineBottom - 1)
            {
                text += '.';
                continue;
            }
            Glyph glyph;
            glyph.width = right - left;
            glyph.height = height;
            // Keeps the graded ink, not the yes or no of the threshold, to compare with FreeType's
            // smoothed edges.
            for (int y = top; y < bottom; ++y)
                for (int cx = left; cx < right; ++cx)
                    glyph.ink.push_back(ink(cx, y));
            text += Match(glyph);
        }
        return text;
    }

    std::optional<float> ClockReader::Seconds(const Frame& frame, const Rect& box) const
    {
        const std::string text = Text(frame, box);
        static const std::regex shape("[0-9]+\\.[0-9]{6}");
        // The whole string must match: "149.873337" passes, "149.87" or a text with '?' does not.
        if (!std::regex_match(text, shape))
            return std::nullopt;
        return std::strtof(text.c_str(), nullptr);
    }
}
