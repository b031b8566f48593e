#pragma once
// Skybox: a cube of six textured faces of half-size 1 around the eye, drawn first in every frame
// with the fixed-function pipeline (no depth writes), so everything else draws over it and the
// post-process blends the lit scene over it by its alpha.
//
// 24 vertices of 20 bytes (position, one texture coordinate pair), one strip of four per face, in
// the face order front (z = +1), back, left, right, top, bottom; the images are "SkyBox_Front.jpg"
// ... "SkyBox_Bottom.jpg" in the textures folder. A missing vertex buffer or image is reported in a
// message box and the game goes on with what loaded.

#include <cstdint>

class IDirect3DDevice9;
class IDirect3DVertexBuffer9;
class IDirect3DTexture9;
class Camera;

struct SkyVertex
{
    float x, y, z;
    float u, v;
};
static_assert(sizeof(SkyVertex) == 20, "the skybox is drawn with a 20-byte stride");

struct Skybox
{
    static constexpr int FaceCount = 6;
    static const SkyVertex Vertices[24];
    static const char* const FaceFiles[FaceCount];

    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DTexture9* faces[FaceCount] = {};

    // Around the camera's eye, with the view and projection the frame set. Leaves lighting off,
    // depth writes on and clockwise faces culled.
    void Draw(IDirect3DDevice9* device, const Camera& camera);
    void Release();
};

Skybox BuildSkybox(IDirect3DDevice9* device);
