#pragma once
// A level object: the player, a car, a building, a collectible.
//
// It carries the transform that physics writes and graphics, logic and audio read (world units,
// axes as unit vectors, velocity in units per second), the per-frame force and spin handed to its
// body, and its components, at most one per family. The components are kept by the unsigned hash
// of their family name, so every walk over them (Initialize, registration, Reset, Shutdown) runs
// in that hash order: "Particle" (0x0921FD46) first ... "Physics::Body" (0xE0091329) last.
//
// Ownership: the factory creates objects, owns them and deletes them, and deletes their
// components before the object; the object only files them. Its id is the hash of its name.

#include "Engine/Component.h"
#include "Engine/HashString.h"

#include "Platform/Math.h"

#include <cstdint>
#include <map>
#include <string>

namespace Engine
{
    class Object
    {
    public:
        explicit Object(const std::string& name);
        virtual ~Object();
        Object(const Object&) = delete;
        Object& operator=(const Object&) = delete;

        // Files the component under its family. A second component of a family is refused
        // (assertion); the caller still owns a refused component. True when filed.
        virtual bool AddComponent(IComponent* component);
        // Initialize on every component, in family-hash order.
        virtual void Initialize();

        uint32_t GetId() const { return m_name.GetHash(); }

        IComponent* GetComponent(uint32_t family) const;
        // The component of that family as T, or null when it is missing or of another class.
        template <class T>
        T* GetComponentAs(uint32_t family) const { return dynamic_cast<T*>(GetComponent(family)); }
        template <class T>
        T* GetComponentAs(const HashString& family) const { return GetComponentAs<T>(family.GetHash()); }

        HashString m_name;
        D3DXVECTOR3 m_position;
        D3DXVECTOR3 m_right;
        D3DXVECTOR3 m_up;
        D3DXVECTOR3 m_velocity;
        D3DXMATRIX m_matrix;                        // identity at construction and after every reset
        std::map<uint32_t, IComponent*> m_components; // by family hash
        bool m_hasInput = false;                    // an input or player component was initialised
        bool m_inactive = true;                     // components not registered with their systems
        D3DXVECTOR3 m_scale;
        D3DXVECTOR3 m_force;                        // accumulated for the next physics step
        D3DXVECTOR3 m_spin;                         // angular velocity handed to the body
        bool m_airborne = false;
    };

    // The identity matrix, as an object's matrix stands after construction and every reset.
    D3DXMATRIX IdentityMatrix();
}
