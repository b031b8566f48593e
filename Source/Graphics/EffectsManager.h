#pragma once
// EffectsManager: the list of compiled effects. It holds one, compiled from "default.fx" in the
// shaders folder, whose techniques draw every pass of the deferred frame. A failed compile leaves
// an empty element 0 (the renderer then draws with no effect) and is reported by the effect
// runtime on standard error, nowhere else.

#include <cstddef>
#include <vector>

class IDirect3DDevice9;
class ID3DXEffect;

class EffectsManager
{
public:
    EffectsManager() = default;
    ~EffectsManager();
    EffectsManager(const EffectsManager&) = delete;
    EffectsManager& operator=(const EffectsManager&) = delete;

    void Load(IDirect3DDevice9* device);
    void OnLostDevice();
    void OnResetDevice();

    ID3DXEffect* First() const { return m_effects.empty() ? nullptr : m_effects.front(); }
    size_t Size() const { return m_effects.size(); }

private:
    std::vector<ID3DXEffect*> m_effects;
};
