#pragma once
// Game logic: the system that runs the rules of play.
//
// It files the game-logic component kinds with the factory, keeps the player component apart from
// the other logic components, and turns the collision events of the physics step into the trigger
// table (TriggerManager.h) and the player's ground contacts; a player touching a lethal agent
// outside a jump asks the factory for a respawn at once, from inside the physics step, and so does
// the landing that ends a jump while a lethal contact is open (after the player's update). Every
// running frame it aims the follow camera at the player, feeds the audio listener, updates every
// logic component in list order and then the player component, whose forces go into the body at
// the next physics step. It also keeps the pool of cars the traffic controllers hand out.
//
// The engine creates it after physics and updates it after physics and audio, before the
// particle manager; it stands still while the game is paused. The first running frame only takes
// the player object; from the second on the components are updated. Main thread only.
//
// Members read elsewhere: m_playerComponent (behaviours, the factory's respawn, the game screen),
// m_triggers (behaviours, the goal trigger), m_totalTime (the sound generator), m_freeCars (the
// agent record reader).

#include "Logic/IGameLogicComponent.h"
#include "Logic/TriggerManager.h"

#include "Engine/System.h"

#include "Platform/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine
{
    class BaseEvent;
    class IComponentContainer;
    class IComponentCreator;
    class Object;
}

namespace Logic
{
    class PlayerComponent;

    using ComponentList = std::vector<IGameLogicComponent*>;

    class GameLogic : public Engine::ISystem
    {
    public:
        static constexpr float kFloorNormalY = 0.7f; // a contact vector this steep is ground
        static constexpr float kFollowHeight = 5.5f;

        GameLogic();
        ~GameLogic() override;
        GameLogic(const GameLogic&) = delete;
        GameLogic& operator=(const GameLogic&) = delete;

        void Initialize() override;
        void Update(float dt) override;
        bool AddComponent(Engine::IComponent* component) override;
        void RemoveComponent(Engine::IComponent* component) override;
        void* GetContainer() override { return &m_components; }

        bool OnCollision(Engine::BaseEvent* event);
        bool OnClean(Engine::BaseEvent* event);

        // Starts a car from the pool on the road; false when no car could be started.
        bool SpawnCar(const std::vector<D3DXVECTOR3>* road, float speed, uint32_t controllerId);
        // Puts the car back into the pool and lowers its controller's count of cars out.
        void ReleaseCar(uint32_t carId, uint32_t controllerId);

        // The follow camera's distance for a pitch (radians): 27.5 from 0.2 up, falling to 2.0
        // at -0.523.
        static float FollowDistance(float pitch);

        float m_dt = 0.0f;
        float m_totalTime = 0.0f; // seconds of running frames; never reset
        int m_state = 0;          // 0 waiting for the first running frame, 2 running
        Engine::Object* m_player = nullptr;
        PlayerComponent* m_playerComponent = nullptr;
        ComponentList* m_components = nullptr; // written by the "GameLogicContainer"
        std::vector<uint32_t> m_freeCars;
        TriggerManager m_triggers;

    private:
        void FollowPlayer();
        void UpdateComponents();
        void UpdateAudioListener();
        void OnPlayerContact(uint32_t otherId, bool began, const float vector[3]);
        void RequestRespawn(); // asks the factory to respawn the player and clears the trigger table

        // Kept here only when there is no factory to own them.
        std::unique_ptr<Engine::IComponentContainer> m_ownContainer;
        std::vector<std::unique_ptr<Engine::IComponentCreator>> m_ownCreators;
    };

    // Game logic, or null with the assertion "AI engine is currently not available".
    GameLogic* GetGameLogic();
}
