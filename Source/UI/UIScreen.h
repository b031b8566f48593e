#pragma once
// A screen of the user interface, and the small records the screens share.
//
// The screen manager (UIManager.h) owns the ten screens for the whole run and shows one at a time.
// A screen builds its window tree from a layout file in Load, polls its buttons' flags and animates
// in Update (once per frame, also while the game is paused, and once per loaded object while the
// level loads), and destroys the tree in Unload. Load is only ever called through the manager's
// ChangeScreen or ReturnToPrevious, and the screen is the current one when its Load runs.
//
// Buttons never act inside their GUI event handlers: the handler sets the bool that the window's
// user data points at (ClickHandlers.h) and the screen's Update acts on it.

#include <CEGUI/Event.h>

namespace GUI
{
    class UIManager;

    // The numbers other subsystems use to name a screen; UIManager::ScreenIndex maps them to list
    // indices, which are what ChangeScreen takes.
    enum class ScreenId : int
    {
        CorvaneLogo = 0,
        TeamLogo = 1,
        Loading = 2,
        MainMenu = 3,
        Credits = 4,
        Controls = 5,
        Game = 6,
        Settings = 7,
        Win = 8,
        Lose = 9,
    };
    inline constexpr int kScreenCount = 10;

    // Disconnects a kept subscription, if there is one, and forgets it.
    inline void DropConnection(CEGUI::Event::Connection& connection)
    {
        if (connection.isValid())
            connection->disconnect();
        connection = CEGUI::Event::Connection();
    }

    // A button whose subscription the screen keeps: the connection and the flag its user data points at.
    struct ButtonSlot
    {
        CEGUI::Event::Connection m_connection;
        bool m_clicked = false;

        // Drops the stored subscription, if any.
        void Release() { DropConnection(m_connection); }
    };

    // What a confirmation button calls: a function taking the screen it belongs to.
    struct ScreenCallback
    {
        void* m_object = nullptr;
        void (*m_function)(void* object) = nullptr;
    };

    class UIScreen
    {
    public:
        explicit UIScreen(UIManager* manager) : m_manager(manager) {}
        virtual void Load() = 0;
        virtual void Update(float dt) = 0;
        virtual void Unload() = 0;
        virtual ~UIScreen() = default;

        // True while an opaque picture of the screen hides the whole window, so that nothing drawn
        // behind the GUI can be seen: the renderer then leaves its scene out.
        virtual bool CoversWindow() const { return false; }

        UIScreen(const UIScreen&) = delete;
        UIScreen& operator=(const UIScreen&) = delete;

    protected:
        UIManager* m_manager;
    };
}
