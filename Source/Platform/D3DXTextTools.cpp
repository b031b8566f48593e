// D3DX's buffer and its text tools. The game draws no text in play (the debug overlay draws
// nothing), so the font, sprite and line are made, succeed and draw nothing.

#include <vector>

#include "Platform/D3DX.h"
#include "Platform/RefCounted.h"
#include "Platform/TextBuffer.h"

namespace
{
    // Tools made on a device keep it alive, as D3DX's do.
    class DeviceHold
    {
    public:
        // Calls through the pointer at once, so it must not be null; the creation functions below
        // check the device before making a tool.
        explicit DeviceHold(IDirect3DDevice9* device) : m_device(device) { m_device->AddRef(); }
        ~DeviceHold() { m_device->Release(); }
        // A copy would release the device a second time without having added a reference.
        DeviceHold(const DeviceHold&) = delete;
        DeviceHold& operator=(const DeviceHold&) = delete;

    private:
        IDirect3DDevice9* m_device;
    };

    class TextBuffer final : public Platform::RefCounted<ID3DXBuffer>
    {
    public:
        // Appends a terminating zero so the bytes can be read as a C string. The text "abc" takes
        // 4 bytes, and an empty text still takes 1, so the buffer is never empty.
        explicit TextBuffer(const std::string& text) : m_bytes(text.begin(), text.end()) { m_bytes.push_back(0); }
        // Points into the object's own storage, so it is valid only while the buffer object lives.
        void* GetBufferPointer() override { return m_bytes.data(); }
        // Counts the terminating zero, so it is one more than the text's length.
        DWORD GetBufferSize() override { return DWORD(m_bytes.size()); }

    private:
        std::vector<char> m_bytes;
    };

    class Sprite final : public Platform::RefCounted<ID3DXSprite>
    {
    public:
        explicit Sprite(IDirect3DDevice9* device) : m_hold(device) {}
        HRESULT Begin(DWORD) override { return D3D_OK; }
        HRESULT End() override { return D3D_OK; }
        HRESULT OnLostDevice() override { return D3D_OK; }
        HRESULT OnResetDevice() override { return D3D_OK; }

    private:
        DeviceHold m_hold;
    };

    class Font final : public Platform::RefCounted<ID3DXFont>
    {
    public:
        Font(IDirect3DDevice9* device, INT height) : m_hold(device), m_height(height) {}
        HRESULT PreloadCharacters(UINT, UINT) override { return D3D_OK; }
        // The answer ignores the text and the rectangle: a font made with height 16 returns 16
        // even for several lines or an empty string, and rect is not updated.
        INT DrawText(ID3DXSprite*, LPCSTR, INT, RECT*, DWORD, D3DCOLOR) override { return m_height; }
        HRESULT OnLostDevice() override { return D3D_OK; }
        HRESULT OnResetDevice() override { return D3D_OK; }

    private:
        DeviceHold m_hold;
        INT m_height;
    };

    class Line final : public Platform::RefCounted<ID3DXLine>
    {
    public:
        explicit Line(IDirect3DDevice9* device) : m_hold(device) {}
        HRESULT OnLostDevice() override { return D3D_OK; }
        HRESULT OnResetDevice() override { return D3D_OK; }

    private:
        DeviceHold m_hold;
    };
}

namespace Platform
{
    ID3DXBuffer* CreateTextBuffer(const std::string& text) { return new TextBuffer(text); }
}

HRESULT D3DXCreateFont(IDirect3DDevice9* device, INT height, UINT, UINT, UINT, BOOL, DWORD, DWORD, DWORD, DWORD, LPCSTR,
                       ID3DXFont** font)
{
    // Only a null output pointer leaves nothing written. With a null device the output becomes
    // null and the call fails, so a caller never keeps a stale pointer.
    if (!font)
        return D3DERR_INVALIDCALL;
    *font = device ? new Font(device, height) : nullptr;
    return device ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite)
{
    if (!sprite)
        return D3DERR_INVALIDCALL;
    *sprite = device ? new Sprite(device) : nullptr;
    // Tests the device again because the line above turns a missing one into a null sprite without
    // reporting it.
    return device ? D3D_OK : D3DERR_INVALIDCALL;
}

// Follows the same contract as the font and sprite: a line holding a device reference, or null
// together with D3DERR_INVALIDCALL.
HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** line)
{
    if (!line)
        return D3DERR_INVALIDCALL;
    *line = device ? new Line(device) : nullptr;
    return device ? D3D_OK : D3DERR_INVALIDCALL;
}
