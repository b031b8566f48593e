/*
 * Passes a button's GUI event on to its screen through the pointer stored as the window's user
 * data.
 */
#include "UI/ClickHandlers.h"

#include "UI/UIScreen.h"

#include <CEGUI/Window.h>

namespace GUI
{
    bool OnClickSetFlag(const CEGUI::EventArgs& args)
    {
        // The casts are unchecked: subscribe only to window events, with user data of exactly the
        // type read here.
        const auto& windowArgs = static_cast<const CEGUI::WindowEventArgs&>(args);
        if (windowArgs.window)
            if (auto* flag = static_cast<bool*>(windowArgs.window->getUserData()))
                *flag = true;
        return true;
    }

    bool OnClickCallback(const CEGUI::EventArgs& args)
    {
        const auto& windowArgs = static_cast<const CEGUI::WindowEventArgs&>(args);
        if (windowArgs.window)
            if (auto* callback = static_cast<ScreenCallback*>(windowArgs.window->getUserData()))
                if (callback->m_function)
                    callback->m_function(callback->m_object);
        return true;
    }
}
