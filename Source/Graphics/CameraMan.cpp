/*
 * Owns the cameras through unique pointers and tracks the active one with a raw pointer into them.
 * Creating or removing a numbered camera moves that pointer, and Update refreshes only the camera
 * it points to. Initialize must run before the default camera exists; Shutdown drops the pointer
 * and all cameras together.
 */
#include "Graphics/CameraMan.h"

#include "Engine/Globals.h"

CameraMan* GetCameraMan()
{
    return Engine::CheckedGlobal<CameraMan>(Engine::g_cameraMan, Engine::AccessorMessage::Camera,
                                            Engine::AccessorLine::Camera);
}

void CameraMan::Initialize()
{
    m_ready = true;
    m_debugKeys = false;
    m_defaultCamera = std::make_unique<Camera>(Camera::OrbitMode);
    m_secondCamera = std::make_unique<Camera>(Camera::OrbitMode);
    m_activeCamera = m_defaultCamera.get();
    m_activeCamera->m_active = true;
    m_numberedActive = 0;
    m_nextId = 0;
    m_listener.Listen(this, &CameraMan::OnCameraEvent, Engine::CameraEvent::Type);
}

void CameraMan::Update(float)
{
    if (m_activeCamera)
        m_activeCamera->UpdateView();
}

void CameraMan::Shutdown()
{
    // Makes a second call, or one before Initialize, do nothing.
    if (!m_ready)
        return;
    // Nothing may look at a destroyed camera: the active one goes with the others.
    m_activeCamera = nullptr;
    m_numberedActive = 0;
    m_defaultCamera.reset();
    m_secondCamera.reset();
    m_cameras.clear();
    m_ready = false;
}

bool CameraMan::OnCameraEvent(Engine::BaseEvent*)
{
    // The debug camera keys act only while m_debugKeys is set, which it never is.
    return true;
}

void CameraMan::SaveCameraState()
{
    if (!m_activeCamera)
        return;
    // Copies values, so the saved state outlives the camera it came from.
    m_saved.mode = m_activeCamera->m_mode;
    m_saved.yaw = m_activeCamera->m_yaw;
    m_saved.pitch = m_activeCamera->m_pitch;
    m_saved.eye = m_activeCamera->m_eye;
    m_saved.lookAt = m_activeCamera->m_lookAt;
}

void CameraMan::SetViewportSize(float width, float height)
{
    SharedCamera().viewportWidth = width;
    SharedCamera().viewportHeight = height;
    // A cached projection would keep the old aspect ratio, so all owned cameras are marked stale.
    // The null test covers calls made while the default and second cameras do not exist.
    auto invalidate = [](Camera* camera) {
        if (camera)
        {
            camera->m_projectionValid = false;
            camera->m_viewValid = false;
        }
    };
    invalidate(m_defaultCamera.get());
    for (auto& entry : m_cameras)
        invalidate(entry.second.get());
    invalidate(m_secondCamera.get());
}

int32_t CameraMan::CreateCamera()
{
    // Ids count up from 0 and are not reused after a removal, until Initialize resets the counter.
    const int32_t id = m_nextId++;
    auto& slot = m_cameras[id];
    slot = std::make_unique<Camera>(Camera::FreeMode);
    if (m_activeCamera)
        m_activeCamera->m_active = false;
    m_lastId = id;
    m_activeCamera = slot.get();
    m_activeCamera->m_active = true;
    m_numberedActive = 1;
    return id;
}

void CameraMan::RemoveCamera(int32_t id)
{
    auto found = m_cameras.find(id);
    if (found == m_cameras.end())
    {
        if (m_activeCamera)
            m_activeCamera->m_active = true;
        return;
    }
    if (m_numberedActive == 1)
    {
        // The last numbered camera hands control back to the default one.
        if (m_cameras.size() == 1)
        {
            m_activeCamera = m_defaultCamera.get();
            m_numberedActive = 0;
        }
        else
        {
            auto next = std::next(found);
            // The successor takes over, or the predecessor when the highest id goes: with ids 0, 1
            // and 2, removing 1 picks 2 and removing 2 picks 1. std::prev is valid because at
            // least two entries exist.
            m_activeCamera = (next != m_cameras.end()) ? next->second.get() : std::prev(found)->second.get();
        }
    }
    // Erasing destroys the camera, so the replacement has to be chosen first.
    m_cameras.erase(found);
    if (m_activeCamera)
        m_activeCamera->m_active = true;
}

// The pointer stays owned by the map and dies with RemoveCamera or Shutdown.
Camera* CameraMan::GetCamera(int32_t id) const
{
    auto found = m_cameras.find(id);
    return found == m_cameras.end() ? nullptr : found->second.get();
}
