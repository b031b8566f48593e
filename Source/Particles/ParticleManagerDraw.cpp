#include "Particles/ParticleManager.h"

#include "Particles/ParticleDrawBuffer.h"
#include "Particles/ParticleShared.h"

namespace Particles
{
    void ParticleManager::Draw()
    {
        if (!m_ready)
            return;
        DrawBuffer& buffer = GetDrawBuffer();
        for (std::vector<ParticleSystem*>& list : m_systems)
        {
            if (list.empty())
                continue;
            ParticleSystem* first = list.front();
            Shared().drawingSystem = first;
            first->BeginDraw();
            LockVertices();
            for (ParticleSystem* s : list)
                if (s->m_flags & Visible)
                    s->Update();
            UnlockVertices();
            const int count = buffer.bytesPerParticle ? static_cast<int>(buffer.bytesUsed / buffer.bytesPerParticle) : 0;
            if (count > 0)
                first->Draw(count);
            first->EndDraw();
            buffer.bytesUsed = 0;
        }
        Shared().drawingSystem = nullptr;
    }
}
