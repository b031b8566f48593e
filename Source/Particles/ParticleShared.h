#pragma once
// Values that the particle manager writes once per frame and every particle system reads.
//
// One copy for the process, written only by the manager (ParticleManager.cpp) except the camera
// basis, which the quad and sprite kinds' BeginDraw compute for the list they start. Main thread
// only; the systems read these within the frame in which the manager wrote them.

#include "Platform/Math.h"

class Camera;
class IDirect3DDevice9;

namespace Particles
{
    class ParticleSystem;

    struct SharedState
    {
        bool paused = false;            // the manager's paused flag: no emitting, ageing or moving
        float frameTime = 0.0f;         // the dt of the last manager Update, seconds (0 while paused)
        IDirect3DDevice9* device = nullptr; // the renderer's device, taken in Initialize and every Update
        Camera* camera = nullptr;       // the active camera, taken in every Update
        ParticleSystem* drawingSystem = nullptr; // the first system of the list being drawn

        // The camera basis of the list being drawn (quad and sprite kinds): L faces the camera,
        // R and U span the quads. R and U are not normalised: their length is the horizontal
        // length of the view direction.
        D3DXVECTOR3 basisLook;
        D3DXVECTOR3 basisRight;
        D3DXVECTOR3 basisUp;
    };

    SharedState& Shared();
}
