#pragma once
// Which light volumes are worth drawing this frame.
//
// A volume is drawn as geometry, so one that lies outside the view, or covers less than about a
// pixel, costs its draw and its vertices and adds nothing that shows. The test is on the volume's
// bounding sphere, so it never drops a light that reaches the picture by more than a pixel.

#include "Graphics/LightManager.h"

#include "Platform/Math.h"

// viewProjection: the frame's view x projection (row vectors); viewportHeight in pixels.
bool LightVolumeShows(const Light& light, const D3DXMATRIX& viewProjection, float viewportHeight);

// The volume's placement in the world: the unit mesh scaled by 2 r, turned by the light's orientation
// and moved to its position.
D3DXMATRIX LightVolumePlacement(const Light& light);

// The unit meshes a light can be drawn with: the cone (base radius 1 at z = -0.5, tip at z = 0.5)
// or, after a device reset, the sphere of radius 1.
enum class LightVolumeShape
{
    Cone,
    Sphere
};

// How far from the eye the near plane's visible rectangle reaches (its corners): projection is the
// frame's projection matrix, nearDistance its near distance.
float NearPlaneReach(const D3DXMATRIX& projection, float nearDistance);

// Whether the volume itself (its mesh lies within the round shape it approximates) stays further
// than nearReach from the eye. Then the camera is outside the volume and the near plane cuts none
// of its faces within the view, so its faces towards the camera bound it on the near side: the
// light pass can shade only the scene behind those instead of the scene in front of the faces away
// from the camera, which looking along a street is mostly the ground short of the light. The shape
// counts, not a sphere about it: a street lamp's cone is wide at its foot and narrow at the camera's
// height, so a camera walking past a lamp is well inside a sphere about the cone but outside the
// cone, whose foot may even reach behind the camera under the ground. A face beyond the far plane
// is cut too, but no scene lies there for it to bound.
bool LightVolumeClearOfCamera(const Light& light, LightVolumeShape shape, const D3DXVECTOR3& eye, float nearReach);
