#pragma once
// Creators build components by the name the object archive gives; the factory finds them by the
// name's hash. Register and Unregister hand a component to its owning system and take it back.

#include "Engine/Component.h"
#include "Engine/HashString.h"
#include "Engine/System.h"

#include <cstdint>

namespace Engine
{
    class IComponentContainer;

    class IComponentCreator
    {
    public:
        IComponentCreator(ISystem* system, uint32_t nameHash) : m_system(system), m_nameHash(nameHash) {}
        virtual IComponent* Create(Object* owner) = 0;
        virtual bool Register(IComponent* component) { return m_system->AddComponent(component); }
        virtual void Unregister(IComponent* component) { m_system->RemoveComponent(component); }
        virtual ~IComponentCreator() = default;

        ISystem* GetSystem() const { return m_system; }
        uint32_t GetNameHash() const { return m_nameHash; }
        IComponentContainer* GetContainer() const { return m_container; }
        void SetContainer(IComponentContainer* container) { m_container = container; }

    protected:
        ISystem* m_system;
        uint32_t m_nameHash;
        IComponentContainer* m_container = nullptr;
    };

    template <class T>
    class ComponentCreator : public IComponentCreator
    {
    public:
        ComponentCreator(ISystem* system, const HashString& name) : IComponentCreator(system, name.GetHash()) {}
        IComponent* Create(Object* owner) override { return new T(owner); }
    };
}
