#pragma once
// Events and the event manager.
//
// One process-wide manager (get()) delivers typed events to listeners. A type is a hashed name
// and is accepted only once some listener registered for it. Delivery is immediate (Trigger) or
// after a delay counted in frame time (Queue, advanced by Update once per frame).
//
// Ownership: the manager owns every listener from AddListener on and every event handed to
// Trigger or Queue; senders create events with new and never touch them again.
//
// Re-entrancy: handlers may trigger further events (delivered at once, nested) and register
// further listeners; a listener appended to the list being walked is called in the same delivery.

#include "Engine/EngineEvents.h"
#include "Engine/HashString.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <utility>

namespace Engine
{
    class EventListener
    {
    public:
        virtual bool HandleEvent(BaseEvent*) { return true; }
        virtual ~EventListener() = default;
    };

    template <class T>
    class TDelegate
    {
    public:
        using Handler = bool (T::*)(BaseEvent*);
        TDelegate(T* object, Handler handler) : m_object(object), m_handler(handler) {}
        virtual bool operator()(BaseEvent* event) { return (m_object->*m_handler)(event); }
        virtual ~TDelegate() = default;

    private:
        T* m_object;
        Handler m_handler;
    };

    // An object and one of its member handlers, as one listener.
    template <class T>
    class IEventListener : public TDelegate<T>, public EventListener
    {
    public:
        IEventListener(T* object, typename TDelegate<T>::Handler handler) : TDelegate<T>(object, handler) {}
        bool HandleEvent(BaseEvent* event) override { return TDelegate<T>::operator()(event); }
    };

    class EventManager
    {
    public:
        static EventManager* get();
        // Deletes the manager (the engine object does, at the very end); a later get() makes a new one.
        static void Destroy();

        virtual ~EventManager();
        virtual bool AddListener(EventListener* listener, const HashString& type);
        virtual bool RemoveListener(EventListener* listener, const HashString& type);
        virtual bool Trigger(BaseEvent** event);
        virtual bool Queue(BaseEvent** event, float delay);
        virtual bool Abort(const HashString& type, bool all);
        virtual void Update(float dt);
        virtual bool Validate(const HashString& type);

    private:
        EventManager() = default;
        // Every listener of all events, then every listener of the event's type; true when one of
        // the latter handled it.
        bool Deliver(BaseEvent* event);

        std::set<HashString> m_eventTypes;
        std::map<uint32_t, std::list<EventListener*>> m_listeners;
        std::list<std::pair<BaseEvent*, float>> m_queues[2];
        int32_t m_currentQueue = 0;
        std::set<EventListener*> m_filed; // every listener pointer the manager owns
    };

    // Registration sites go through this: it checks that the manager exists first.
    bool RegisterListener(EventListener* listener, const HashString& type);

    // Convenience: binds object and handler into a new listener and registers it.
    template <class T>
    bool Listen(T* object, bool (T::*handler)(BaseEvent*), const HashString& type)
    {
        auto* listener = new IEventListener<T>(object, handler);
        if (RegisterListener(listener, type))
            return true;
        delete listener;
        return false;
    }

    // Trigger on the manager, after checking that it exists.
    bool SendEvent(BaseEvent** event);

    // Sends a new event built from the arguments: Send<QuitEvent>(), Send<LevelState>(2).
    template <class E, class... Args>
    bool Send(Args&&... args)
    {
        BaseEvent* event = new E(std::forward<Args>(args)...);
        return SendEvent(&event);
    }
}
