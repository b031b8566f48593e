#pragma once
// The whole of Resources/ from content/: content/Level/*.json -> Resources/Level/ (the level
// files and "Objects.zip"); content/Sounds and content/Configs -> the sounds and the audio settings
// (sounds/SoundBuilder.h); models, textures, the skybox and the effect file (GraphicsContent.h);
// the particle presets and the sprites' picture (ParticleContent.h).
// Throws BuildError on bad content.

#include "builder/RecordRegistry.h"

#include <string>

namespace Builder
{
    void BuildResources(const std::string& contentFolder, const std::string& resourcesFolder, const RecordRegistry& records);
}
