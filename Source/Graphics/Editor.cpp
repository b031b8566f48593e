#include "Graphics/Editor.h"

#include "Engine/Globals.h"

Engine::Editor* GetEditor()
{
    return Engine::CheckedGlobal<Engine::Editor>(Engine::g_editor, Engine::AccessorMessage::Editor,
                                                 Engine::AccessorLine::Editor);
}

namespace Engine
{
    Editor::Editor() { m_listener.Listen(this, &Editor::OnEditorEvent, EditorEvent::Type); }

    // The shape view would draw only while a switch is on, and none ever is: it is not built.
    void Editor::Render() {}
}
