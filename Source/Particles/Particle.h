#pragma once
// One particle of a system's fixed array. Lives count updates; velocity is in units per second;
// colours are alpha, red, green, blue on the scale 0 to 255.

#include "Platform/Math.h"

namespace Particles
{
    struct Colour
    {
        float a = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;

        Colour operator+(const Colour& o) const { return {a + o.a, r + o.r, g + o.g, b + o.b}; }
        Colour operator-(const Colour& o) const { return {a - o.a, r - o.r, g - o.g, b - o.b}; }
        Colour operator*(float f) const { return {a * f, r * f, g * f, b * f}; }
        bool operator==(const Colour&) const = default;
    };

    struct Particle
    {
        int life = 0;            // updates left
        bool free = true;        // the slot holds no live particle
        float size = 0.0f;       // half-extent of a quad (quad and sprite kinds)
        float sizeDelta = 0.0f;  // added to size each update
        D3DXVECTOR3 position;
        D3DXVECTOR3 previousPosition; // before the last step; the point kind draws its line from it
        Colour colour;
        Colour previousColour;
        Colour colourDelta;      // added to colour each update
        D3DXVECTOR3 velocity;
        float drag = 0.0f;       // velocity factor per update
    };
}
