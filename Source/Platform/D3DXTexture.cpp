// D3DX's texture loader: PNG and JPEG files into A8R8G8B8 textures with a full mip chain.
// The picture keeps its own size (D3DX would stretch it to powers of two; GL needs no such thing
// and the texture coordinates mean the same either way).

#include "Platform/D3DX.h"
#include "Platform/GLDevice.h"
#include "Platform/ImageFile.h"
#include "Platform/System.h"
#include "Platform/TextureLoadBatch.h"

HRESULT D3DXCreateTextureFromFile(IDirect3DDevice9* device, LPCSTR path, IDirect3DTexture9** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!device || !path)
        return D3DERR_INVALIDCALL;
    std::vector<std::uint8_t> bytes;
    unsigned width = 0, height = 0;
    std::string error;
    Platform::TextureLoadBatch* batch = Platform::TextureLoadBatch::Current();
    Platform::Image image;
    const bool read = Platform::ReadImageFile(path, bytes, error) &&
                      (batch ? Platform::ReadImageHeader(bytes.data(), bytes.size(), width, height, error)
                             : Platform::DecodeImage(bytes.data(), bytes.size(), image, error));
    if (!read)
    {
        Platform::OutputDebugString(std::string("Texture \"") + path + "\": " + error);
        return D3DXERR_INVALIDDATA;
    }
    if (!batch)
    {
        width = image.width;
        height = image.height;
    }
    IDirect3DTexture9* created = nullptr;
    const HRESULT hr = device->CreateTexture(width, height, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &created, nullptr);
    if (FAILED(hr))
        return hr;
    auto* gl = static_cast<Platform::GL::Texture*>(created);
    if (batch)
        batch->Add(*gl, path, std::move(bytes));
    else
        gl->UploadRgba(image.rgba.data());
    *texture = created;
    return D3D_OK;
}
