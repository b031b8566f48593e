#pragma once
// The GUI-library steps every screen performs the same way, by the names the screens use for them.
//
// Window names: a layout's root is the window "Root", and the screens name every other window by
// its full path from there ("Root/Pause/Resume"); Child finds it under the root. Image names are
// "<imageset>/<image>"; an imageset made from one picture file holds the one image "full_image".
//
// All of these throw the GUI library's exception (CEGUI::Exception) on a missing file, window,
// image or type; the callers decide where that is caught.

#include <span>
#include <string>

#include <CEGUI/Event.h>

namespace CEGUI
{
    class Window;
    class Exception;
}

namespace GUI
{
    class IGameServices;
    struct ScreenCallback;

    // Makes the imageset <name> with the one image "full_image" from a picture in the "imagesets"
    // group; an imageset of that name that exists already is kept.
    void MakeImageset(const std::string& name, const std::string& imageFile);
    // Destroys an imageset made by MakeImageset, with its texture; nothing when there is none.
    void DestroyImageset(const std::string& name);
    // Loads an imageset file (the imageset's name is inside it); an existing imageset of that name is kept.
    void LoadImagesetFile(const std::string& fileName, const std::string& name);

    // Loads a layout from the "layouts" group; answers its root window.
    CEGUI::Window* LoadLayout(const std::string& fileName);
    // Destroys a layout's window tree and nulls the pointer; nothing for null.
    void DestroyLayout(CEGUI::Window*& root);
    // The window of that full name ("Root/Background") in the tree under root.
    CEGUI::Window* Child(CEGUI::Window* root, const std::string& fullName);

    // True when the window of that full name under root is on show over the whole window of the
    // current sheet, fully opaque, with its image set and stretched over it. Null, a missing
    // window or a library error: false. Whether the image itself is opaque the caller knows.
    bool PictureCoversWindow(CEGUI::Window* root, const std::string& fullName);

    void ShowCursor();
    void HideCursor();
    void SetSheet(CEGUI::Window* root);

    // Points the window's user data at flag and subscribes the event (by default "Clicked") to
    // OnClickSetFlag; answers the connection, which the caller keeps or drops.
    CEGUI::Event::Connection SubscribeButton(CEGUI::Window* button, bool* flag, const char* event = "Clicked");
    // Sets the window's "Image" property to <imageset>/<image>.
    void SetImage(CEGUI::Window* window, const std::string& imageset, const std::string& image);
    void SwitchOffRollUp(CEGUI::Window* frameWindow);

    // Throws the library's exception: the window (by its name path) is not what (a "check box").
    [[noreturn]] void ThrowNotA(CEGUI::Window* window, const char* what);
    // The window as the widget class T, or ThrowNotA.
    template <class T>
    T* WidgetAs(CEGUI::Window* window, const char* what)
    {
        auto* widget = dynamic_cast<T*>(window);
        if (!widget)
            ThrowNotA(window, what);
        return widget;
    }
    // Enables or disables each window of those full names under root.
    void EnableWindows(CEGUI::Window* root, std::span<const char* const> fullNames, bool enable);

    // The quit confirmation ("Root/Confirm") of the main menu and the pause menu: its Yes and No
    // buttons call these callbacks through OnClickCallback.
    void SubscribeConfirmation(CEGUI::Window* root, ScreenCallback* yes, ScreenCallback* no);
    // Yes: the confirmation (may be null) goes away and Engine::QuitEvent is sent.
    void QuitFromConfirmation(CEGUI::Window* confirm);

    // Input modes: menu (cursor free, no recentring) and play (the opposite).
    void MenuMode(IGameServices& services);
    void PlayMode(IGameServices& services);

    // The world's clock: stopped or running, whatever it was. Engine::TimerEvent toggles the frame
    // timer, so it is sent only when the timer is not in the wanted state already (and not without
    // a timer); no order of pauses, popups and menus can then leave it inverted.
    void StopWorldClock();
    void RunWorldClock();

    // The restart request: Engine::FactoryCleanEvent, mode 0, with the level record's file name.
    void SendRestartRequest(IGameServices& services);

    // A GUI library error that the game goes on after: one line on standard error.
    void ReportGuiError(const std::string& where, const CEGUI::Exception& error);
}
