#pragma once
// The game's own simple models, made in code: boxes, wedges and a jointed figure with a skeleton
// and clips.
//
// Boxes are static (vertex format 0): every face has its own four vertices with the face's normal,
// u across and v down the face, wound so that (b - a) x (c - a) points out of the box. A wedge is
// the shape of the level's wedge collision: a prism along x whose cross-section is the right
// triangle (y, z) = (-1, -1), (-1, 1), (1, -1) times the half sizes, so its slope faces +y and +z
// and its top edge stands at -z; its faces are wound and lit the same way. The figure
// (vertex format 1) is nine boxes, each bound wholly to one bone: hips (root), torso, head, both
// arms, both legs and the feet "l_foot" and "r_foot" (the ribbon trails follow those). It faces -z,
// stands on y = 0 and is 1.8 units tall (before its scale and drop). Its clips are named: "idle", "run", "jump", "grind",
// "fall"; each runs 1.2 s with keys every 0.12 s.

#include "builder/ModelFileWriter.h"

#include <array>
#include <string>
#include <vector>

namespace Builder
{
    struct BoxPart
    {
        std::array<float, 3> size{1, 1, 1};
        std::array<float, 3> centre{0, 0, 0};
    };

    // How often a texture repeats: model units per repeat along x, y and z (a face takes the two
    // axes it spans; a wedge's slope takes z). 0 stretches the texture once over the face.
    using Tiling = std::array<float, 3>;

    ModelFileWriter MakeBoxes(const std::vector<BoxPart>& parts, const Tiling& tile = {0, 0, 0});
    // Full sizes; the wedge is centred on the origin like its collision shape.
    ModelFileWriter MakeWedge(const std::array<float, 3>& size, const Tiling& tile = {0, 0, 0});
    // Throws BuildError for a clip name outside the list above. scale sizes the whole figure;
    // drop lowers it, so that it can stand centred on a body (its feet at -drop).
    ModelFileWriter MakeFigure(const std::string& clip, float scale = 1.0f, float drop = 0.0f);

    // The figure's bones and one clip, apart (tests pose them).
    std::vector<ModelBone> FigureBones(float scale = 1.0f, float drop = 0.0f);
    ModelClip FigureClip(const std::string& clip, float scale = 1.0f, float drop = 0.0f);
}
