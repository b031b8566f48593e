#pragma once
// The screens' services over the game's real systems, reached through their global pointers.
// A system that is missing answers with the neutral value (no music key, full volume, no player,
// no modes) and does nothing.

#include "UI/GameServices.h"

namespace GUI
{
    class EngineServices : public IGameServices
    {
    public:
        void SetCursorFree(bool free) override;
        void SetRecentre(bool recentre) override;
        bool GetInvertLook() override;
        void SetInvertLook(bool invert) override;
        void RefreshControls() override;
        std::vector<NamedControl> ListControls() override;
        bool MakeControlCurrent(Engine::nInput::Control* control) override;

        int LoadMusic(const std::string& fileName) override;
        void PlaySound(int key) override;
        void UnloadSound(int key) override;
        void StopAllSounds() override;
        void ToggleAudioPause() override;
        float GetMasterVolume() override;
        float GetMusicVolume() override;
        float GetEffectsVolume() override;
        void SetMasterVolume(float volume) override;
        void SetMusicVolume(float volume) override;
        void SetEffectsVolume(float volume) override;

        bool IsFullScreen() override;
        std::vector<DisplayMode> ListDisplayModes() override;
        bool BeginScene() override;
        void EndScene() override;

        bool GetPlayerTimeLeft(float& seconds) override;

        int CreateCamera() override;
        void SetActiveCameraView(float x, float y, float z, float yaw, float pitch) override;
        void RemoveCamera(int id) override;

        std::string GetLevelFileName() override;
        bool IsLevelLoadPending() override;
        void LoadLevel(const std::string& fileName) override;
    };
}
