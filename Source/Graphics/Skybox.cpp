/*
 * Draws a textured cube around the camera as a distant background. BuildSkybox creates the vertex
 * buffer and loads the six faces, Draw centres the cube on the eye and draws one strip per face,
 * and Release gives the resources back. A missing texture or buffer is reported once while
 * building and does not stop the later calls.
 */
#include "Graphics/Skybox.h"

#include "Graphics/Camera.h"
#include "Graphics/DirectX.h"

#include "Engine/Globals.h"

#include "Platform/D3DX.h"
#include "Platform/System.h"

#include <cstring>

// Four vertices per face in strip order, so face i starts at vertex 4 * i. The faces must stay in
// the same order as FaceFiles.
const SkyVertex Skybox::Vertices[24] = {
    {-1, -1, 1, 0, 1},  {-1, 1, 1, 0, 0},  {1, -1, 1, 1, 1},  {1, 1, 1, 1, 0},    // front
    {1, -1, -1, 0, 1},  {1, 1, -1, 0, 0},  {-1, -1, -1, 1, 1}, {-1, 1, -1, 1, 0}, // back
    {-1, -1, -1, 0, 1}, {-1, 1, -1, 0, 0}, {-1, -1, 1, 1, 1}, {-1, 1, 1, 1, 0},   // left
    {1, -1, 1, 0, 1},   {1, 1, 1, 0, 0},   {1, -1, -1, 1, 1}, {1, 1, -1, 1, 0},   // right
    {-1, 1, 1, 0, 1},   {-1, 1, -1, 0, 0}, {1, 1, 1, 1, 1},   {1, 1, -1, 1, 0},   // top
    {-1, -1, -1, 0, 1}, {-1, -1, 1, 0, 0}, {1, -1, -1, 1, 1}, {1, -1, 1, 1, 0},   // bottom
};

const char* const Skybox::FaceFiles[FaceCount] = {
    "SkyBox_Front.jpg", "SkyBox_Back.jpg", "SkyBox_Left.jpg", "SkyBox_Right.jpg", "SkyBox_Top.jpg", "SkyBox_Bottom.jpg",
};

namespace
{
    // Must match the vertex layout: a position followed by one texture coordinate pair.
    constexpr DWORD SkyFvf = D3DFVF_XYZ | D3DFVF_TEX1;
}

Skybox BuildSkybox(IDirect3DDevice9* device)
{
    Skybox sky;
    // In the managed pool, Direct3D keeps a system copy, so the buffer survives a device reset.
    if (!device || FAILED(device->CreateVertexBuffer(sizeof Skybox::Vertices, 0, SkyFvf, D3DPOOL_MANAGED, &sky.vertices,
                                                     nullptr)))
    {
        sky.vertices = nullptr;
        Platform::ShowMessageBox("Error in BuildSkybox()", "Failed to create the vertex buffer!");
        return sky;
    }
    void* data = nullptr;
    if (SUCCEEDED(sky.vertices->Lock(0, 0, &data, 0)))
    {
        std::memcpy(data, Skybox::Vertices, sizeof Skybox::Vertices);
        sky.vertices->Unlock();
    }
    HRESULT combined = 0;
    for (int i = 0; i < Skybox::FaceCount; ++i)
    {
        const std::string path = Engine::GetTexturesFolder() + Skybox::FaceFiles[i];
        const HRESULT hr = D3DXCreateTextureFromFile(device, path.c_str(), &sky.faces[i]);
        if (FAILED(hr))
            sky.faces[i] = nullptr;
        // A failed HRESULT has its top bit set, so the combined value is negative if any face
        // failed, and six failures still give one message.
        combined |= hr;
    }
    if (combined < 0)
        Platform::ShowMessageBox("Error Opening Texture Files", "Failed to open 1 or more images files!");
    return sky;
}

void Skybox::Draw(IDirect3DDevice9* device, const Camera& camera)
{
    if (!device)
        return;
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The cube reaches only one unit from the eye, so writing its depth would hide the scene drawn
    // after it.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // Clamping stops filtering at a face's border from blending in the opposite edge, which would
    // show as seams.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    // Following the eye keeps the sky at the same apparent distance however far the camera moves.
    const D3DXMATRIX world = TranslationMatrix(camera.m_eye.x, camera.m_eye.y, camera.m_eye.z);
    device->SetTransform(D3DTS_WORLD, &world);
    // Without geometry there is nothing to draw; the states below still hold afterwards.
    if (vertices)
    {
        device->SetFVF(SkyFvf);
        device->SetStreamSource(0, vertices, 0, sizeof(SkyVertex));
        for (int i = 0; i < FaceCount; ++i)
        {
            device->SetTexture(0, faces[i]);
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, static_cast<UINT>(4 * i), 2);
        }
    }
    // Depth writes and culling are set for what follows; lighting stays off and the clamp
    // addressing stays on sampler 0.
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
}

// Clearing each pointer lets Release run twice, and Draw then skips the geometry.
void Skybox::Release()
{
    for (IDirect3DTexture9*& face : faces)
    {
        if (face)
            face->Release();
        face = nullptr;
    }
    if (vertices)
        vertices->Release();
    vertices = nullptr;
}
