#pragma once
// Engine::Editor: the slot of a debug overlay that would show the level's physics shapes over the
// frame. It is switched off and stays off: the view's switches are never set, so they are not kept,
// and Render draws nothing and leaves every device state alone. It still matters: it stands second in the update list, it is
// the listener of "Editor_Event" (which makes that event valid for input to send), and the
// renderer calls Render once per drawn frame after the end of the scene.

#include "Graphics/OwnedListener.h"

#include "Engine/Communications.h"
#include "Engine/System.h"

namespace Engine
{
    class Object;

    class Editor : public ISystem
    {
    public:
        Editor();
        ~Editor() override = default;

        void Initialize() override { m_selected = nullptr; }
        void Update(float) override {}
        bool AddComponent(IComponent*) override { return true; }
        void RemoveComponent(IComponent*) override {}

        bool OnEditorEvent(BaseEvent*) { return true; }
        // The overlay; dormant, as its switches are always off.
        void Render();

        Object* GetSelected() const { return m_selected; }

    private:
        Object* m_selected = nullptr;
        OwnedListener<Editor> m_listener;
    };
}

// The editor overlay, or null with the assertion "Editor engine is currently not available".
Engine::Editor* GetEditor();
