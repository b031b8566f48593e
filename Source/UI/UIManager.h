#pragma once
// The screen manager: the engine system of the user interface.
//
// It starts the GUI library (CEGUI 0.8) on the game's GL context, owns the ten screens of the game
// for the whole run and shows exactly one of them at a time. The engine creates it last and
// appends it as the last entry of the update list, so its Update runs after every other system,
// also while the game is paused; the level loader calls Update with 1.0 once per level line, which
// re-enters the current screen's Update while that screen's Load is still running (the loading
// screen). The renderer calls RenderUI once per frame after its scene.
//
// Screens are named by GUI::ScreenId; ScreenIndex maps an id to the screen's list index, which is
// what ChangeScreen takes. ChangeScreen makes the new screen current before its Load runs and
// swallows the GUI library's errors (the new screen may then stay current with its Load cut short);
// ReturnToPrevious swaps the current and the previous screen.
//
// The window's message pump feeds the GUI through the Inject functions (key codes are DirectInput
// codes, which are the GUI library's own), and the input system reads the GUI cursor back.
//
// What the screens need of other systems goes through IGameServices (GameServices.h), which the
// manager owns.

#include "UI/GameServices.h"
#include "UI/UIScreen.h"

#include "Engine/GuiInput.h"
#include "Engine/System.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace CEGUI
{
    class Renderer;
}

namespace GUI
{
    class IGameServices;

    class UIManager : public Engine::ISystem, public Engine::IGuiInput
    {
    public:
        // Starts the GUI library for a display of that client size (pixels). A GUI library error
        // during start-up is printed and the rest of the start-up is skipped; without a GUI system
        // the manager keeps its bookkeeping but shows nothing.
        UIManager(float width, float height, std::unique_ptr<IGameServices> services);
        ~UIManager() override;
        UIManager(const UIManager&) = delete;
        UIManager& operator=(const UIManager&) = delete;

        // Builds the ten screens and shows the school logo screen.
        void Initialize() override;
        void Update(float dt) override;
        void Shutdown() override;
        bool AddComponent(Engine::IComponent*) override { return false; }
        void RemoveComponent(Engine::IComponent*) override {}

        void ChangeScreen(int listIndex);
        void ReturnToPrevious();
        void RenderUI();

        // List index of a screen id; -1 before Initialize.
        int ScreenIndex(ScreenId id) const { return m_screenIndex[static_cast<int>(id)]; }
        void ChangeScreen(ScreenId id) { ChangeScreen(ScreenIndex(id)); }

        UIScreen* Current() const { return m_current; }
        // True while the current screen's opaque picture hides the whole window (UIScreen::CoversWindow).
        bool CoversWindow() const { return m_current && m_current->CoversWindow(); }
        UIScreen* Previous() const { return m_previous; }
        UIScreen* Screen(ScreenId id) const;
        IGameServices& Services() const { return *m_services; }
        // True when the GUI library started (a GUI system exists).
        bool HasGui() const { return m_hasGui; }
        // The GUI library's renderer, or null when it could not be made.
        CEGUI::Renderer* Renderer() const { return m_renderer; }
        // The GUI follows where the window shows the back buffer: its display size is that area's
        // size, and window mouse positions are taken relative to its corner. RenderUI asks for the
        // area every frame, so a new window size or a new back buffer (a resize, full screen on or
        // off, the window system's own changes) is taken up by the next frame drawn.
        void FollowArea(const GuiArea& area);
        const GuiArea& Area() const { return m_area; }

        // Input from the window's message pump and the input system's pad cursor.
        void InjectKeyDown(uint32_t keyCode) override;
        void InjectKeyUp(uint32_t keyCode) override;
        void InjectChar(uint32_t codePoint) override;
        void InjectMousePosition(float x, float y) override;
        void InjectWindowMousePosition(float x, float y) override;
        void InjectMouseButtonDown(Engine::GuiMouseButton button) override;
        void InjectMouseButtonUp(Engine::GuiMouseButton button) override;
        void InjectMouseWheelChange(float notches) override;
        void GetMouseCursor(float& x, float& y) const override;

    private:
        void StartGui();
        void Append(std::unique_ptr<UIScreen> screen, ScreenId id);

        std::vector<std::unique_ptr<UIScreen>> m_screens;
        UIScreen* m_current = nullptr;
        UIScreen* m_previous = nullptr;
        CEGUI::Renderer* m_renderer = nullptr;
        int m_screenIndex[kScreenCount];
        std::unique_ptr<IGameServices> m_services;
        bool m_hasGui = false;
        GuiArea m_area; // as last given to the GUI library; empty until the first frame
    };

    // The user interface through its global pointer, or null when there is none.
    UIManager* GetUserInterface();
}
