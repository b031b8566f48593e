#pragma once
// What the screens ask of the rest of the game, as one seam.
//
// The screens pause and resume the world through events (Engine::TimerEvent and friends, sent
// straight through the event manager), but they also read and steer other systems: the input
// system's cursor modes, controls and look inversion; the audio engine's music, pause and volumes;
// the renderer's full-screen flag, display modes and scene; the player's clock; the camera system;
// the level record and the level loader. Each of those calls goes through this interface, so that
// the screens can be driven with a recording fake, and so that the user interface needs none of
// those systems to be built. EngineServices.h is the implementation over the real systems.
//
// Volumes are 0 to 1. Controls are named by the input system's own pointers, only compared here.

#include <string>
#include <vector>

namespace Engine::nInput
{
    class Control;
}

namespace GUI
{
    // One mode of the display adapter, as the settings screen lists them.
    struct DisplayMode
    {
        unsigned int m_width = 0;
        unsigned int m_height = 0;
        unsigned int m_refreshRate = 0;
        unsigned int m_format = 0;
    };

    // Where the GUI is drawn: the part of the window that shows the back buffer (window pixels,
    // top-left origin; the whole window unless the back buffer's shape differs), and the window's height.
    struct GuiArea
    {
        int x = 0, y = 0, width = 0, height = 0;
        int windowHeight = 0;
        bool operator==(const GuiArea& o) const
        {
            return x == o.x && y == o.y && width == o.width && height == o.height && windowHeight == o.windowHeight;
        }
        bool operator!=(const GuiArea& o) const { return !(*this == o); }
    };

    struct NamedControl
    {
        std::string m_name;
        Engine::nInput::Control* m_control = nullptr;
    };

    class IGameServices
    {
    public:
        virtual ~IGameServices() = default;

        // Input system: menu mode is cursor free and no recentring, play mode the opposite.
        virtual void SetCursorFree(bool free) = 0;
        virtual void SetRecentre(bool recentre) = 0;
        virtual bool GetInvertLook() = 0;
        virtual void SetInvertLook(bool invert) = 0;
        // Drops lost pads and looks for new ones (CheckControls, FlushRemoved, ScanPads).
        virtual void RefreshControls() = 0;
        // Every filed control, in name order.
        virtual std::vector<NamedControl> ListControls() = 0;
        // Makes the control current when it is still filed; false when it is not.
        virtual bool MakeControlCurrent(Engine::nInput::Control* control) = 0;

        // Audio engine. LoadMusic answers the sound key, -1 when there is no audio engine.
        virtual int LoadMusic(const std::string& fileName) = 0;
        virtual void PlaySound(int key) = 0;
        virtual void UnloadSound(int key) = 0;
        virtual void StopAllSounds() = 0;
        virtual void ToggleAudioPause() = 0;
        virtual float GetMasterVolume() = 0;
        virtual float GetMusicVolume() = 0;
        virtual float GetEffectsVolume() = 0;
        virtual void SetMasterVolume(float volume) = 0;
        virtual void SetMusicVolume(float volume) = 0;
        virtual void SetEffectsVolume(float volume) = 0;

        // Renderer and device.
        virtual bool IsFullScreen() = 0;
        // Every mode of the first adapter in the 32-bit desktop format, in the adapter's order; a mode
        // that could not be read stays zero.
        virtual std::vector<DisplayMode> ListDisplayModes() = 0;
        // The refresh rate of the desktop's mode as the adapter reports it (0 when it reports none).
        virtual unsigned int DesktopRefreshRate() = 0;
        // False when there is no device to ask.
        virtual bool GetGuiArea(GuiArea& area) = 0;
        virtual bool BeginScene() = 0;
        virtual void EndScene() = 0;

        // Game logic: the player's time limit minus its elapsed time; false without a player.
        virtual bool GetPlayerTimeLeft(float& seconds) = 0;

        // Camera system: a new camera, made active; the active camera's placement; removal.
        virtual int CreateCamera() = 0;
        virtual void SetActiveCameraView(float x, float y, float z, float yaw, float pitch) = 0;
        virtual void RemoveCamera(int id) = 0;

        // The level record (created when missing) and the level loader.
        virtual std::string GetLevelFileName() = 0;
        virtual bool IsLevelLoadPending() = 0;
        virtual void LoadLevel(const std::string& fileName) = 0;
    };
}
