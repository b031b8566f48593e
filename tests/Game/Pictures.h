#pragma once
// The game's full-screen pictures and how a frame is told to show one. content/GUI/pictures.json
// paints each picture as a gradient from a top colour to a bottom colour, with its words between:
// a picture on show has its top colour in a strip along the top edge (left of where the time text
// would stand) and its bottom colour in one along the bottom edge.

#include "Frame.h"

#include <map>
#include <string>
#include <utility>

namespace GameTest
{
    // The full-screen pictures by file name, as content/GUI/pictures.json paints them.
    enum class Picture { SchoolLogo, TeamLogo, Loading, Menu, Controls, Win, Lose };
    const char* FileOf(Picture picture);

    class Pictures
    {
    public:
        // Reads content/GUI/pictures.json under the source folder; Error() tells what is missing.
        explicit Pictures(const std::string& sourceFolder);
        const std::string& Error() const { return m_error; }

        bool Shows(const Frame& frame, Picture picture) const;
        // The colours found in the two strips, for messages.
        std::string EdgeColours(const Frame& frame) const;

    private:
        std::map<Picture, std::pair<Colour, Colour>> m_edges; // top, bottom
        std::string m_error;
    };
}
