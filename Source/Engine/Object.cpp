/*
 * Files components in a map under the hash they report as their type, and answers lookups from
 * that map.
 */
#include "Engine/Object.h"

#include "Platform/Assert.h"

namespace Engine
{
    D3DXMATRIX IdentityMatrix()
    {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        return m;
    }

    Object::Object(const std::string& name) : m_name(name), m_matrix(IdentityMatrix()) {}

    Object::~Object() = default;

    bool Object::AddComponent(IComponent* component)
    {
        const uint32_t family = component->GetType();
        if (m_components.count(family))
        {
            CF_ASSERT_AT(0 && "Component Already exists in object", "Object", 71);
            return false;
        }
        m_components[family] = component;
        // Told its family only once filed, so a refused component is left unchanged.
        component->SetFamily(family);
        return true;
    }

    void Object::Initialize()
    {
        for (auto& [family, component] : m_components)
            component->Initialize();
    }

    IComponent* Object::GetComponent(uint32_t family) const
    {
        // Uses find, not operator[], which would add a null entry for a missing family that
        // Initialize would then call through.
        auto found = m_components.find(family);
        return found == m_components.end() ? nullptr : found->second;
    }
}
