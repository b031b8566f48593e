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

// Whether the volume's bounding sphere lies wholly between the near and far planes (view: the
// frame's view matrix; the distances along the view direction). Then the camera is outside the
// volume and none of its faces is clipped, so its faces towards the camera bound it on the near
// side: the light pass can shade only the scene behind those instead of the scene in front of the
// faces away from the camera, which looking along a street is mostly the ground short of the light.
bool LightVolumeWithinDepthRange(const Light& light, const D3DXMATRIX& view, float nearDistance, float farDistance);
