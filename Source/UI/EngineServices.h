/*
 * Forwards the screens' requests to the input, audio, graphics, camera, logic and level systems.
 * The class keeps no state: it fetches the system's pointer anew at each call, so a system may
 * appear or go between two calls. Display and scene requests share Device(), and the six volume
 * methods share Volume() and SetVolume(). Ids for sounds and cameras travel as plain ints, with -1
 * for none. BeginScene and EndScene form a pair around the GUI's drawing, the second being due
 * only when the first answered true.
 */
#pragma once
// The screens' services over the game's real systems, reached through their global pointers.
//
// Header-only on purpose: only the engine object, which links every system, includes it and hands
// it to the user interface, so the user-interface library links none of them. A system that is
// missing answers with the neutral value (no music key, full volume, no player, no modes) and does
// nothing. The GUI draws inside a device scene of the renderer's, between the device's
// BeginExternalDrawing and EndExternalDrawing (the GUI library's own GL state in between).

#include "UI/GameServices.h"

#include "Engine/Globals.h"
#include "Engine/LevelManager.h"
#include "Engine/Window.h"

#include "Audio/AudioEngine.h"
#include "Graphics/CameraMan.h"
#include "Graphics/Graphics.h"
#include "Input/Control.h"
#include "Input/Input.h"
#include "Logic/GameLogic.h"
#include "Logic/PlayerComponent.h"
#include "Platform/Direct3D.h"

namespace GUI
{
    class EngineServices : public IGameServices
    {
    public:
        void SetCursorFree(bool free) override
        {
            if (auto* input = Engine::nInput::GetInput())
                input->m_cursorFree = free;
        }
        void SetRecentre(bool recentre) override
        {
            if (auto* input = Engine::nInput::GetInput())
                input->m_recentre = recentre;
        }
        bool GetInvertLook() override
        {
            auto* input = Engine::nInput::GetInput();
            // Without an input system the answer is false, the same as for a look that is not
            // inverted.
            return input && input->m_invertLook;
        }
        void SetInvertLook(bool invert) override
        {
            if (auto* input = Engine::nInput::GetInput())
                input->m_invertLook = invert;
        }
        void RefreshControls() override
        {
            if (auto* input = Engine::nInput::GetInput())
            {
                input->CheckControls();
                input->FlushRemoved();
                input->ScanPads();
            }
        }
        // Returns a snapshot in the map's order. The names are copied but the control pointers are
        // not, so an entry may be out of date once the input system's map has changed.
        std::vector<NamedControl> ListControls() override
        {
            std::vector<NamedControl> controls;
            if (auto* input = Engine::nInput::GetInput())
                for (const auto& [name, control] : input->m_controlsByName)
                    controls.push_back(NamedControl{name, control});
            return controls;
        }
        // The pointer is looked up among the controls now registered and is never dereferenced
        // here. One kept from an older list whose control has since left the map is therefore
        // refused with false, and the current control stays as it was.
        bool MakeControlCurrent(Engine::nInput::Control* control) override
        {
            auto* input = Engine::nInput::GetInput();
            if (!input)
                return false;
            for (const auto& entry : input->m_controlsByName)
                if (entry.second == control)
                {
                    input->m_currentControl = control;
                    return true;
                }
            return false;
        }

        int LoadMusic(const std::string& fileName) override
        {
            Audio::AudioEngine* audio = Engine::GetAudioEngine();
            // The audio engine's key becomes an int so that -1 can stand for no audio engine.
            // PlaySound and UnloadSound cast it back to uint32_t, which restores the same key.
            return audio ? static_cast<int>(audio->LoadMusic(fileName)) : -1;
        }
        void PlaySound(int key) override
        {
            if (Audio::AudioEngine* audio = Engine::GetAudioEngine())
                audio->Play(static_cast<uint32_t>(key), nullptr);
        }
        void UnloadSound(int key) override
        {
            if (Audio::AudioEngine* audio = Engine::GetAudioEngine())
                audio->UnloadSound(static_cast<uint32_t>(key));
        }
        void StopAllSounds() override
        {
            if (Audio::AudioEngine* audio = Engine::GetAudioEngine())
                audio->StopAll();
        }
        void ToggleAudioPause() override
        {
            if (Audio::AudioEngine* audio = Engine::GetAudioEngine())
                audio->TogglePause();
        }
        // These six pass a pointer to the engine's method, so that the test for a missing engine
        // stands in one place for reading and one for writing.
        float GetMasterVolume() override { return Volume(&Audio::AudioEngine::GetMasterVolume); }
        float GetMusicVolume() override { return Volume(&Audio::AudioEngine::GetMusicVolume); }
        float GetEffectsVolume() override { return Volume(&Audio::AudioEngine::GetEffectsVolume); }
        void SetMasterVolume(float volume) override { SetVolume(&Audio::AudioEngine::SetMasterVolume, volume); }
        void SetMusicVolume(float volume) override { SetVolume(&Audio::AudioEngine::SetMusicVolume, volume); }
        void SetEffectsVolume(float volume) override { SetVolume(&Audio::AudioEngine::SetEffectsVolume, volume); }

        bool IsFullScreen() override
        {
            GraphicsEngine* renderer = GetGraphicsEngine();
            return renderer && renderer->IsFullScreen();
        }
        std::vector<DisplayMode> ListDisplayModes() override
        {
            std::vector<DisplayMode> modes;
            IDirect3DDevice9* device = Device();
            IDirect3D9* d3d = nullptr;
            // The order of the tests matters: GetDirect3D may be called only on a device that
            // exists. On success it adds a reference to d3d, which the Release below gives back.
            if (!device || FAILED(device->GetDirect3D(&d3d)) || !d3d)
                return modes;
            const UINT count = d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
            for (UINT i = 0; i < count; ++i)
            {
                D3DDISPLAYMODE mode{};
                // A mode that can't be read is still added, as zeros, so that entry i of the list
                // remains the adapter's mode i and the list has exactly count entries.
                if (FAILED(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &mode)))
                    mode = D3DDISPLAYMODE{}; // stays zero and is skipped
                modes.push_back(DisplayMode{mode.Width, mode.Height, mode.RefreshRate, static_cast<unsigned int>(mode.Format)});
            }
            d3d->Release();
            return modes;
        }
        unsigned int DesktopRefreshRate() override
        {
            IDirect3DDevice9* device = Device();
            IDirect3D9* d3d = nullptr;
            // 0 stands for an unknown rate, here as well as when the mode can't be read below.
            if (!device || FAILED(device->GetDirect3D(&d3d)) || !d3d)
                return 0;
            D3DDISPLAYMODE mode{};
            const bool read = SUCCEEDED(d3d->GetAdapterDisplayMode(0, &mode));
            // Released before the result is examined, so the reference is returned on success and
            // failure alike; mode is a local copy and remains valid.
            d3d->Release();
            return read ? mode.RefreshRate : 0;
        }
        bool GetGuiArea(GuiArea& area) override
        {
            IDirect3DDevice9* device = Device();
            if (!device)
                return false;
            RECT picture{}, window{};
            device->GetPresentArea(&picture, &window);
            // Turns edges into position and size, followed by the window's full height. A picture
            // from x = 240 to 1680 and y = 0 to 1080 in a window 1080 high gives 240, 0, 1440,
            // 1080, 1080. Without a device, area is left untouched.
            area = GuiArea{picture.left, picture.top, picture.right - picture.left, picture.bottom - picture.top,
                           window.bottom - window.top};
            return true;
        }
        bool BeginScene() override
        {
            IDirect3DDevice9* device = Device();
            // On false nothing has been opened, so there is no scene to end.
            if (!device || FAILED(device->BeginScene()))
                return false;
            device->BeginExternalDrawing();
            return true;
        }
        void EndScene() override
        {
            if (IDirect3DDevice9* device = Device())
            {
                // Closes in the reverse order of BeginScene: the external drawing lies inside the
                // scene and must end before it.
                device->EndExternalDrawing();
                device->EndScene();
            }
        }

        bool GetPlayerTimeLeft(float& seconds) override
        {
            Logic::GameLogic* logic = Logic::GetGameLogic();
            // On false, seconds keeps the caller's value, so the result must be tested before it
            // is read.
            if (!logic || !logic->m_playerComponent)
                return false;
            seconds = logic->m_playerComponent->GetTimeLeft();
            return true;
        }

        int CreateCamera() override
        {
            CameraMan* cameras = GetCameraMan();
            // -1 is the value that the credits screen takes as no camera, and for which it skips
            // the removal.
            return cameras ? cameras->CreateCamera() : -1;
        }
        void SetActiveCameraView(float x, float y, float z, float yaw, float pitch) override
        {
            CameraMan* cameras = GetCameraMan();
            Camera* camera = cameras ? cameras->GetActiveCamera() : nullptr;
            // The view is written into whichever camera is active; with none, the call has no
            // effect.
            if (!camera)
                return;
            camera->m_eye = D3DXVECTOR3(x, y, z);
            camera->m_yaw = yaw;
            camera->m_pitch = pitch;
        }
        void RemoveCamera(int id) override
        {
            if (CameraMan* cameras = GetCameraMan())
                cameras->RemoveCamera(id);
        }

        std::string GetLevelFileName() override { return ::GetLevelInfo()->m_levelFile; }
        bool IsLevelLoadPending() override { return ::GetLevelInfo()->m_loadPending; }
        // The leading :: is needed: inside the class a plain LoadLevel would find this
        // one-argument member, and the call with two arguments would not compile.
        void LoadLevel(const std::string& fileName) override { ::LoadLevel(fileName, ::GetLevelInfo()); }

    private:
        // Null when there is no renderer or it has no device; the callers above test for both at
        // once.
        static IDirect3DDevice9* Device()
        {
            GraphicsEngine* renderer = GetGraphicsEngine();
            return renderer ? renderer->GetDevice() : nullptr;
        }
        // Without an audio engine every volume reads as 1.0.
        static float Volume(float (Audio::AudioEngine::*get)() const)
        {
            Audio::AudioEngine* audio = Engine::GetAudioEngine();
            return audio ? (audio->*get)() : 1.0f;
        }
        // Without an audio engine the value is dropped, not kept for later: setting 0.3 and then
        // reading gives 1.0.
        static void SetVolume(void (Audio::AudioEngine::*set)(float), float volume)
        {
            if (Audio::AudioEngine* audio = Engine::GetAudioEngine())
                (audio->*set)(volume);
        }
    };
}
