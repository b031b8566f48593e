#include "Logic/Agent.h"

#include "Logic/AIB.h"
#include "Logic/BehaviourKinds.h"
#include "Logic/Car.h"
#include "Logic/GameLogic.h"
#include "Logic/Services.h"

#include "Engine/FileRW.h"
#include "Engine/Object.h"

#include <algorithm>
#include <string>

namespace Logic
{
    Agent::Agent(Engine::Object* owner) : IGameLogicComponent(owner) {}

    Agent::~Agent() = default;

    void Agent::Initialize()
    {
        if (m_behaviour)
            m_behaviour->Initialize();
    }

    void Agent::Shutdown()
    {
        if (m_behaviour)
            m_behaviour->Shutdown();
    }

    void Agent::Reset()
    {
        if (m_behaviour)
            m_behaviour->Reset();
    }

    void Agent::Update(float dt)
    {
        if (m_behaviour)
            m_behaviour->Update(dt);
    }

    void Agent::Deserialize(ZReader& reader)
    {
        int32_t count = 0;
        int32_t lethal = 0;
        reader.Read(count);
        reader.Read(lethal);
        m_lethal = lethal != 0;
        for (int32_t i = 0; i < count; ++i)
        {
            std::string key;
            reader.ReadString(key);
            if (key == "aiSounds")
            {
                ReadSoundTable(reader, m_sounds);
            }
            else if (std::unique_ptr<AIB> made = MakeBehaviour(key))
            {
                m_behaviour = std::move(made);
                m_behaviour->m_agent = this;
                m_behaviour->Deserialize(reader);
            }
            else if (m_behaviour)
            {
                m_behaviour->Deserialize(reader);
            }
        }

        // Every car starts in the pool. Only once the whole record has read, and only once: a
        // record that fails later drops the object, a car replaced by a later kind is no car, and
        // an id in the pool twice could be started on two roads at once.
        if (dynamic_cast<Car*>(m_behaviour.get()) && m_owner)
            if (GameLogic* logic = GetGameLogic())
            {
                std::vector<uint32_t>& pool = logic->m_freeCars;
                if (std::find(pool.begin(), pool.end(), m_owner->GetId()) == pool.end())
                    pool.push_back(m_owner->GetId());
            }
    }

    void Agent::PlaySound(int state) const
    {
        const auto it = m_sounds.find(state);
        if (it == m_sounds.end() || !m_owner)
            return;
        IAudioService* audio = GetServices().audio;
        if (audio && audio->HasVoice(*m_owner))
            audio->Play(*m_owner, it->second);
    }
}
