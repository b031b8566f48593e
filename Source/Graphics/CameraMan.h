#pragma once
// CameraMan: the system that owns the cameras and keeps one of them active.
//
// The default camera (orbit mode) is the one game logic aims at the player; the second camera is
// made and never used; numbered cameras are made and removed by others (the credits screen's tour)
// and the newest becomes active. Update recomputes the active camera's view once per frame (also
// while paused); the renderer then reads it. Every camera belongs to CameraMan.

#include "Graphics/Camera.h"

#include "Graphics/OwnedListener.h"

#include "Engine/Communications.h"
#include "Engine/System.h"

#include <cstdint>
#include <map>
#include <memory>

class CameraMan : public Engine::ISystem
{
public:
    CameraMan() = default;
    ~CameraMan() override = default;

    void Initialize() override;
    void Update(float dt) override;
    void Shutdown() override;
    bool AddComponent(Engine::IComponent*) override { return false; }
    void RemoveComponent(Engine::IComponent*) override {}

    bool OnCameraEvent(Engine::BaseEvent* event);
    void SaveCameraState();
    void SetViewportSize(float width, float height);
    int32_t CreateCamera();
    void RemoveCamera(int32_t id);

    Camera* GetActiveCamera() const { return m_activeCamera; }
    Camera* GetDefaultCamera() const { return m_defaultCamera.get(); }
    Camera* GetCamera(int32_t id) const;
    bool IsNumberedCameraActive() const { return m_numberedActive == 1; }

    struct SavedState
    {
        int32_t mode = 0;
        float yaw = 0.0f;
        float pitch = 0.0f;
        D3DXVECTOR3 eye;
        D3DXVECTOR3 lookAt;
    };
    const SavedState& GetSavedState() const { return m_saved; }

private:
    bool m_ready = false;
    bool m_debugKeys = false; // nothing sets it; the camera keys stay inert
    Camera* m_activeCamera = nullptr;
    int32_t m_numberedActive = 0;
    std::unique_ptr<Camera> m_defaultCamera;
    std::map<int32_t, std::unique_ptr<Camera>> m_cameras;
    int32_t m_nextId = 0;
    int32_t m_lastId = 0;
    std::unique_ptr<Camera> m_secondCamera;
    SavedState m_saved;
    OwnedListener<CameraMan> m_listener;
};

// The camera system, or null with the assertion "Camera man isn't on the set right now ...".
CameraMan* GetCameraMan();
