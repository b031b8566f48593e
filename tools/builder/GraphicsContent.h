#pragma once
// The graphics part of Resources/, from content/:
//   content/Models/Models.json  -> Resources/Models/<file>.bin and its textures in Resources/Textures/
//   content/Textures/Skybox.json -> the six "SkyBox_*.jpg" faces in Resources/Textures/
//   content/Shaders/*.fx        -> Resources/Shaders/ (copied)
//
// Models.json: { "models": [ { "file": "box.bin", "shape": "box", "size": [1, 1, 1],
//                              "texture": { "pattern": "crate", "colour": [170, 120, 60] },
//                              "glow": { "pattern": "plain", "colour": [255, 230, 160] } }, ... ] }
//   shape "box" (size), "boxes" ("parts": [ { "size": [...], "centre": [...] } ]), "wedge" (size,
//   shaped like the wedge collision, see SimpleModels.h) or "figure" ("clip": idle, run, jump,
//   grind or fall; optional "scale" and "drop"). Boxes and wedges take an optional "tile": model
//   units per texture repeat, one number or [x, y, z] (left out, a face shows the texture once).
//   Every model gets its diffuse texture "<name>.png" (the game drops a model without one);
//   "glow" adds "<name>_glow.png". Patterns (64 x 64): plain, checker, crate, stripes, windows,
//   suit, asphalt, road (a dashed line down the middle of v), concrete, brick, hazard, water,
//   grate, tiles; colours 0 to 255.
// Skybox.json: { "size": 256, "zenith": [r, g, b], "horizon": [r, g, b], "ground": [r, g, b] }.
// Throws BuildError on bad content.

#include <string>

namespace Builder
{
    void BuildGraphics(const std::string& contentFolder, const std::string& resourcesFolder);
}
