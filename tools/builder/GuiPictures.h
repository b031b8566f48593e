#pragma once
// The GUI's pictures, drawn at build time from a readable description (content/GUI/pictures.json):
// full-screen JPEG pictures (a vertical colour gradient with centred or left-aligned lines of text)
// and PNG glyph strips (one glyph per square cell on a transparent ground, for imagesets).
//
//   { "font": "DejaVuSans.ttf",
//     "pictures": [
//       { "file": "menu_bg.jpg", "size": [1024, 768], "top": [r, g, b], "bottom": [r, g, b],
//         "texts": [ { "text": "THISTLEWICK", "height": 0.12, "y": 0.3, "colour": [r, g, b],
//                      "x": 0.1, "align": "left" } ] },
//       { "file": "Loading.png", "cell": 64, "glyphs": ["L", "O"], "height": 0.8, "colour": [r, g, b] } ] }
//
// Heights and positions are fractions of the picture's height and width; "y" is the baseline;
// "align" is "centre" (the default, about "x", 0.5 by default) or "left" (from "x").

#include <string>

namespace Builder
{
    // Draws every picture of the description into outputFolder, with the font found in fontFolder.
    // Throws BuildError on a bad description or font.
    void BuildGuiPictures(const std::string& descriptionFile, const std::string& fontFolder, const std::string& outputFolder);
}
