/*
 * Fetches the physics body through the object's component list and returns a pointer into it.
 */
#include "Graphics/BodyRotation.h"

#include "Engine/Object.h"

#include "Physics/Body.h"

const D3DXMATRIX* BodyRotation(const Engine::Object& object)
{
    const Physics::Body* body = object.GetComponentAs<Physics::Body>(Physics::BodyFamily());
    return body ? &body->m_rotation : nullptr;
}
