#pragma once
// GraphicsComponent: the family "Graphics::Component" of a level object's components, the part the
// renderer lists and draws. This class carries only a name and draws nothing; Model (Model.h),
// derived from it, carries what the renderer draws.

#include "Engine/Component.h"
#include "Engine/HashString.h"

#include <string>

// The family name shared by GraphicsComponent and Model.
inline const Engine::HashString GraphicsFamily("Graphics::Component");

class GraphicsComponent : public Engine::IComponent
{
public:
    explicit GraphicsComponent(Engine::Object* owner) : Engine::IComponent(owner) {}
    ~GraphicsComponent() override = default;

    void Deserialize(ZReader& reader) override; // the name
    uint32_t GetType() const override { return GraphicsFamily.GetHash(); }

    std::string m_name;
};
