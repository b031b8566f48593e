/*
 * Marks the owning object as taking input; without an owner, initialising does nothing.
 */
#include "Input/InputComponent.h"

#include "Engine/Object.h"

namespace Engine
{
    void InputComponent::Initialize()
    {
        if (m_owner)
            m_owner->m_hasInput = true;
    }
}
