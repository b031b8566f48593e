#pragma once
// The rotation matrix of an object's physics body, or null when the object has no body.

#include "Platform/Math.h"

namespace Engine
{
    class Object;
}

const D3DXMATRIX* BodyRotation(const Engine::Object& object);
