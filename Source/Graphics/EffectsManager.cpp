/*
 * Compiles one effect file and owns the result until destruction. Load appends an entry whether or
 * not the compile worked, so the loops and First must cope with null.
 */
#include "Graphics/EffectsManager.h"

#include "Engine/Globals.h"

#include "Platform/D3DX.h"

EffectsManager::~EffectsManager()
{
    for (ID3DXEffect* effect : m_effects)
        if (effect)
            effect->Release();
    m_effects.clear();
}

void EffectsManager::Load(IDirect3DDevice9* device)
{
    const std::string path = Engine::GetShadersFolder() + "default.fx";
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    // A null device short-circuits the test, so the compiler is not called.
    if (!device || FAILED(D3DXCreateEffectFromFile(device, path.c_str(), nullptr, nullptr,
                                                   D3DXSHADER_DEBUG | D3DXSHADER_OPTIMIZATION_LEVEL3, nullptr,
                                                   &effect, &errors)))
        effect = nullptr;
    // The runtime has printed the compile log already; the buffer is only let go of.
    if (errors)
        errors->Release();
    m_effects.push_back(effect);
}

// Must run before the device's Reset, with OnResetDevice after it succeeds; effects hold device
// state and resources.
void EffectsManager::OnLostDevice()
{
    for (ID3DXEffect* effect : m_effects)
        if (effect)
            effect->OnLostDevice();
}

void EffectsManager::OnResetDevice()
{
    for (ID3DXEffect* effect : m_effects)
        if (effect)
            effect->OnResetDevice();
}
