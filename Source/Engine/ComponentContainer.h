#pragma once
// A system's named container of its components.
//
// The container holds two sequences and writes the address of the current one into the system
// member that the system's GetContainer names; from then on the system appends to and erases from
// that sequence through its member. The member is passed typed, so a system whose member points at
// another kind of sequence does not compile. The components themselves are never deleted here.

#include "Engine/Component.h"
#include "Engine/HashString.h"
#include "Engine/System.h"

#include "Platform/Assert.h"

#include <cstdint>

namespace Engine
{
    class IComponentContainer
    {
    public:
        virtual void Swap() = 0;
        virtual void Add(IComponent* component) = 0;
        virtual void Clear() = 0;
        virtual ~IComponentContainer() = default;

        uint32_t GetNameHash() const { return m_nameHash; }

    protected:
        explicit IComponentContainer(uint32_t nameHash) : m_nameHash(nameHash) {}
        uint32_t m_nameHash;
    };

    template <class T, class Sequence>
    class ComponentContainer : public IComponentContainer
    {
    public:
        ComponentContainer(const HashString& name, ISystem* system, Sequence** member)
            : IComponentContainer(name.GetHash()), m_system(system), m_member(member)
        {
            CF_ASSERT(static_cast<void*>(member) == system->GetContainer() && "Container member is not the system's");
            Publish();
        }

        void Swap() override
        {
            if (!m_system->GetContainer())
                return;
            m_current = 1 - m_current;
            Publish();
        }

        void Add(IComponent* component) override { m_sequences[m_current].push_back(static_cast<T*>(component)); }
        void Clear() override { m_sequences[m_current].clear(); }

        Sequence& Current() { return m_sequences[m_current]; }

    private:
        void Publish() { *m_member = &m_sequences[m_current]; }

        ISystem* m_system;
        Sequence** m_member;
        Sequence m_sequences[2];
        int32_t m_current = 0;
    };
}
