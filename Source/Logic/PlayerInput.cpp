#include "Logic/PlayerInput.h"

#include "Engine/Globals.h"

#include <utility>

namespace Logic
{
    namespace
    {
        std::function<bool(PlayerInput&)>& Source()
        {
            static std::function<bool(PlayerInput&)> source;
            return source;
        }

        bool ReadInputSystem(PlayerInput&)
        {
            return false; // no input system in this build
        }
    }

    bool ReadPlayerInput(PlayerInput& input)
    {
        if (Source())
            return Source()(input);
        return ReadInputSystem(input);
    }

    void SetPlayerInputSource(std::function<bool(PlayerInput&)> source)
    {
        Source() = std::move(source);
    }
}
