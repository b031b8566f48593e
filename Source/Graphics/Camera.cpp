/*
 * Turns yaw, pitch and distance into an eye, a look-at point and three axes, and caches a
 * projection matrix. Follow sets the starting angles from the target, then UpdateView derives the
 * rest from whatever the angles are at that moment. Values common to several cameras come from one
 * shared record.
 */
#include "Graphics/Camera.h"

#include "Engine/Object.h"
#include "Engine/Utilities.h"

#include <cmath>

SharedCameraValues& SharedCamera()
{
    static SharedCameraValues values;
    return values;
}

void Camera::Follow()
{
    // Without a target the flag stays clear, so a later call can still start the follow.
    if (m_following || !m_target)
        return;
    m_following = true;
    if (m_mode != OrbitMode)
        return;
    D3DXVECTOR3 d;
    Engine::Normalize(m_target->m_right, d);
    m_pitch = 0.2617994f; // 15 degrees
    // A right axis of (1, 0, 0) gives yaw pi/2, taking Atan2's arguments in std::atan2's order;
    // the eye offset then points to -x and the camera looks along +x.
    m_yaw = static_cast<float>(3.14159265358979323846 - static_cast<double>(Engine::Atan2(d.x, d.z)));
}

void Camera::UpdateView()
{
    if (m_mode == OrbitMode)
    {
        const float c = std::cos(m_pitch);
        const float s = std::sin(m_pitch);
        // Distance 500 at 15 degrees puts the eye about 129 up and 483 away horizontally.
        const D3DXVECTOR3 o(-std::sin(m_yaw) * m_distance * c, s * m_distance, std::cos(m_yaw) * m_distance * c);
        if (m_following && m_target)
        {
            D3DXVECTOR3 k = m_targetOffset;
            if (k.x != 0.0f || k.y != 0.0f || k.z != 0.0f)
            {
                const D3DXVECTOR3 yAxis(0.0f, 1.0f, 0.0f);
                D3DXMATRIX turn;
                // Turning by -yaw keeps the offset's x along the camera's right axis and its z
                // towards the eye.
                D3DXMatrixRotationAxis(&turn, &yAxis, -m_yaw);
                D3DXVec3TransformCoord(&k, &m_targetOffset, &turn);
            }
            const D3DXVECTOR3& p = m_target->m_position;
            m_centre = D3DXVECTOR3(p.x + k.x, p.y + k.y, p.z + k.z);
        }
        m_eye = D3DXVECTOR3(m_centre.x + o.x, m_centre.y + o.y, m_centre.z + o.z);
        m_lookAt = m_centre;
        Engine::Normalize(D3DXVECTOR3(m_lookAt.x - m_eye.x, m_lookAt.y - m_eye.y, m_lookAt.z - m_eye.z), m_forward);
        m_right = D3DXVECTOR3(std::cos(m_yaw), 0.0f, std::sin(m_yaw));
        Engine::Normalize(Engine::Cross(m_right, m_forward), m_up);
    }
    else if (m_mode == FreeMode)
    {
        // Only the axes and the look-at point are derived here; m_eye is input and stays as set.
        m_forward = D3DXVECTOR3(std::sin(m_yaw), 0.0f, -std::cos(m_yaw));
        m_right = D3DXVECTOR3(-std::cos(m_yaw), 0.0f, -std::sin(m_yaw));
        m_up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        D3DXMATRIX turn;
        // At yaw 0 this axis is -x, so a positive pitch tips the view down: 0.1 gives a forward y
        // of about -0.1.
        D3DXMatrixRotationAxis(&turn, &m_right, m_pitch);
        const D3DXVECTOR3 forward = m_forward;
        const D3DXVECTOR3 up = m_up;
        D3DXVec3TransformCoord(&m_forward, &forward, &turn);
        D3DXVec3TransformCoord(&m_up, &up, &turn);
        m_lookAt = D3DXVECTOR3(m_eye.x + m_forward.x, m_eye.y + m_forward.y, m_eye.z + m_forward.z);
    }
    m_viewValid = false;
}

const D3DXMATRIX& Camera::GetProjection()
{
    // A change to the viewport, distances or m_perspective shows only after m_projectionValid is
    // cleared.
    if (m_projectionValid)
        return m_projection;
    const SharedCameraValues& shared = SharedCamera();
    const float width = m_sharedViewport ? shared.viewportWidth : m_viewportWidth;
    const float height = m_sharedViewport ? shared.viewportHeight : m_viewportHeight;
    const float zn = NearDistance();
    const float zf = FarDistance();
    if (m_perspective)
        D3DXMatrixPerspectiveFovRH(&m_projection, FieldOfView, width / height, zn, zf);
    else
        D3DXMatrixOrthoRH(&m_projection, width, height, zn, zf);
    m_projectionValid = true;
    return m_projection;
}
