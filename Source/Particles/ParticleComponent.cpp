/*
 * Reads a component's record from the level data into m_offset and m_children and builds no
 * particle system; the manager spawns those later from the fields filled here.
 */
#include "Particles/ParticleComponent.h"

#include "Engine/FileRW.h"

namespace Particles
{
    void IParticleComponent::Deserialize(ZReader& reader)
    {
        reader.Read(m_offset);
        int32_t count = 0;
        reader.Read(count);
        // Each child takes at least its fixed fields; a count beyond the data runs into the
        // reader's bounds check, which throws like any short record.
        for (int32_t i = 0; i < count; ++i)
        {
            EmitterChild child;
            std::string typeName;
            reader.ReadString(typeName);
            reader.Read(child.offset);
            reader.Read(child.direction);
            int32_t inherit = 0;
            reader.Read(inherit);
            child.flags = inherit != 0 ? InheritMotion : 0u;
            std::string presetFile;
            reader.ReadString(presetFile);
            // A name without a full stop is kept whole, since find then gives npos: "dust" stays
            // "dust", and "dust.a.txt" is cut to "dust" too.
            child.presetName = presetFile.substr(0, presetFile.find('.'));
            if (typeName == "QuadParticles")
                child.type = QuadType;
            else if (typeName == "SpriteParticles")
            {
                child.type = SpriteType;
                // Sprite records alone carry this extra string; left unread, it would be taken for
                // the next child's type name.
                reader.ReadString(child.textureName);
            }
            else if (typeName == "PointParticles")
                child.type = PointType;
            else
                throw Engine::Exception("Not a valid particle system", "IParticleComponent", 88);
            m_children.push_back(std::move(child));
        }
    }
}
