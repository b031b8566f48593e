#pragma once
// A system: one of the long-lived engines the engine object updates every frame.
//
// The engine object owns every system (creates it with new, deletes it through this interface).
// A system takes components into its work through AddComponent, which the component's creator
// calls when its object is complete (Register), and drops them in RemoveComponent. RemoveComponent
// must tolerate a component it does not list: the factory unregisters removed objects again when
// it clears everything.

namespace Engine
{
    class IComponent;

    class ISystem
    {
    public:
        virtual void Initialize() {}
        virtual void Update(float dt) = 0;   // dt in seconds
        virtual void Shutdown() {}
        virtual void Unused() {}             // nothing calls it
        virtual bool AddComponent(IComponent* component) = 0;
        virtual void RemoveComponent(IComponent* component) = 0;
        // Address of the member that points at the system's current component sequence,
        // or null for a system without components (see ComponentContainer).
        virtual void* GetContainer() { return nullptr; }
        virtual ~ISystem() = default;
    };
}
