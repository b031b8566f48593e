#pragma once
// What the main window and the input system hand to the user interface: the GUI library's input
// injections, and its cursor position.
//
// The user-interface system implements it beside Engine::ISystem; the window and the input system
// reach it by casting the user interface's global pointer, and make no call when that fails (no
// user interface yet). Key codes are DirectInput codes, which are the GUI library's own key codes.

#include <cstdint>

namespace Engine
{
    enum class GuiMouseButton { Left, Right, Middle };

    class IGuiInput
    {
    public:
        virtual void InjectKeyDown(uint32_t keyCode) = 0;
        virtual void InjectKeyUp(uint32_t keyCode) = 0;
        virtual void InjectChar(uint32_t codePoint) = 0;
        virtual void InjectMousePosition(float x, float y) = 0; // in the GUI's own pixels
        // A position in the main window's pixels, which the GUI maps to its own: it is drawn where
        // the window shows the back buffer, not always over the whole window.
        virtual void InjectWindowMousePosition(float x, float y) { InjectMousePosition(x, y); }
        virtual void InjectMouseButtonDown(GuiMouseButton button) = 0;
        virtual void InjectMouseButtonUp(GuiMouseButton button) = 0;
        virtual void InjectMouseWheelChange(float notches) = 0;
        virtual void GetMouseCursor(float& x, float& y) const = 0;

    protected:
        ~IGuiInput() = default;
    };

    // The user interface's input side, or null while there is no user interface.
    IGuiInput* GetGuiInput();
}
