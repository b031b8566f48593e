#pragma once
// Which light volumes are worth drawing this frame.
//
// A volume is drawn as geometry, so one that lies outside the view, or covers less than about a
// pixel, costs its draw and its vertices and adds nothing that shows. The test is on the volume's
// bounding sphere, so it never drops a light that reaches the picture by more than a pixel.

#include "Graphics/LightManager.h"

struct D3DXMATRIX;

// viewProjection: the frame's view x projection (row vectors); viewportHeight in pixels.
bool LightVolumeShows(const Light& light, const D3DXMATRIX& viewProjection, float viewportHeight);
