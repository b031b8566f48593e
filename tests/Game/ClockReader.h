#pragma once
// Reads the game screen's time text from the window's pixels: the text is the time left printed
// with "%f" (digits, a point, six decimals) in the GUI's font. Each glyph is cut out of the text's
// box by the columns that hold ink and matched against the digits as FreeType draws them from the
// same font file at the same size the GUI library uses, so no picture of a digit is kept in the
// tests. A reading that does not have the shape of "%f" is no reading.

#include "Frame.h"

#include <optional>
#include <string>
#include <vector>

namespace GameTest
{
    class ClockReader
    {
    public:
        // fontFile: the GUI's TrueType font; points: its size (drawn at 96 dots per inch).
        ClockReader(const std::string& fontFile, int points);

        bool Ready() const { return !m_digits.empty(); }
        const std::string& Error() const { return m_error; }

        // The text inside the box, e.g. "149.873337"; empty when it cannot be read.
        std::string Text(const Frame& frame, const Rect& box) const;
        std::optional<float> Seconds(const Frame& frame, const Rect& box) const;

    private:
        struct Glyph
        {
            int width = 0, height = 0;
            std::vector<float> ink; // 0..1, row after row
        };
        char Match(const Glyph& glyph) const;

        std::vector<Glyph> m_digits; // '0' to '9'
        int m_digitHeight = 0;
        std::string m_error;
    };
}
