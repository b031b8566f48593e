#pragma once
// The game's systems without a window: a factory with every component creator filed, real
// physics, game logic, audio (on the loopback device), particles and input, with stand-ins for
// the services that need the renderer. The model creators are filed with a system that keeps the
// components and loads nothing, as there is no device. One world per process.

#include "Engine/Factory.h"

#include <string>

namespace Fuzz
{
    class World
    {
    public:
        static World& Get();

        // Builds one object from the archive at that path, runs a few frames and clears it away.
        void LoadEntry(const std::string& archivePath, const std::string& name);
        // Loads the level file of that name from the level folder, runs a few frames, clears it.
        void LoadLevelFile(const std::string& name);

        Engine::Factory& Factory();

    private:
        World();
        void Frames(int count);
        void Clear();
    };
}
