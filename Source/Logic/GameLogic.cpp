/*
 * Joins two inputs into the rules of play: collision events, which reach OnCollision and fill the
 * trigger table and the player's contact counts, and the frame tick in Update, which acts on them.
 * The player component lives in m_playerComponent and not in the component list, so it can be
 * updated after the others. RemoveComponent can clear both it and m_player, which is why they are
 * tested again at each stage of a frame. Car ids leave m_freeCars through SpawnCar and come back
 * through ReleaseCar.
 */
#include "Logic/GameLogic.h"

#include "Logic/Agent.h"
#include "Logic/Car.h"
#include "Logic/GoalTrigger.h"
#include "Logic/Movement.h"
#include "Logic/PlayerComponent.h"
#include "Logic/Services.h"
#include "Logic/SoundGenerator.h"
#include "Logic/TrafficController.h"

#include "Graphics/CameraMan.h"

#include "Engine/Communications.h"
#include "Engine/ComponentContainer.h"
#include "Engine/ComponentCreator.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/Object.h"

#include <algorithm>
#include <cmath>

namespace Logic
{
    namespace
    {
        const Engine::HashString kContainerName{"GameLogicContainer"};

        using Container = Engine::ComponentContainer<IGameLogicComponent, ComponentList>;

        // Takes null, so the result of a factory lookup can be passed straight in and callers test
        // only what comes back.
        Agent* AgentOf(Engine::Object* object)
        {
            return object ? object->GetComponentAs<Agent>(Agent::Family) : nullptr;
        }
    }

    GameLogic::GameLogic()
    {
        auto container = std::make_unique<Container>(kContainerName, this, &m_components);
        std::vector<std::unique_ptr<Engine::IComponentCreator>> creators;
        creators.push_back(std::make_unique<Engine::ComponentCreator<Agent>>(this, "Agent"));
        creators.push_back(std::make_unique<Engine::ComponentCreator<Movement>>(this, "Movement"));
        creators.push_back(std::make_unique<Engine::ComponentCreator<SoundGenerator>>(this, "SoundGenerator"));
        creators.push_back(std::make_unique<Engine::ComponentCreator<cTrigger>>(this, "Trigger"));
        creators.push_back(std::make_unique<Engine::ComponentCreator<PlayerComponent>>(this, "Player"));

        if (Engine::Factory* factory = Engine::GetFactory())
        {
            // The container goes along with each creator as a plain pointer, so it is released
            // once, after the loop.
            for (auto& creator : creators)
                factory->AddComponentCreator(creator.release(), container.get());
            container.release(); // the factory owns it now
            // The clock carries addresses inside the player component, not copies: a reader sees
            // the live values but must not keep the pointers longer than the component lives.
            factory->Hooks().playerClock = [this] {
                Engine::PlayerClock clock;
                if (m_playerComponent)
                {
                    clock.m_timeLimit = &m_playerComponent->m_timeLimit;
                    clock.m_elapsed = &m_playerComponent->m_elapsed;
                    clock.m_yaw = &m_playerComponent->m_yaw;
                }
                return clock;
            };
        }
        else
        {
            // Without a factory nothing would ever delete them, and m_components must stay valid.
            m_ownContainer = std::move(container);
            m_ownCreators = std::move(creators);
        }

        Engine::Listen(this, &GameLogic::OnCollision, Engine::ActorActorCollision::Type);
        Engine::Listen(this, &GameLogic::OnCollision, Engine::ActorEnvironmentCollision::Type);
        Engine::Listen(this, &GameLogic::OnCollision, Engine::TriggerCollision::Type);
        Engine::Listen(this, &GameLogic::OnCollision, Engine::PlayerTriggerEnvironment::Type);
        Engine::Listen(this, &GameLogic::OnClean, Engine::FactoryCleanEvent::Type);
    }

    GameLogic::~GameLogic()
    {
        // The hook captured this, so it has to be gone before the object is.
        if (Engine::g_factory)
            Engine::g_factory->Hooks().playerClock = nullptr;
    }

    void GameLogic::Initialize()
    {
        m_triggers.Clear();
        m_state = 0;
    }

    void GameLogic::Update(float dt)
    {
        m_dt = dt;
        m_totalTime += dt;
        // Comes before the listener update, which passes on the right axis turned here.
        FollowPlayer();
        if (m_state == 0)
        {
            if (m_playerComponent)
                m_player = m_playerComponent->GetOwner();
            // Running starts even when there is no player yet; the test further down takes one as
            // soon as its component is added.
            m_state = 2;
            return;
        }
        // The player object is taken again after it was removed (a new level's player).
        if (!m_player && m_playerComponent)
            m_player = m_playerComponent->GetOwner();
        if (m_player)
            UpdateAudioListener();
        UpdateComponents();
        // Tested after the component updates and once more after the player's own update: either
        // can send a clean event, which is delivered at once, and a removal during it clears the
        // pointer.
        if (m_playerComponent)
        {
            m_playerComponent->Update(dt);
            // A jump spares the player the lethal things it brushes in the air, not the lethal
            // ground it lands on: the landing that ends the jump kills while such a contact is open.
            if (m_playerComponent && m_playerComponent->LandedThisUpdate() && m_playerComponent->m_lethalContacts > 0)
                RequestRespawn();
        }
    }

    void GameLogic::RequestRespawn()
    {
        // Mode 1 is not the one OnClean clears the table for, so the table is cleared here, once
        // the event has been delivered.
        Engine::Send<Engine::FactoryCleanEvent>(std::string(), 1);
        m_triggers.Clear();
    }

    bool GameLogic::AddComponent(Engine::IComponent* component)
    {
        if (!component)
            return true;
        // The player component is kept out of the list, or UpdateComponents would update it a
        // second time each frame. A player component added later replaces the pointer to the
        // earlier one.
        if (component->GetType() == PlayerComponent::Family.GetHash())
        {
            if (auto* player = dynamic_cast<PlayerComponent*>(component))
                m_playerComponent = player;
            return true;
        }
        if (auto* logic = dynamic_cast<IGameLogicComponent*>(component))
            m_components->push_back(logic);
        return true;
    }

    void GameLogic::RemoveComponent(Engine::IComponent* component)
    {
        if (!component)
            return;
        Engine::Object* owner = component->GetOwner();
        if (m_playerComponent && owner && m_playerComponent->GetOwner() &&
            owner->GetId() == m_playerComponent->GetOwner()->GetId())
            m_playerComponent = nullptr; // any logic component of the player object drops it
        // With m_player null, Update skips the audio listener until it can take a player object
        // again.
        if (owner && owner == m_player)
            m_player = nullptr;
        // The listed pointers convert to the base type for the comparison, so no cast is needed.
        // The player component is not in the list and is simply not found; erasing keeps the
        // update order of the rest.
        auto it = std::find(m_components->begin(), m_components->end(), component);
        if (it != m_components->end())
            m_components->erase(it);
    }

    // The table value tells the kind of contact: 1 for an actor against the environment or a
    // trigger collision, 2 for the player's trigger box, 0 when the contact ends. Readers depend
    // on the exact numbers: the falling platform waits for 1, the light effect for 2, and the goal
    // takes anything but 0.
    bool GameLogic::OnCollision(Engine::BaseEvent* event)
    {
        if (!event)
            return true;
        const Engine::HashString& type = event->GetType();
        if (type == Engine::ActorEnvironmentCollision::Type)
        {
            const auto* contact = dynamic_cast<const Engine::ActorEnvironmentCollision*>(event);
            if (!contact)
                return true;
            // The player is known by its component's owner: the first contacts arrive in the
            // physics step of the first running frame, before m_player is taken.
            Engine::Object* player = m_playerComponent ? m_playerComponent->GetOwner() : nullptr;
            if (player && contact->m_id == player->GetId())
                OnPlayerContact(contact->m_otherId, contact->m_began, contact->m_vector);
            m_triggers.Set(contact->m_otherId, contact->m_began ? 1 : 0);
        }
        else if (type == Engine::TriggerCollision::Type)
        {
            if (const auto* trigger = dynamic_cast<const Engine::TriggerCollision*>(event))
                m_triggers.Set(trigger->m_id, trigger->m_began ? 1 : 0);
        }
        else if (type == Engine::PlayerTriggerEnvironment::Type)
        {
            if (const auto* overlap = dynamic_cast<const Engine::PlayerTriggerEnvironment*>(event))
                m_triggers.Set(overlap->m_otherId, overlap->m_began ? 2 : 0);
        }
        return true;
    }

    // Needs a player component: OnCollision calls it only after reading the owner from that
    // component, so the pointer is not tested again.
    void GameLogic::OnPlayerContact(uint32_t otherId, bool began, const float vector[3])
    {
        PlayerComponent& player = *m_playerComponent;
        player.m_contactNormal = D3DXVECTOR3(vector[0], vector[1], vector[2]);

        // Lethal on contact and on its end alike, but never during a jump. The open lethal
        // contacts are counted for the landing that ends a jump.
        Engine::Factory* factory = Engine::GetFactory();
        const Agent* agent = factory ? AgentOf(factory->GetObject(otherId)) : nullptr;
        if (agent && agent->m_lethal)
        {
            // An end whose beginning was not counted leaves the count at 0 instead of taking it
            // below.
            if (began)
                ++player.m_lethalContacts;
            else if (player.m_lethalContacts > 0)
                --player.m_lethalContacts;
            if (!player.m_jumping)
                RequestRespawn();
        }

        // For a unit vector, 0.7 is a slope of about 45 degrees: (0.6, 0.8, 0) counts as ground,
        // (0.8, 0.6, 0) does not.
        if (vector[1] >= kFloorNormalY)
        {
            if (began)
                ++player.m_groundContacts;
            else if (player.m_groundContacts > 0)
                --player.m_groundContacts;
        }
    }

    bool GameLogic::OnClean(Engine::BaseEvent* event)
    {
        const auto* clean = dynamic_cast<const Engine::FactoryCleanEvent*>(event);
        if (clean && clean->m_mode == 0)
            m_triggers.Clear();
        return true;
    }

    // Both parts meet at pitch 0.2, where the cosine is 1 and 25.5 + 2 gives 27.5, so the camera
    // does not jump. Halfway down, at -0.1615, the squared cosine is 0.5 and the distance 14.75;
    // at -0.523 the angle is almost pi / 2 and 2.0 is left. Below that the square would grow
    // again, so the curve fits pitches down to -0.523.
    float GameLogic::FollowDistance(float pitch)
    {
        if (pitch >= 0.2f)
            return 27.5f;
        const float c = std::cos(std::fabs(pitch - 0.2f) / 0.723f * 1.57f);
        return 25.5f * c * c + 2.0f;
    }

    void GameLogic::FollowPlayer()
    {
        CameraMan* cameras = GetCameraMan();
        Camera* camera = cameras ? cameras->GetDefaultCamera() : nullptr;
        Engine::Object* player = m_playerComponent ? m_playerComponent->GetOwner() : nullptr;
        if (!camera || !player)
            return;

        // The right axis turned by the yaw is written back: the audio listener's forward and the
        // camera's first Follow read it.
        const float c = std::cos(m_playerComponent->m_yaw);
        const float s = std::sin(m_playerComponent->m_yaw);
        const D3DXVECTOR3 r = player->m_right;
        // A turn about the vertical axis that keeps y and the length: with a yaw of pi / 2, (1, 0,
        // 0) becomes (0, 0, 1).
        player->m_right = D3DXVECTOR3(r.x * c - r.z * s, r.y, r.x * s + r.z * c);

        camera->m_distance = FollowDistance(camera->m_pitch);
        camera->m_targetOffset = D3DXVECTOR3(0.0f, kFollowHeight, 0.0f);
        if (camera->m_target != player)
        {
            camera->m_target = player;
            camera->m_following = false; // Follow takes the yaw from the player once more
        }
        camera->Follow();
    }

    // Passes on the m_dt stored by Update. A component appended during the loop still gets its
    // update in the same frame, and the list may reallocate without harm to the index.
    void GameLogic::UpdateComponents()
    {
        // By index: the end is read again after every call.
        for (size_t i = 0; i < m_components->size(); ++i)
            (*m_components)[i]->Update(m_dt);
    }

    // Uses m_player without a test; Update calls it only when the pointer is set.
    void GameLogic::UpdateAudioListener()
    {
        if (IAudioService* audio = GetAudioService())
            audio->SetListener(m_player->m_position, m_player->m_velocity, m_player->m_right, m_player->m_up);
    }

    // Takes the id from the back, so the car released last goes out first. With a pool of {4, 7}
    // it tries 7 and leaves {4}; if Start refuses, 7 is put back. This function does not itself
    // raise the controller's m_activeCars, which ReleaseCar lowers.
    bool GameLogic::SpawnCar(const std::vector<D3DXVECTOR3>* road, float speed, uint32_t controllerId)
    {
        if (m_freeCars.empty())
            return false;
        const uint32_t id = m_freeCars.back();
        m_freeCars.pop_back();

        Engine::Factory* factory = Engine::GetFactory();
        Agent* agent = factory ? AgentOf(factory->GetObject(id)) : nullptr;
        if (!agent)
            return false; // the id stays out of the pool
        auto* car = dynamic_cast<Car*>(agent->GetBehaviour());
        // As with a missing agent, an id whose behaviour is not a Car is not put back, so it is
        // not tried again on later calls.
        if (!car)
            return false;
        if (!car->Start(road, speed, controllerId))
        {
            m_freeCars.push_back(id); // still a free car
            return false;
        }
        return true;
    }

    // Call it once for each car that went out: the id is appended without a search for a
    // duplicate. The car returns to the pool even when its controller can no longer be found, and
    // the count stops at 0.
    void GameLogic::ReleaseCar(uint32_t carId, uint32_t controllerId)
    {
        m_freeCars.push_back(carId);
        Engine::Factory* factory = Engine::GetFactory();
        Agent* agent = factory ? AgentOf(factory->GetObject(controllerId)) : nullptr;
        auto* controller = agent ? dynamic_cast<TrafficController*>(agent->GetBehaviour()) : nullptr;
        if (controller && controller->m_activeCars > 0)
            --controller->m_activeCars;
    }

    GameLogic* GetGameLogic()
    {
        return Engine::CheckedGlobal<GameLogic>(Engine::g_gameLogic, Engine::AccessorMessage::GameLogic,
                                                Engine::AccessorLine::GameLogic);
    }
}
