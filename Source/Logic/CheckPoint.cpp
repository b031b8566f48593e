#include "Logic/CheckPoint.h"

#include "Engine/Factory.h"
#include "Engine/FileRW.h"
#include "Engine/Object.h"

namespace Logic
{
    void CheckPoint::Deserialize(ZReader& reader) { reader.Read(m_respawnYaw); }

    void CheckPoint::Update(float dt)
    {
        if (m_reached)
            return;
        m_timer += dt;
        if (TriggerValue() != 1)
            return;
        Engine::Object* checkpoint = Owner();
        Engine::Object* player = PlayerObject();
        Engine::Factory* factory = Engine::GetFactory();
        if (!checkpoint || !player || !factory)
            return; // nobody to bring back here
        m_reached = true;

        // The factory takes the position from the player object: it stands on the checkpoint
        // for the call only.
        const D3DXVECTOR3 saved = player->m_position;
        player->m_position = checkpoint->m_position;
        factory->SetCheckpoint(player->GetId(), m_respawnYaw, m_timer);
        player->m_position = saved;

        PlaySound(AgentState::Idle);
    }
}
