/*
 * Builds the screen from its layout in Load, lets the button raise m_return, and acts on that flag
 * in the next Update.
 */
#include "UI/ControlsScreen.h"

#include "UI/GuiSteps.h"
#include "UI/UIManager.h"

#include <CEGUI/CEGUI.h>

namespace GUI
{
    void ControlsScreen::Load()
    {
        MakeImageset("Controls", "controls.jpg");
        ShowCursor();
        // Load can run again on this object, so an earlier click must not close it at once.
        m_return = false;
        m_root = LoadLayout("Controls.layout");

        CEGUI::Window* picture = Child(m_root, "Root/Controls");
        // Disabled, the picture takes no clicks.
        picture->disable();
        SetImage(picture, "Controls", "full_image");

        CEGUI::Window* back = Child(m_root, "Root/Return");
        back->setAlwaysOnTop(true);
        SubscribeButton(back, &m_return);

        SetSheet(m_root);
    }

    void ControlsScreen::Update(float)
    {
        if (m_return)
            m_manager->ReturnToPrevious();
    }

    void ControlsScreen::Unload() { DestroyLayout(m_root); }

    bool ControlsScreen::CoversWindow() const { return PictureCoversWindow(m_root, "Root/Controls"); }
}
