#pragma once
// What game logic reads of and does to a level object's physics body, so that only this file
// reaches into the physics system's classes.
//
// The rail measures the player and itself by their first collision shapes, the falling platform
// scales its motion by its own, a car turns its body toward the next point of its road, and the
// player component reads its body's contact grace.

#include "Platform/Math.h"

namespace Engine
{
    class Object;
}

namespace Logic
{
    struct BodyFacts
    {
        bool present = false;    // the object has a physics body
        float mass = 0.0f;
        bool hasShape = false;   // the body has at least one collision shape
        D3DXVECTOR3 halfExtents; // of the first shape; zero without one
    };

    BodyFacts ReadBody(const Engine::Object& object);

    // The body's three axis-angle pairs := ((0, 1, 0), angle), ((0, 0, 0), 0), ((0, 0, 0), 0),
    // then its SetOrientation, which turns the body only (the object's axes stay). Nothing
    // without a body.
    void TurnBodyAboutVertical(Engine::Object& object, float angle);

    struct PlayerBodyState
    {
        bool present = false; // the object has a physics body
        bool grace = false;   // its player contact state's grace flag (false without one)
    };

    PlayerBodyState ReadPlayerBody(const Engine::Object& object);
}
