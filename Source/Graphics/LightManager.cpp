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

    // Every manager on a device draws the same cone, so they share one mesh by reference instead of
    // each building its own (a level has a manager per model). The record holds no reference: the
    // manager whose release deletes the mesh forgets it.
    struct SharedCone
    {
        IDirect3DDevice9* device = nullptr;
        ID3DXMesh* mesh = nullptr;
    };
    SharedCone g_cone;

    ID3DXMesh* ConeOn(IDirect3DDevice9* device)
    {
        if (g_cone.mesh && g_cone.device == device)
        {
            g_cone.mesh->AddRef();
            return g_cone.mesh;
        }
        ID3DXMesh* cone = nullptr;
        if (FAILED(D3DXCreateCylinder(device, 1.0f, 0.0f, 1.0f, 10, 10, &cone, nullptr)) || !cone)
            return nullptr;
        if (!g_cone.mesh)
            g_cone = SharedCone{device, cone};
        return cone;
    }

    void Release(ID3DXMesh* mesh)
    {
        if (mesh->Release() == 0 && mesh == g_cone.mesh)
            g_cone = SharedCone{};
    }
}

LightManager::LightManager() : LightManager(RendererDevice()) {}

LightManager::LightManager(IDirect3DDevice9* device)
{
    if (device)
        m_volume = ConeOn(device);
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
        Release(m_volume);
    m_volume = nullptr;
    for (Light& light : m_lights)
        light.volume = nullptr;
}

bool LightManager::VolumeIsCone() const { return m_volume && m_volume == g_cone.mesh; }

void LightManager::ResetMeshes(IDirect3DDevice9* device)
{
    ID3DXMesh* sphere = nullptr;
    if (!device || FAILED(D3DXCreateSphere(device, 1.0f, 10, 10, &sphere, nullptr)) || !sphere)
    {
        Platform::ShowMessageBox("Error in resetMeshes()", "Failed to create the vertex buffer!");
        return;
    }
    if (m_volume)
        Release(m_volume); // normally released already by the lost-device step
    m_volume = sphere;
    for (Light& light : m_lights)
        light.volume = m_volume;
}
