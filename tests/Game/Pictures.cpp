/*
 * Decides whether a captured frame shows a given full-screen picture by comparing the mean colours
 * of two thin strips with colours loaded from JSON. The constructor fills m_edges once, and FileOf
 * links each Picture to its file name in the JSON. Shows and EdgeColours measure the same strips,
 * so a message reports the very numbers the decision used. Check Error() after construction: a
 * failed load leaves m_edges partly or wholly empty.
 */
#include "Pictures.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace GameTest
{
    namespace
    {
        // Thin strips keep the gradient's drift small: at 720 rows this one covers roughly rows 2
        // to 10, and the bottom one rows 709 to 717.
        Rect TopStrip(const Frame& frame) { return Fraction(frame.width, frame.height, 0.05f, 0.003f, 0.3f, 0.015f); }
        Rect BottomStrip(const Frame& frame) { return Fraction(frame.width, frame.height, 0.05f, 0.985f, 0.3f, 0.997f); }
    }

    const char* FileOf(Picture picture)
    {
        switch (picture)
        {
        case Picture::SchoolLogo: return "Corvane.jpg";
        case Picture::TeamLogo: return "placeholder.jpg";
        case Picture::Loading: return "Loading_BG.jpg";
        case Picture::Menu: return "menu_bg.jpg";
        case Picture::Controls: return "controls.jpg";
        case Picture::Win: return "win.jpg";
        case Picture::Lose: return "lose.jpg";
        }
        return "";
    }

    Pictures::Pictures(const std::string& sourceFolder)
    {
        std::ifstream in(sourceFolder + "/content/GUI/pictures.json");
        // With exceptions turned off, a missing or malformed file comes back as a discarded value
        // and ends in m_error instead of a throw.
        const nlohmann::json pictures = nlohmann::json::parse(in, nullptr, false);
        if (pictures.is_discarded() || !pictures.contains("pictures"))
        {
            m_error = "content/GUI/pictures.json cannot be read";
            return;
        }
        const auto colour = [](const nlohmann::json& c) { return Colour{c[0].get<int>(), c[1].get<int>(), c[2].get<int>()}; };
        // Incomplete entries are passed over and matter only if a Picture below needs them; when a
        // file name is repeated, the last entry wins.
        std::map<std::string, std::pair<Colour, Colour>> byFile;
        for (const nlohmann::json& picture : pictures["pictures"])
            if (picture.contains("file") && picture.contains("top") && picture.contains("bottom"))
                byFile[picture["file"].get<std::string>()] = {colour(picture["top"]), colour(picture["bottom"])};
        for (Picture p : {Picture::SchoolLogo, Picture::TeamLogo, Picture::Loading, Picture::Menu, Picture::Controls,
                          Picture::Win, Picture::Lose})
        {
            if (!byFile.count(FileOf(p)))
            {
                m_error = std::string(FileOf(p)) + " is not in content/GUI/pictures.json with its top and bottom colours";
                return;
            }
            m_edges[p] = byFile.at(FileOf(p));
        }
    }

    // The top alone is not enough: a game frame looking down at the plaza's green floor once
    // matched the win screen's top.
    bool Pictures::Shows(const Frame& frame, Picture picture) const
    {
        // A picture without loaded colours counts as not shown, and an empty frame is turned away
        // before any mean is taken.
        const auto edges = m_edges.find(picture);
        return !frame.Empty() && edges != m_edges.end() && Near(frame.Mean(TopStrip(frame)), edges->second.first, 10) &&
               Near(frame.Mean(BottomStrip(frame)), edges->second.second, 10);
    }

    std::string Pictures::EdgeColours(const Frame& frame) const
    {
        return frame.Empty() ? "(no frame)" : "top " + ToString(frame.Mean(TopStrip(frame))) + ", bottom " + ToString(frame.Mean(BottomStrip(frame)));
    }
}
