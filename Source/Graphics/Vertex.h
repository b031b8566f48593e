#pragma once
// The vertex formats of model files, by format number: stride in bytes and element layout.
//
//   0  32 bytes  position float3 @0, normal float3 @12, texcoord float2 @24          static models
//   1  52 bytes  format 0 + blend weights float4 @32, blend indices 4 x u8 @48         skinned models
//   2  16 bytes  position float3 @0, colour D3DCOLOR @12
//   3  36 bytes  position float3 @0, colour @12, normal float3 @16, texcoord float2 @28 particles
//
// Every element is in stream 0 with usage index 0. Meshes make their own declaration from the
// element list; the particle draw buffer keeps the shared one of format 3 in its slot.

#include <cstdint>

struct D3DVERTEXELEMENT9;
class IDirect3DVertexDeclaration9;

inline constexpr uint32_t VertexFormatCount = 4;

// Bytes per vertex of a format; 0 for a number outside the table.
uint32_t VertexStride(uint32_t format);

// The format's elements, ended by the end marker; null for a number outside the table.
const D3DVERTEXELEMENT9* VertexElements(uint32_t format);

// The format's shared declaration slot (the particle draw buffer fills and keeps format 3's).
IDirect3DVertexDeclaration9*& SharedVertexDeclaration(uint32_t format);

// Byte offset of the four blend indices in a skinned (format 1) vertex.
inline constexpr uint32_t SkinnedBlendIndicesOffset = 48;
