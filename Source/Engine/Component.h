#pragma once
// A component: one piece of a level object (its model, body, behaviour, sound).
//
// The object owns its components; the factory deletes them. The family hash is written by
// Object::AddComponent, the creator hash by the factory right after.
//
// Shutdown must tolerate a second call: clearing the level shuts down (and unregisters) the
// components of objects that were removed, and so shut down, before.

#include <cstdint>

class ZReader;

namespace Engine
{
    class Object;

    class IComponent
    {
    public:
        explicit IComponent(Object* owner) : m_owner(owner) {}
        virtual void Initialize() {}
        virtual void Unused() {}              // nothing calls it
        virtual void Shutdown() {}
        virtual void Reset() {}
        virtual void Deserialize(ZReader&) {}
        virtual uint32_t GetType() const = 0; // the family's hash
        virtual ~IComponent() = default;

        Object* GetOwner() const { return m_owner; }
        uint32_t GetFamily() const { return m_family; }
        void SetFamily(uint32_t family) { m_family = family; }
        uint32_t GetCreator() const { return m_creator; }
        void SetCreator(uint32_t creator) { m_creator = creator; }

    protected:
        Object* m_owner;
        uint32_t m_family = 0;
        uint32_t m_creator = 0;
    };
}
