/*
 * Wraps the GUI library's singletons and a few engine events in small steps that the screens
 * combine. A screen typically loads a layout, finds its windows with Child, binds buttons through
 * their user data, makes the root the current sheet and later hands it to DestroyLayout. Nothing
 * is stored here: the functions act on the default GUI context, the library's image and window
 * managers, and the engine's global timer. Pointers given as user data stay owned by the caller
 * and must outlive the windows that hold them.
 */
#include "UI/GuiSteps.h"

#include "UI/ClickHandlers.h"
#include "UI/GameServices.h"
#include "UI/UIScreen.h"

#include "Engine/Communications.h"
#include "Engine/Globals.h"
#include "Engine/Timer.h"

#include <CEGUI/CEGUI.h>

#include <cstdio>

namespace GUI
{
    namespace
    {
        // For "LoadingBG" this gives "LoadingBG/full_image", the same string SetImage builds from
        // its two parts, so the two must keep the same separator.
        std::string FullImageName(const std::string& imageset) { return imageset + "/full_image"; }

        CEGUI::GUIContext& Context() { return CEGUI::System::getSingleton().getDefaultGUIContext(); }
    }

    void MakeImageset(const std::string& name, const std::string& imageFile)
    {
        CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
        const std::string image = FullImageName(name);
        // Screens call this on each Load, so an image left from an earlier visit is reused instead
        // of being added twice.
        if (!images.isDefined(image))
            images.addFromImageFile(image, imageFile, "");
    }

    void DestroyImageset(const std::string& name)
    {
        // The library names the texture after the image it was added for, so one name serves both.
        // Destroying the image does not free its texture; the image goes first because it refers
        // to the texture, and each is checked separately.
        const std::string image = FullImageName(name);
        CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
        if (images.isDefined(image))
            images.destroy(image);
        CEGUI::Renderer* renderer = CEGUI::System::getSingleton().getRenderer();
        if (renderer->isTextureDefined(image))
            renderer->destroyTexture(image);
    }

    void LoadImagesetFile(const std::string& fileName, const std::string& name)
    {
        // The imageset's texture carries the imageset's name: its presence means the set is loaded.
        if (!CEGUI::System::getSingleton().getRenderer()->isTextureDefined(name))
            CEGUI::ImageManager::getSingleton().loadImageset(fileName, "");
    }

    CEGUI::Window* LoadLayout(const std::string& fileName)
    {
        return CEGUI::WindowManager::getSingleton().loadLayoutFromFile(fileName);
    }

    void DestroyLayout(CEGUI::Window*& root)
    {
        if (!root)
            return;
        // The sheet is detached first so that the context does not keep pointing at a window being
        // destroyed. If another root is already the current sheet, it stays in place.
        if (Context().getRootWindow() == root)
            Context().setRootWindow(nullptr);
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        root = nullptr;
    }

    // The library looks children up by a path that leaves out the parent's own name, so the root's
    // name and slash are cut off: under "Root", "Root/Pause/Resume" becomes "Pause/Resume". The
    // slash is part of the test, so "Rooted/Pause" is refused, and so is plain "Root". The result
    // is never null; each failure throws.
    CEGUI::Window* Child(CEGUI::Window* root, const std::string& fullName)
    {
        if (!root)
            CEGUI_THROW(CEGUI::NullObjectException("no layout to find '" + fullName + "' in"));
        const std::string prefix = std::string(root->getName().c_str()) + "/";
        if (fullName.compare(0, prefix.size(), prefix) != 0)
            CEGUI_THROW(CEGUI::UnknownObjectException("window '" + fullName + "' is not under '" +
                                                      root->getName() + "'"));
        return root->getChild(fullName.substr(prefix.size()));
    }

    // Every doubt answers false, including exceptions, so a caller can ask at any time, even after
    // the layout is gone.
    bool PictureCoversWindow(CEGUI::Window* root, const std::string& fullName)
    {
        try
        {
            if (!root || Context().getRootWindow() != root)
                return false;
            const std::string prefix = std::string(root->getName().c_str()) + "/";
            // Asking isChild first makes a missing window an ordinary false rather than an
            // exception from getChild.
            if (fullName.compare(0, prefix.size(), prefix) != 0 || !root->isChild(fullName.substr(prefix.size())))
                return false;
            const CEGUI::Window* picture = root->getChild(fullName.substr(prefix.size()));
            // The effective values include the parents, so a hidden or half-transparent parent
            // also rules the picture out.
            if (!picture->isEffectiveVisible() || picture->getEffectiveAlpha() < 1.0f)
                return false;
            if (picture->getProperty("Image").empty() || picture->getProperty("HorzFormatting") != "Stretched" ||
                picture->getProperty("VertFormatting") != "Stretched")
                return false;
            // Both rectangles are in pixels. On a 1280 by 720 surface an area from 0,0 to 1280,720
            // or beyond passes, while a right edge at 1279.5 fails, since a strip would stay
            // uncovered.
            const CEGUI::Rectf area = picture->getUnclippedOuterRect().get();
            const CEGUI::Sizef surface = Context().getSurfaceSize();
            return area.left() <= 0.0f && area.top() <= 0.0f && area.right() >= surface.d_width &&
                   area.bottom() >= surface.d_height;
        }
        catch (const CEGUI::Exception&)
        {
            return false;
        }
    }

    void ShowCursor() { Context().getMouseCursor().setVisible(true); }
    void HideCursor() { Context().getMouseCursor().setVisible(false); }
    void SetSheet(CEGUI::Window* root) { Context().setRootWindow(root); }

    // A window has a single user-data pointer, so a second call on the same button with another
    // flag replaces the first flag.
    CEGUI::Event::Connection SubscribeButton(CEGUI::Window* button, bool* flag, const char* event)
    {
        button->setUserData(flag);
        return button->subscribeEvent(event, CEGUI::Event::Subscriber(&OnClickSetFlag));
    }

    void SetImage(CEGUI::Window* window, const std::string& imageset, const std::string& image)
    {
        window->setProperty("Image", imageset + "/" + image);
    }

    // Without this a double click on the title bar would collapse the frame. A window that is not
    // a frame window ends in ThrowNotA's exception.
    void SwitchOffRollUp(CEGUI::Window* frameWindow)
    {
        WidgetAs<CEGUI::FrameWindow>(frameWindow, "a frame window")->setRollupEnabled(false);
    }

    void ThrowNotA(CEGUI::Window* window, const char* what)
    {
        CEGUI_THROW(CEGUI::InvalidRequestException("window '" + window->getNamePath() + "' is not " + what));
    }

    // Stops with an exception at the first name it cannot find; the windows before it in the list
    // have already been changed.
    void EnableWindows(CEGUI::Window* root, std::span<const char* const> fullNames, bool enable)
    {
        for (const char* name : fullNames)
        {
            CEGUI::Window* window = Child(root, name);
            if (enable)
                window->enable();
            else
                window->disable();
        }
    }

    // Both callbacks must outlive the buttons, which keep only the pointers.
    void SubscribeConfirmation(CEGUI::Window* root, ScreenCallback* yes, ScreenCallback* no)
    {
        CEGUI::Window* noButton = Child(root, "Root/Confirm/No");
        noButton->setUserData(no);
        noButton->subscribeEvent("Clicked", CEGUI::Event::Subscriber(&OnClickCallback));
        CEGUI::Window* yesButton = Child(root, "Root/Confirm/Yes");
        yesButton->setUserData(yes);
        yesButton->subscribeEvent("Clicked", CEGUI::Event::Subscriber(&OnClickCallback));
    }

    // The quit event goes out even when there is no confirmation window to hide.
    void QuitFromConfirmation(CEGUI::Window* confirm)
    {
        if (confirm)
        {
            confirm->hide();
            confirm->moveToBack();
        }
        Engine::Send<Engine::QuitEvent>();
    }

    void MenuMode(IGameServices& services)
    {
        services.SetCursorFree(true);
        services.SetRecentre(false);
    }

    void PlayMode(IGameServices& services)
    {
        services.SetCursorFree(false);
        services.SetRecentre(true);
    }

    namespace
    {
        // The comparison is true exactly when the timer is in the wrong state. Wanting it to run
        // (true) while IsStopped is true sends the toggle; wanting it stopped (false) while
        // IsStopped is true sends nothing. The toggle must take effect before the next call reads
        // the timer, or a second call would send another event and undo the first.
        void SetWorldClock(bool running)
        {
            if (Engine::g_timer && Engine::g_timer->IsStopped() == running)
                Engine::Send<Engine::TimerEvent>();
        }
    }

    void StopWorldClock() { SetWorldClock(false); }
    void RunWorldClock() { SetWorldClock(true); }

    void SendRestartRequest(IGameServices& services)
    {
        // The file name is read at the moment of sending, so the request names whatever level the
        // record holds then.
        Engine::Send<Engine::FactoryCleanEvent>(services.GetLevelFileName(), 0);
    }

    // Only reports: steps that the exception skipped stay undone, and the caller carries on with
    // what it has.
    void ReportGuiError(const std::string& where, const CEGUI::Exception& error)
    {
        std::fprintf(stderr, "GUI error (%s): %s\n", where.c_str(), error.getMessage().c_str());
    }
}
