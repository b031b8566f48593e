#pragma once
// A camera: an eye, the point it looks at, its axes, and the view and projection built from them.
//
// Two modes. An orbit camera (1) circles a centre at m_distance, turned by m_yaw and raised by
// m_pitch (radians); while m_following is set and m_target is given, the centre rides on the
// target object plus m_targetOffset turned with the yaw. Game logic sets the target, offset and
// distance and calls Follow; the player's look input then turns yaw and pitch. A free camera (0)
// stands at m_eye and looks along its yaw and pitch (the credits screen writes those).
//
// The renderer builds the view matrix (right-handed look-at) while the view-valid flag is clear;
// every UpdateView clears it. GetProjection builds the projection (vertical field of view pi/4)
// from the shared viewport and near and far distances unless the camera's own are chosen.

#include "Platform/Math.h"

#include <cstdint>

namespace Engine
{
    class Object;
}

// Values shared by every camera that uses them: the viewport (pixels) and the near and far
// distances (world units). The renderer writes them in its Initialize; a resize writes the viewport.
struct SharedCameraValues
{
    float viewportWidth = 800.0f;
    float viewportHeight = 600.0f;
    float nearDistance = 0.1f;
    float farDistance = 25000.0f;
};
SharedCameraValues& SharedCamera();

class Camera
{
public:
    static constexpr int32_t FreeMode = 0;
    static constexpr int32_t OrbitMode = 1;
    static constexpr float FieldOfView = 0.7853982f; // pi / 4, vertical

    explicit Camera(int32_t mode = OrbitMode) : m_mode(mode) {}

    // Starts following m_target once: an orbit camera then looks along the target's right axis
    // from 15 degrees up. While m_following stays set, later calls change nothing.
    void Follow();
    // Eye, look-at and axes from the mode's rules; clears the view-valid flag.
    void UpdateView();
    const D3DXMATRIX& GetProjection();

    float NearDistance() const { return m_sharedDistances ? SharedCamera().nearDistance : m_near; }
    float FarDistance() const { return m_sharedDistances ? SharedCamera().farDistance : m_far; }

    bool m_active = false;
    int32_t m_mode;
    D3DXVECTOR3 m_eye;
    D3DXVECTOR3 m_forward;
    float m_yaw = 0.0f;
    D3DXVECTOR3 m_right;
    float m_pitch = 0.0f;
    D3DXVECTOR3 m_up;
    bool m_following = false;
    float m_distance = 500.0f;
    Engine::Object* m_target = nullptr;
    D3DXVECTOR3 m_centre{0.0f, 0.0f, -1.0f};
    D3DXVECTOR3 m_targetOffset;
    D3DXVECTOR3 m_lookAt;
    float m_viewportWidth = 800.0f;
    float m_viewportHeight = 600.0f;
    bool m_sharedViewport = true;
    float m_near = 0.1f;
    float m_far = 25000.0f;
    bool m_sharedDistances = true;
    D3DXMATRIX m_view;
    bool m_viewValid = false;
    bool m_perspective = true;
    D3DXMATRIX m_projection;
    bool m_projectionValid = false;
};
