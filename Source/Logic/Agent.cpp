#include "Logic/Agent.h"

#include "Logic/AIB.h"

#include "Engine/FileRW.h"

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
                ReadSoundTable(reader, m_sounds);
            else if (m_behaviour)
                m_behaviour->Deserialize(reader);
        }
    }
}
