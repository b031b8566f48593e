/*
 * Delivers events to listeners filed by type, at once through Trigger or later through Queue and
 * Update. The manager owns what it takes: a listener until it is removed or the manager goes, an
 * event until it is delivered, refused or aborted. A type has to be registered through AddListener
 * before Validate lets its events pass. Two queues alternate, so events queued by a handler during
 * Update wait for the next one.
 */
#include "Engine/Communications.h"

#include "Platform/Assert.h"

namespace Engine
{
    namespace
    {
        EventManager* g_manager = nullptr;

        // Takes the address of the caller's pointer so that it is null afterwards and the deleted
        // event cannot be reached through it.
        void DeleteEvent(BaseEvent** event)
        {
            delete *event;
            *event = nullptr;
        }
    }

    // Made on first use, so a call after Destroy starts a new manager with no listeners or types.
    EventManager* EventManager::get()
    {
        if (!g_manager)
            g_manager = new EventManager();
        return g_manager;
    }

    void EventManager::Destroy()
    {
        delete g_manager;
        g_manager = nullptr;
    }

    EventManager::~EventManager()
    {
        for (auto& [type, list] : m_listeners)
            for (EventListener* listener : list)
                delete listener;
        m_listeners.clear();
        m_eventTypes.clear();
        for (auto& queue : m_queues)
        {
            for (auto& entry : queue)
                delete entry.first;
            queue.clear();
        }
    }

    bool EventManager::AddListener(EventListener* listener, const HashString& type)
    {
        // This is what makes Validate accept the type, and it stays in force after the last
        // listener has been removed.
        m_eventTypes.insert(type);
        auto& list = m_listeners[type.GetHash()];
        for (EventListener* filed : list)
            if (filed == listener)
                return false;
        // Filed under another type, it would be deleted twice.
        if (m_filed.count(listener))
        {
            CF_ASSERT(0 && "Listener is already registered for another event type");
            return false;
        }
        list.push_back(listener);
        m_filed.insert(listener);
        return true;
    }

    bool EventManager::RemoveListener(EventListener* listener, const HashString& type)
    {
        if (!Validate(type))
            return false;
        auto found = m_listeners.find(type.GetHash());
        if (found == m_listeners.end())
            return false;
        for (auto it = found->second.begin(); it != found->second.end(); ++it)
        {
            if (*it == listener)
            {
                // Removal also deletes the listener, so the caller's pointer is dead once this
                // returns true.
                found->second.erase(it);
                m_filed.erase(listener);
                delete listener;
                return true;
            }
        }
        return false;
    }

    bool EventManager::Validate(const HashString& type)
    {
        // An empty type is refused quietly; an unregistered one also raises the assertion.
        if (type.GetLength() == 0)
            return false;
        if (!m_eventTypes.count(type))
        {
            CF_ASSERT_AT(0 && "Failed To Validate Event, Check that you registered with event Manager", "Communications", 279);
            return false;
        }
        return true;
    }

    // Uses the event up in every case. False can mean an unregistered type or that no listener of
    // the type handled it.
    bool EventManager::Trigger(BaseEvent** event)
    {
        BaseEvent* e = *event;
        if (!Validate(e->GetType()))
        {
            DeleteEvent(event);
            return false;
        }
        const bool handled = Deliver(e);
        DeleteEvent(event);
        return handled;
    }

    bool EventManager::Queue(BaseEvent** event, float delay)
    {
        if (m_currentQueue != 0 && m_currentQueue != 1)
            CF_ASSERT_AT(0 && "Queue Index out of bounds", "Communications", 183);
        BaseEvent* e = *event;
        if (!Validate(e->GetType()))
        {
            DeleteEvent(event);
            return false;
        }
        // An event nobody could receive is dropped now instead of being carried through the queue.
        if (!m_listeners.count(e->GetType().GetHash()) && !m_listeners.count(AllEvents.GetHash()))
        {
            DeleteEvent(event);
            return false;
        }
        // From here the queue owns the event, and the caller's pointer is cleared.
        m_queues[m_currentQueue].emplace_back(e, delay);
        *event = nullptr;
        return true;
    }

    bool EventManager::Abort(const HashString& type, bool all)
    {
        if (m_currentQueue != 0 && m_currentQueue != 1)
        {
            CF_ASSERT_AT(0 && "Index out of bounds", "Communications", 207);
            return false;
        }
        if (!Validate(type) || !m_listeners.count(type.GetHash()))
            return false;
        bool erased = false;
        // Only the queue now being filled is searched. During Update that is the new one, so
        // events still waiting in the queue being drained are not aborted.
        auto& queue = m_queues[m_currentQueue];
        for (auto it = queue.begin(); it != queue.end();)
        {
            if (it->first->GetType() == type)
            {
                delete it->first;
                it = queue.erase(it);
                erased = true;
                if (!all)
                    break;
            }
            else
                ++it;
        }
        return erased;
    }

    bool EventManager::Deliver(BaseEvent* event)
    {
        // Iterators of a std::list stay valid while handlers append to it.
        if (auto all = m_listeners.find(AllEvents.GetHash()); all != m_listeners.end())
            for (auto it = all->second.begin(); it != all->second.end(); ++it)
                (*it)->HandleEvent(event);
        // Listeners to all events have already run, and their answers do not count. Below, the
        // call stands left of the or, so each listener runs even after an earlier one has handled
        // the event.
        bool handled = false;
        if (auto found = m_listeners.find(event->GetType().GetHash()); found != m_listeners.end())
            for (auto it = found->second.begin(); it != found->second.end(); ++it)
                handled = (*it)->HandleEvent(event) || handled;
        return handled;
    }

    void EventManager::Update(float dt)
    {
        const int32_t old = m_currentQueue;
        // Switched before delivery, so a handler that queues another event cannot keep the loop
        // below running forever.
        m_currentQueue = (old + 1) % 2;
        for (auto& entry : m_queues[m_currentQueue])
            delete entry.first;
        m_queues[m_currentQueue].clear();

        auto& queue = m_queues[old];
        while (!queue.empty())
        {
            // A copy of the pair, so it stays valid after the pop.
            auto [event, delay] = queue.front();
            queue.pop_front();
            // A delay of 0.05 with steps of 0.02 goes back with 0.03, then 0.01, and is delivered
            // in the third Update.
            if (delay - dt <= 0.0f)
            {
                Deliver(event);
                delete event;
            }
            else
                m_queues[m_currentQueue].emplace_back(event, delay - dt);
        }
    }

    // On true the manager owns the listener and will delete it.
    bool RegisterListener(EventListener* listener, const HashString& type)
    {
        CF_ASSERT_AT(EventManager::get() && "No event Manager", "Communications", 22);
        return EventManager::get()->AddListener(listener, type);
    }

    // Delivery is finished on return, and the caller's pointer is null whatever the answer.
    bool SendEvent(BaseEvent** event)
    {
        CF_ASSERT_AT(EventManager::get() && "No event Manager", "Communications", 34);
        return EventManager::get()->Trigger(event);
    }
}
