#pragma once
// Vertex layouts of the Direct3D stand-in, without GL: flexible vertex format codes turned into
// declaration elements, element sizes, and the fixed attribute location of each usage.
//
// Every program (the fixed-function one, the pre-transformed one and every effect program) reads
// its vertex inputs by these names at these locations, so any declaration feeds any program.
// An input that a draw does not supply reads (0, 0, 0, 1).

#include <string>
#include <vector>

#include "Platform/Direct3DTypes.h"

namespace Platform
{
    enum AttributeLocation : int
    {
        kAttribPosition = 0,  // "aPosition": POSITION 0, or POSITIONT 0 (pre-transformed x, y, z, rhw)
        kAttribNormal = 1,    // "aNormal"
        kAttribColor0 = 2,    // "aColor": COLOR 0, D3DCOLOR read as normalised (r, g, b, a)
        kAttribColor1 = 3,    // "aColor1": COLOR 1
        kAttribTexCoord0 = 4, // "aTexCoord0" to "aTexCoord3": TEXCOORD 0 to 3
        kAttribBlendWeight = 8,  // "aBlendWeight"
        kAttribBlendIndices = 9, // "aBlendIndices": UBYTE4 read unnormalised, 0 to 255
        kAttribTangent = 10,     // "aTangent"
        kAttribBinormal = 11,    // "aBinormal"
        kAttribPointSize = 12,   // "aPointSize"
        kAttribCount = 13,
    };

    // The GLSL name bound to a location.
    const char* AttributeName(int location);

    // The location that an element of this usage feeds; -1 when it feeds none.
    int LocationForUsage(BYTE usage, BYTE usageIndex);

    // Bytes taken by one element of a D3DDECLTYPE; 0 for types the stand-in does not read.
    UINT ElementSize(BYTE type);

    // The elements (end marker not included) and stride of a flexible vertex format code, in
    // Direct3D's order: position, normal, point size, diffuse, specular, texture coordinates.
    // False for codes that cannot be laid out (blend-weight positions, no position at all).
    bool ElementsFromFVF(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& elements, UINT& stride);

    // Checks a declaration array up to its end marker; false (and a message) for an element of an
    // unknown type, a stream other than 0 to 3, or more than MAXD3DDECLLENGTH elements.
    bool ReadDeclaration(const D3DVERTEXELEMENT9* array, std::vector<D3DVERTEXELEMENT9>& elements, std::string& error);
}
