#pragma once
// Lights and their list.
//
// A light is a point-like light of the level (a street lamp): position, colour (0 to 1), intensity
// and radius (world units; the volume drawn for it is scaled by 2 x radius) and the orientation of
// its volume. A Model keeps its lights relative to its object in its own LightManager; the renderer
// keeps one more, the frame's, which it empties every frame and refills with world-placed copies
// of the lights of every drawn Model whose lights are on, then draws each as a light volume.
//
// The manager holds a reference to its volume mesh: a cone (D3DX cylinder of radii 1 and 0,
// length 1) from construction, one mesh shared by every manager on the device, replaced by a unit
// sphere of its own after a device reset (the renderer's manager only).
// Lights point at the volume but do not own it.

#include "Platform/Math.h"

#include <cstdint>
#include <vector>

class ID3DXMesh;
class IDirect3DDevice9;

struct Light
{
    int32_t type = 0; // only type 0 is kept
    D3DXVECTOR3 position;
    D3DXVECTOR3 colour;
    ID3DXMesh* volume = nullptr;
    float intensity = 0.0f;
    int32_t radius = 0;
    D3DXQUATERNION orientation;
};

class LightManager
{
public:
    // The cone on the renderer's device (none when there is no renderer or device).
    LightManager();
    explicit LightManager(IDirect3DDevice9* device);
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Colours above 1 in any channel are taken as 0 to 255 and scaled by 1/255; only type 0 is kept.
    void AddLight(Light light);
    // Releases the volume and frees the list.
    void Clear();
    // Removes the lights and keeps the volume (every frame; before a Model reads its record).
    void Empty();
    // Releases the volume alone (the renderer's lost-device step).
    void ReleaseVolume();
    // A new unit sphere as the volume, given to every light in the list; a message box on failure.
    void ResetMeshes(IDirect3DDevice9* device);

    const std::vector<Light>& Lights() const { return m_lights; }
    ID3DXMesh* Volume() const { return m_volume; }
    // Whether the volume is the shared cone (not the sphere of a device reset).
    bool VolumeIsCone() const;
    int32_t Count() const { return static_cast<int32_t>(m_lights.size()); }

private:
    std::vector<Light> m_lights;
    ID3DXMesh* m_volume = nullptr;
};
