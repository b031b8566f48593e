// The manager's Draw: the particles' part of the renderer's end of frame. Simulation happens
// here, for visible systems only, so a hidden system's particles stand still until it is seen.

#include "Particles/ParticleManager.h"

#include "Particles/ParticleDevice.h"
#include "Particles/ParticleDrawBuffer.h"
#include "Particles/ParticleShared.h"

#include "Platform/Direct3D.h"
#include "Platform/SavedRenderStates.h"

#include <algorithm>

namespace Particles
{
    void ParticleManager::Draw()
    {
        IDirect3DDevice9* device = Shared().device;
        if (!m_ready || !device)
            return;
        DrawBuffer& buffer = GetDrawBuffer();

        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        device->SetTransform(D3DTS_WORLD, &identity);
        SavedRenderStates<3> saved{{D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ALPHABLENDENABLE}};
        saved.Save(device);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        // The kinds choose their blend factors; blending itself is switched on here so they
        // apply whatever state the frame before left behind.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetIndices(buffer.i_buffer);

        for (std::vector<ParticleSystem*>& list : m_systems)
        {
            if (list.empty())
                continue;
            ParticleSystem* first = list.front();
            Shared().drawingSystem = first;
            first->BeginDraw();
            device->SetStreamSource(0, buffer.v_buffer, 0, buffer.stride);
            const bool anyVisible = std::any_of(list.begin(), list.end(), [](const ParticleSystem* s) { return (s->m_flags & Visible) != 0; });
            if (anyVisible) // a list with nothing in view has nothing to upload
            {
                LockVertices();
                for (ParticleSystem* s : list)
                    if (s->m_flags & Visible)
                        s->Update();
                UnlockVertices();
                const int count = buffer.bytesPerParticle ? static_cast<int>(buffer.bytesUsed / buffer.bytesPerParticle) : 0;
                if (count > 0)
                    first->Draw(count);
            }
            first->EndDraw();
            buffer.bytesUsed = 0;
        }
        Shared().drawingSystem = nullptr;

        saved.Restore(device);
    }
}
