#pragma once
// The particle part of Resources/, from content/Particles/:
//   presetmanifest.txt          -> Resources/Particles/presetmanifest.txt
//   Presets/<file>              -> Resources/Particles/Presets/<file>, every file the manifest names
//   musicparticle.png           -> Resources/Textures/musicparticle.png (the sprites' picture)
//
// The manifest is "label: file" entries; a preset file is 33 labelled entries and a 34th label
// followed by POOP (the game's reader is the judge of the values). The builder checks what a
// content author most easily gets wrong: a named file that is missing, a name with a folder in
// it, a file without exactly 34 labels or without POOP at its end. Throws BuildError.

#include <string>

namespace Builder
{
    void BuildParticles(const std::string& contentFolder, const std::string& resourcesFolder);
}
