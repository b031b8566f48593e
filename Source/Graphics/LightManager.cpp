/*
 * Keeps a list of lights that share one owned volume mesh. AddLight stamps the current mesh into
 * each light it keeps, and ReleaseVolume and ResetMeshes rewrite those pointers when the mesh goes
 * or changes, so no light in the list points at a released one.
 */
#include "Graphics/LightManager.h"

#include "Graphics/Graphics.h"

#include "Platform/D3DX.h"
#include "Platform/System.h"

namespace
{
    IDirect3DDevice9* RendererDevice()
    {
        GraphicsEngine* renderer = GetGraphicsEngine();
        return renderer ? renderer->GetDevice() : nullptr;
    }
}

LightManager::LightManager() : LightManager(RendererDevice()) {}

LightManager::LightManager(IDirect3DDevice9* device)
{
    if (device)
        D3DXCreateCylinder(device, 1.0f, 0.0f, 1.0f, 10, 10, &m_volume, nullptr);
}

LightManager::~LightManager() { Clear(); }

void LightManager::AddLight(Light light)
{
    // One channel above 1 scales all three: (255, 51, 0) becomes (1, 0.2, 0), while (1, 1, 1)
    // stays as it is.
    if (light.colour.x > 1.0f || light.colour.y > 1.0f || light.colour.z > 1.0f)
    {
        const float scale = 1.0f / 255.0f;
        light.colour = D3DXVECTOR3(light.colour.x * scale, light.colour.y * scale, light.colour.z * scale);
    }
    if (light.type == 0)
    {
        light.volume = m_volume;
        m_lights.push_back(light);
    }
}

void LightManager::Clear()
{
    ReleaseVolume();
    m_lights.clear();
    m_lights.shrink_to_fit();
}

// Clearing keeps the vector's capacity, so refilling to the same count allocates nothing.
void LightManager::Empty() { m_lights.clear(); }

void LightManager::ReleaseVolume()
{
    if (m_volume)
        m_volume->Release();
    m_volume = nullptr;
    for (Light& light : m_lights)
        light.volume = nullptr;
}

void LightManager::ResetMeshes(IDirect3DDevice9* device)
{
    ID3DXMesh* sphere = nullptr;
    // The old volume is untouched until the new one exists, so a failure leaves the lights as they
    // were.
    if (!device || FAILED(D3DXCreateSphere(device, 1.0f, 10, 10, &sphere, nullptr)) || !sphere)
    {
        Platform::ShowMessageBox("Error in resetMeshes()", "Failed to create the vertex buffer!");
        return;
    }
    if (m_volume)
        m_volume->Release(); // normally released already by the lost-device step
    m_volume = sphere;
    for (Light& light : m_lights)
        light.volume = m_volume;
}
