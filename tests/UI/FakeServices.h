/*
 * Keeps the whole outside world of the screens in plain public fields. Getters return what a test
 * has put there, while commands and most setters leave a trace, either a count, a list in call
 * order or the last value. A test therefore sets fields, drives the UIManager and then reads other
 * fields. The fixture hands the object over to the manager and keeps a bare pointer, so the fields
 * may be read only while the manager lives.
 */
#pragma once
// A recording stand-in for the systems the screens steer (input, audio, renderer, player, cameras,
// level loader). The level load it runs behaves like the real loader: while a load is pending it
// updates the user interface with 1.0 once per line, then clears the pending flag and announces
// the loaded level (Engine::LevelState 2).

#include "UI/GameServices.h"

#include <functional>
#include <string>
#include <vector>

namespace UITest
{
    struct FakeServices : GUI::IGameServices
    {
        // Input.
        bool cursorFree = true;
        // Starts false and cursorFree starts true, the opposite of what play sets, so a test can
        // see that the change was made.
        bool recentre = false;
        bool invertLook = false;
        int refreshes = 0;
        std::vector<GUI::NamedControl> controls;
        Engine::nInput::Control* current = nullptr;

        void SetCursorFree(bool free) override { cursorFree = free; }
        void SetRecentre(bool value) override { recentre = value; }
        bool GetInvertLook() override { return invertLook; }
        void SetInvertLook(bool invert) override { invertLook = invert; }
        void RefreshControls() override { ++refreshes; }
        std::vector<GUI::NamedControl> ListControls() override { return controls; }
        // Accepts only a control that is in the list, compared by address. For any other it
        // returns false and leaves the current one as it was.
        bool MakeControlCurrent(Engine::nInput::Control* control) override
        {
            for (const auto& c : controls)
                if (c.m_control == control)
                {
                    current = control;
                    return true;
                }
            return false;
        }

        // Audio.
        std::vector<std::string> musicLoaded;
        std::vector<int> played, unloaded;
        int stopAlls = 0;
        int pauseToggles = 0;
        // What the getters report. The setters do not change these values but append to the lists
        // below: after SetMasterVolume(0.5) the master volume still reads 1.0 and masterSet holds
        // 0.5.
        float master = 1.0f, music = 1.0f, effects = 1.0f;
        std::vector<float> masterSet, musicSet, effectsSet;

        // The key comes from the list's size after the push, so the first load gives 41 and the
        // second 42. Each load has its own key, even for the same file name.
        int LoadMusic(const std::string& fileName) override
        {
            musicLoaded.push_back(fileName);
            return 40 + static_cast<int>(musicLoaded.size());
        }
        void PlaySound(int key) override { played.push_back(key); }
        void UnloadSound(int key) override { unloaded.push_back(key); }
        void StopAllSounds() override { ++stopAlls; }
        // Counts calls and keeps no paused state: an even count means that the audio is back where
        // it began.
        void ToggleAudioPause() override { ++pauseToggles; }
        float GetMasterVolume() override { return master; }
        float GetMusicVolume() override { return music; }
        float GetEffectsVolume() override { return effects; }
        void SetMasterVolume(float v) override { masterSet.push_back(v); }
        void SetMusicVolume(float v) override { musicSet.push_back(v); }
        void SetEffectsVolume(float v) override { effectsSet.push_back(v); }

        // Renderer.
        bool fullScreen = true;
        std::vector<GUI::DisplayMode> modes;
        // Set to false to make BeginScene report failure. Refused scenes are counted too, so
        // scenesBegun can then be larger than scenesEnded.
        bool sceneOk = true;
        int scenesBegun = 0, scenesEnded = 0;
        bool IsFullScreen() override { return fullScreen; }
        std::vector<GUI::DisplayMode> ListDisplayModes() override { return modes; }
        unsigned int desktopRate = 60;
        unsigned int DesktopRefreshRate() override { return desktopRate; }
        GUI::GuiArea area; // empty: the GUI keeps the size it started with
        // Succeeds even when the area is empty, so the caller has to look at the area itself and
        // not only at the result.
        bool GetGuiArea(GUI::GuiArea& a) override
        {
            a = area;
            return true;
        }
        bool BeginScene() override
        {
            ++scenesBegun;
            return sceneOk;
        }
        void EndScene() override { ++scenesEnded; }

        // Player.
        bool hasPlayer = false;
        float timeLeft = 0.0f;
        // Without a player the argument is left untouched, so whatever value the caller put in it
        // stands.
        bool GetPlayerTimeLeft(float& seconds) override
        {
            if (hasPlayer)
                seconds = timeLeft;
            return hasPlayer;
        }

        // Cameras.
        struct View
        {
            float x, y, z, yaw, pitch;
        };
        // The id handed out next. CreateCamera logs it, returns it and then raises it, so the ids
        // run 7, 8, 9 and the log matches what the caller got.
        int nextCamera = 7;
        std::vector<int> camerasMade, camerasRemoved;
        std::vector<View> views;
        int CreateCamera() override
        {
            camerasMade.push_back(nextCamera);
            return nextCamera++;
        }
        void SetActiveCameraView(float x, float y, float z, float yaw, float pitch) override
        {
            views.push_back(View{x, y, z, yaw, pitch});
        }
        void RemoveCamera(int id) override { camerasRemoved.push_back(id); }

        // Level record and loader.
        std::string levelFile;
        // True at first, so the first LoadLevel runs the load and clears it. Later calls are only
        // logged until a test sets it again.
        bool loadPending = true;
        int levelLines = 3;
        std::vector<std::string> loadsAsked;
        // May stay empty: LoadLevel checks it before each call.
        std::function<void()> onLine; // the user interface's Update(1.0), set by the fixture
        std::string GetLevelFileName() override { return levelFile; }
        bool IsLevelLoadPending() override { return loadPending; }
        void LoadLevel(const std::string& fileName) override;
    };
}
