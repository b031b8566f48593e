#pragma once
// The particle component: particle systems attached to a level object.
//
// Its record (creator "BasicParticleEmitter") lists children, each a system type, an offset
// from the object, an optional direction, an inherit-motion switch and a preset name. When the
// object is registered the particle manager adds the component offset into every child's offset
// and spawns one system per child; each update it moves the looping children (and the timed ones,
// for as many updates as their system's duration at spawn) to the object's position plus their
// offset. Reset (level restart, player respawn) asks the manager to spawn every child afresh.
//
// Ownership: the component owns its children; the manager owns the systems (pSystem is only a
// handle, cleared whenever the manager deletes the system or the component leaves it).

#include "Particles/ParticleSystem.h"

#include "Engine/Component.h"
#include "Engine/HashString.h"

#include "Platform/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Particles
{
    struct EmitterChild
    {
        std::string presetName;    // the data's preset file name cut at its first full stop
        D3DXVECTOR3 offset;        // from the owner (the component offset added once registered)
        D3DXVECTOR3 direction;     // (0, 0, 0) for none; normalised in place when the system is built
        std::string textureName;   // sprite children only; no system uses it
        int type = PointType;
        uint32_t modeBits = 0;     // the spawned system's Timed and Looping flags
        uint32_t flags = 0;        // InheritMotion or 0, from the data
        uint32_t followCount = 0;  // updates a non-looping child still follows its owner
        ParticleSystem* pSystem = nullptr;
    };

    class IParticleComponent : public Engine::IComponent
    {
    public:
        static inline const Engine::HashString Family{"Particle"};

        explicit IParticleComponent(Engine::Object* owner) : Engine::IComponent(owner) {}
        ~IParticleComponent() override = default;

        void Reset() override { m_respawn = true; }
        // Throws Engine::Exception on a record that does not read.
        void Deserialize(ZReader& reader) override;
        uint32_t GetType() const override { return Family.GetHash(); }

        D3DXVECTOR3 m_offset;
        bool m_respawn = false;
        std::vector<EmitterChild> m_children;
        // The component offset is folded into the children's offsets once, however often the
        // object is registered again (a removed object comes back on a level restart).
        bool m_offsetApplied = false;
    };
}
