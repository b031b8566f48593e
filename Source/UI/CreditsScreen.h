#pragma once
// The credits screen: lines of text rise from below the bottom edge to the top and vanish there,
// drawn with a font of their own straight into the background window's geometry, while a camera of
// its own jumps every 200 updates to the next of six fixed views of the level.
//
// Scrolling moves every line up 2 pixels per step of at least 0.05 s of the screen's own clock, so
// at most 40 pixels a second; the rest above 0.05 s is dropped. When the last line has gone, or
// Return was clicked, the screen goes back to the screen that opened it (the game screen, both
// from the pause menu and from the main menu, which shows the game screen just before).

#include "UI/UIScreen.h"

#include <memory>
#include <string>
#include <vector>

#include "Engine/Timer.h"

namespace CEGUI
{
    class Font;
    class Window;
}

namespace GUI
{
    struct CreditLine
    {
        std::string m_text;
        float m_x = 0.0f; // pixels from the display's left edge
        float m_y = 0.0f; // pixels from the display's top edge
    };

    struct CameraWaypoint
    {
        float m_x, m_y, m_z; // world position
        float m_yaw;
        float m_pitch;
    };

    class CreditsScreen : public UIScreen
    {
    public:
        explicit CreditsScreen(UIManager* manager);
        ~CreditsScreen() override;
        void Load() override;
        void Update(float dt) override;
        void Unload() override;

        const std::vector<CreditLine>& Lines() const { return m_lines; }
        int NextWaypoint() const { return m_nextWaypoint; }

    private:
        void MakeFont(); // the credits' own font, on the first Load
        void LoadSteps();
        void ApplyNextWaypoint();
        void AppendLines();

        CEGUI::Window* m_root = nullptr;
        CEGUI::Window* m_background = nullptr;
        CEGUI::Font* m_font = nullptr;
        bool m_fontTried = false;
        std::unique_ptr<Timer> m_timer;
        std::vector<CreditLine> m_lines;
        std::vector<CameraWaypoint> m_waypoints;
        int m_nextWaypoint = 0;
        int m_frame = 0;
        float m_thirdWidth = 0.0f;
        float m_height = 0.0f;
        float m_sixthWidth = 0.0f;
        float m_elapsed = 0.0f;
        bool m_return = false;
        int m_camera = -1;
    };
}
