#pragma once
// A listener that its object takes back when it is destroyed.
//
// The event manager owns the listeners registered with it and calls them until they are removed;
// a system that is deleted while the manager lives (tests, a second renderer) must not leave a
// listener behind that calls into freed memory. This one removes itself from the manager.

#include "Engine/Communications.h"

template <class T>
class OwnedListener
{
public:
    OwnedListener() = default;
    OwnedListener(const OwnedListener&) = delete;
    OwnedListener& operator=(const OwnedListener&) = delete;
    ~OwnedListener() { Remove(); }

    void Listen(T* object, bool (T::*handler)(Engine::BaseEvent*), const Engine::HashString& type)
    {
        Remove();
        auto* listener = new Engine::IEventListener<T>(object, handler);
        if (!Engine::RegisterListener(listener, type))
        {
            delete listener;
            return;
        }
        m_listener = listener;
        m_type = type;
    }

    void Remove()
    {
        if (m_listener)
            Engine::EventManager::get()->RemoveListener(m_listener, m_type);
        m_listener = nullptr;
    }

private:
    Engine::EventListener* m_listener = nullptr;
    Engine::HashString m_type;
};
