// D3DX's texture loader: PNG and JPEG files into A8R8G8B8 textures with a full mip chain.
// The picture keeps its own size (D3DX would stretch it to powers of two; GL needs no such thing
// and the texture coordinates mean the same either way).

#include "Platform/D3DX.h"
#include "Platform/GLDevice.h"
#include "Platform/ImageFile.h"
#include "Platform/System.h"

HRESULT D3DXCreateTextureFromFile(IDirect3DDevice9* device, LPCSTR path, IDirect3DTexture9** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!device || !path)
        return D3DERR_INVALIDCALL;
    Platform::Image image;
    std::string error;
    if (!Platform::LoadImageFile(path, image, error))
    {
        Platform::OutputDebugString(std::string("Texture \"") + path + "\": " + error);
        return D3DXERR_INVALIDDATA;
    }
    IDirect3DTexture9* created = nullptr;
    const HRESULT hr = device->CreateTexture(image.width, image.height, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &created, nullptr);
    if (FAILED(hr))
        return hr;
    static_cast<Platform::GL::Texture*>(created)->UploadRgba(image.rgba.data());
    *texture = created;
    return D3D_OK;
}
