/*
 * Creates the Direct3D device and the D3DX text objects, and carries those objects through device
 * loss. InitDevice fills the record once the device exists. OnLostDevice belongs before a device
 * Reset and OnResetDevice after a successful one, because D3DX objects may hold video memory that
 * blocks the Reset.
 */
#include "Graphics/DirectX.h"

#include "Platform/D3DX.h"

DeviceTools::~DeviceTools()
{
    for (ID3DXFont* font : m_fonts)
        if (font)
            font->Release();
    m_fonts.clear();
    if (m_sprite)
        m_sprite->Release();
    if (m_line)
        m_line->Release();
    m_sprite = nullptr;
    m_line = nullptr;
}

void DeviceTools::OnLostDevice()
{
    for (ID3DXFont* font : m_fonts)
        if (font)
            font->OnLostDevice();
    if (m_sprite)
        m_sprite->OnLostDevice();
    if (m_line)
        m_line->OnLostDevice();
}

void DeviceTools::OnResetDevice()
{
    for (ID3DXFont* font : m_fonts)
        if (font)
            font->OnResetDevice();
    if (m_sprite)
        m_sprite->OnResetDevice();
    if (m_line)
        m_line->OnResetDevice();
}

void InitDevice(DeviceTools& tools, IDirect3D9** d3d, HWND window, IDirect3DDevice9** device,
                D3DPRESENT_PARAMETERS& params)
{
    *d3d = Direct3DCreate9(D3D_SDK_VERSION);
    // Without the Direct3D object neither the device nor the tools are touched.
    if (!*d3d)
        return;
    D3DDISPLAYMODE mode;
    (*d3d)->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    // The back buffer takes the desktop's current format, overwriting whatever the caller had put
    // in params.
    params.BackBufferFormat = mode.Format;
    if (FAILED((*d3d)->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &params, device)))
    {
        *device = nullptr;
        // The Direct3D object stays in *d3d after this failure and is still the caller's to
        // release.
        return;
    }
    IDirect3DDevice9* dev = *device;
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    // Scaled world matrices would otherwise change the length of normals in fixed-function
    // lighting.
    dev->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    ID3DXFont* font = nullptr;
    if (SUCCEEDED(D3DXCreateFont(dev, 20, 0, 800, 1, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH, "Courier New", &font)) && font)
    {
        // Renders the glyphs for codes 31 to 128 now, instead of at their first use in a frame.
        font->PreloadCharacters(31, 128);
        // Only a font that was really made enters the list.
        tools.m_fonts.push_back(font);
    }
    if (!tools.m_sprite)
        D3DXCreateSprite(dev, &tools.m_sprite);
    D3DXCreateLine(dev, &tools.m_line);
}

D3DXMATRIX TranslationMatrix(float x, float y, float z)
{
    // D3DX uses row vectors, so x, y and z land in the fourth row.
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}
