#pragma once
// The device set-up and the text tools.
//
// InitDevice makes the Direct3D object and the device on the main window with the renderer's
// present parameters, sets the default render states and fills DeviceTools with the font, the
// sprite and the line the debug text is drawn with. A failure leaves no device and says nothing;
// the renderer then runs without one. Objects made here are released by the record holding them.

#include "Platform/Direct3DTypes.h"
#include "Platform/Math.h"

#include <vector>

class IDirect3D9;
class IDirect3DDevice9;
class ID3DXFont;
class ID3DXSprite;
class ID3DXLine;

class DeviceTools
{
public:
    DeviceTools() = default;
    ~DeviceTools();
    DeviceTools(const DeviceTools&) = delete;
    DeviceTools& operator=(const DeviceTools&) = delete;

    void OnLostDevice();
    void OnResetDevice();

    std::vector<ID3DXFont*> m_fonts; // exactly one once the device exists; the first is used
    ID3DXSprite* m_sprite = nullptr;
    ID3DXLine* m_line = nullptr;     // kept across resets; nothing draws with it
};

void InitDevice(DeviceTools& tools, IDirect3D9** d3d, HWND window, IDirect3DDevice9** device,
                D3DPRESENT_PARAMETERS& params);

// A translation matrix from three floats.
D3DXMATRIX TranslationMatrix(float x, float y, float z);
