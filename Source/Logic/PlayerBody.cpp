#include "Logic/PlayerBody.h"

#include "Engine/HashString.h"
#include "Engine/Object.h"

namespace Logic
{
    PlayerBodyState ReadPlayerBody(const Engine::Object& object)
    {
        PlayerBodyState state;
        state.present = object.GetComponent(Engine::Hash("Physics::Body")) != nullptr;
        return state;
    }
}
