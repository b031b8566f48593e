#include "UI/EngineServices.h"

#include "Graphics/CameraMan.h"

#include "Engine/Globals.h"

namespace GUI
{
    // Input system: wired when the input system joins the build.
    void EngineServices::SetCursorFree(bool) {}
    void EngineServices::SetRecentre(bool) {}
    bool EngineServices::GetInvertLook() { return false; }
    void EngineServices::SetInvertLook(bool) {}
    void EngineServices::RefreshControls() {}
    std::vector<NamedControl> EngineServices::ListControls() { return {}; }
    bool EngineServices::MakeControlCurrent(Engine::nInput::Control*) { return false; }

    // Audio engine: wired when the audio engine joins the build.
    int EngineServices::LoadMusic(const std::string&) { return -1; }
    void EngineServices::PlaySound(int) {}
    void EngineServices::UnloadSound(int) {}
    void EngineServices::StopAllSounds() {}
    void EngineServices::ToggleAudioPause() {}
    float EngineServices::GetMasterVolume() { return 1.0f; }
    float EngineServices::GetMusicVolume() { return 1.0f; }
    float EngineServices::GetEffectsVolume() { return 1.0f; }
    void EngineServices::SetMasterVolume(float) {}
    void EngineServices::SetMusicVolume(float) {}
    void EngineServices::SetEffectsVolume(float) {}

    // Renderer: wired when the renderer joins the build. Until then the GUI draws straight into
    // the window's framebuffer.
    bool EngineServices::IsFullScreen() { return false; }
    std::vector<DisplayMode> EngineServices::ListDisplayModes() { return {}; }
    bool EngineServices::BeginScene() { return true; }
    void EngineServices::EndScene() {}

    // Game logic: wired when game logic joins the build.
    bool EngineServices::GetPlayerTimeLeft(float&) { return false; }

    int EngineServices::CreateCamera()
    {
        CameraMan* cameras = GetCameraMan();
        return cameras ? cameras->CreateCamera() : -1;
    }

    void EngineServices::SetActiveCameraView(float x, float y, float z, float yaw, float pitch)
    {
        CameraMan* cameras = GetCameraMan();
        Camera* camera = cameras ? cameras->GetActiveCamera() : nullptr;
        if (!camera)
            return;
        camera->m_eye = D3DXVECTOR3(x, y, z);
        camera->m_yaw = yaw;
        camera->m_pitch = pitch;
    }

    void EngineServices::RemoveCamera(int id)
    {
        if (CameraMan* cameras = GetCameraMan())
            cameras->RemoveCamera(id);
    }

    // Level record and loader: wired when the level loader joins the build.
    std::string EngineServices::GetLevelFileName() { return {}; }
    bool EngineServices::IsLevelLoadPending() { return true; }
    void EngineServices::LoadLevel(const std::string&) {}
}
