#pragma once
// The input component: an empty marker that tells which level object takes input. Initialising it
// sets the owner's has-input flag; it carries no data (its archive record is empty) and is never
// updated. Family "Input::Component", creator "InputComponent", container "InputContainer".

#include "Engine/Component.h"
#include "Engine/HashString.h"

namespace Engine
{
    class InputComponent : public IComponent
    {
    public:
        static inline const HashString Family{"Input::Component"};
        static inline const HashString CreatorName{"InputComponent"};
        static inline const HashString ContainerName{"InputContainer"};

        explicit InputComponent(Object* owner) : IComponent(owner) {}
        void Initialize() override;
        uint32_t GetType() const override { return Family.GetHash(); }
    };
}
