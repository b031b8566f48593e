/*
 * Plays one sound on the owner's voice as game logic's clock passes the loaded times, with m_next
 * marking the entry due. Deserialize fills the list and the key; Update tests that single entry.
 */
#include "Logic/SoundGenerator.h"

#include "Logic/GameLogic.h"
#include "Logic/PlayerComponent.h"
#include "Logic/Services.h"

#include "Engine/FileRW.h"
#include "Engine/Object.h"

#include <algorithm>
#include <string>

namespace Logic
{
    void SoundGenerator::Deserialize(ZReader& reader)
    {
        std::string file;
        int32_t count = 0;
        reader.Read(m_scaleVolume);
        reader.ReadString(file);
        m_soundKey = Engine::Hash(file.c_str());
        reader.Read(count);
        for (int32_t i = 0; i < count; ++i)
        {
            std::string unused;
            int32_t time = 0;
            reader.ReadString(unused);
            reader.Read(time);
            // Times are tested in record order, not sorted: with 9 then 4, the 4 plays one update
            // after the 9.
            m_times.push_back(time);
        }
        m_next = 0;
    }

    void SoundGenerator::Update(float)
    {
        GameLogic* logic = GetGameLogic();
        if (!logic)
            return;
        IAudioService* audio = GetServices().audio;
        const bool hasVoice = audio && audio->HasVoice(*m_owner);

        // The index moves on even without a voice, so times passed in silence are not made up
        // later.
        if (m_next < m_times.size() && logic->m_totalTime >= static_cast<float>(m_times[m_next]))
        {
            ++m_next;
            if (hasVoice)
                audio->Play(*m_owner, m_soundKey);
            if (m_next >= m_times.size() && m_repeat)
                m_next = 0;
        }

        if (m_scaleVolume != 0 && hasVoice && logic->m_playerComponent)
            audio->SetVolume(*m_owner, std::max(logic->m_playerComponent->m_speedFactor, kMinVolume));
    }
}
