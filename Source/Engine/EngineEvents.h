#pragma once
// The event classes. Each carries its type name as a class-wide constant; senders create events
// with new and hand them to the event manager, which owns them from then on (Communications.h).

#include "Engine/HashString.h"

#include <cstdint>
#include <string>

namespace Engine
{
    class IEvent
    {
    public:
        virtual ~IEvent() = default;
    };

    class BaseEvent : public IEvent
    {
    public:
        virtual const HashString& GetType() const = 0;
        virtual float GetValue() const { return m_value; }
        virtual void SetUnused(float) {}
        ~BaseEvent() override = default;

    protected:
        float m_value = 0.0f;
    };

#define THISTLEWICK_EVENT_TYPE(name)                                                  \
public:                                                                               \
    static inline const HashString Type{name};                                        \
    const HashString& GetType() const override { return Type; }

    class QuitEvent : public BaseEvent { THISTLEWICK_EVENT_TYPE("Quit_Event") };

    // 0 the objects were cleared for a level load, 2 a level finished loading, 3 the level restarted.
    class LevelState : public BaseEvent
    {
        THISTLEWICK_EVENT_TYPE("Level_State_Event")
        explicit LevelState(int32_t state = 0) : m_state(state) {}
        int32_t m_state;
    };

    class PauseEvent : public BaseEvent { THISTLEWICK_EVENT_TYPE("Pause_Event") };
    class NotPauseEvent : public BaseEvent { THISTLEWICK_EVENT_TYPE("NotPause_Event") };
    class TimerEvent : public BaseEvent { THISTLEWICK_EVENT_TYPE("Timer_Event") };

    // Mode: 0 restart, 1 respawn, 2 load the named level, 3 load the named level and restart.
    class FactoryCleanEvent : public BaseEvent
    {
        THISTLEWICK_EVENT_TYPE("Clean_Event")
        FactoryCleanEvent(std::string levelName = {}, int32_t mode = 0) : m_levelName(std::move(levelName)), m_mode(mode) {}
        ~FactoryCleanEvent() override = default;
        std::string m_levelName;
        int32_t m_mode;
    };

    class EditorEvent : public BaseEvent
    {
        THISTLEWICK_EVENT_TYPE("Editor_Event")
        explicit EditorEvent(bool on = false) : m_on(on) {}
        bool m_on;
    };

    class CameraEvent : public BaseEvent
    {
        THISTLEWICK_EVENT_TYPE("Camera_Event")
        CameraEvent(int32_t value = 0, char key = 0) : m_value32(value), m_key(key) {}
        int32_t m_value32;
        char m_key;
    };

    class ResizeEvent : public BaseEvent
    {
        THISTLEWICK_EVENT_TYPE("Resize_Event")
        ResizeEvent(uint32_t width = 0, uint32_t height = 0, bool fullScreen = false)
            : m_width(width), m_height(height), m_fullScreen(fullScreen) {}
        uint32_t m_width;
        uint32_t m_height;
        bool m_fullScreen;
    };

    class ControllerLost : public BaseEvent { THISTLEWICK_EVENT_TYPE("LostController") };

    // Collision payload: the actor's id, the other object's id, whether the contact began (true) or
    // ended (false) in this step, and the last separating axis, pointing from the level shape to the actor.
    struct CollisionPayload
    {
        uint32_t m_id = 0;
        uint32_t m_otherId = 0;
        bool m_began = false;
        float m_vector[3] = {0, 0, 0};
    };

    class ActorActorCollision : public BaseEvent, public CollisionPayload
    {
        THISTLEWICK_EVENT_TYPE("ActorActorCollision")
        ActorActorCollision() = default;
        explicit ActorActorCollision(const CollisionPayload& p) : CollisionPayload(p) {}
    };

    class ActorEnvironmentCollision : public BaseEvent, public CollisionPayload
    {
        THISTLEWICK_EVENT_TYPE("ActorEnvironmentCollision")
        ActorEnvironmentCollision() = default;
        explicit ActorEnvironmentCollision(const CollisionPayload& p) : CollisionPayload(p) {}
    };

    class PlayerTriggerEnvironment : public BaseEvent, public CollisionPayload
    {
        THISTLEWICK_EVENT_TYPE("PlayerTriggerEnvironment")
        PlayerTriggerEnvironment() = default;
        explicit PlayerTriggerEnvironment(const CollisionPayload& p) : CollisionPayload(p) {}
    };

    class TriggerCollision : public BaseEvent
    {
        THISTLEWICK_EVENT_TYPE("TriggerCollision")
        TriggerCollision(uint32_t id = 0, bool began = false) : m_id(id), m_began(began) {}
        uint32_t m_id;
        bool m_began;
    };

#undef THISTLEWICK_EVENT_TYPE
}
