/*
 * Keeps one table row per vertex format: its stride, its element list and a slot for a declaration
 * that several users can share. The lookups index the table only after checking the number against
 * VertexFormatCount, so a bad number gives 0, null or a spare slot and never reads past the end.
 * The table is not const because callers fill the slots through the reference they get.
 */
#include "Graphics/Vertex.h"

#include "Platform/Direct3D.h"

namespace
{
    constexpr D3DVERTEXELEMENT9 Element(WORD offset, D3DDECLTYPE type, D3DDECLUSAGE usage)
    {
        return D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, 0};
    }

    const D3DVERTEXELEMENT9 StaticElements[] = {
        Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
        Element(12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
        Element(24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
        D3DDECL_END(),
    };
    const D3DVERTEXELEMENT9 SkinnedElements[] = {
        Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
        Element(12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
        Element(24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
        Element(32, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BLENDWEIGHT),
        Element(48, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES),
        D3DDECL_END(),
    };
    const D3DVERTEXELEMENT9 ColouredElements[] = {
        Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
        Element(12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
        D3DDECL_END(),
    };
    const D3DVERTEXELEMENT9 ParticleElements[] = {
        Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
        Element(12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
        Element(16, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
        Element(28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
        D3DDECL_END(),
    };

    struct FormatRow
    {
        uint32_t stride;
        const D3DVERTEXELEMENT9* elements;
        IDirect3DVertexDeclaration9* shared;
    };
    // A row's position is its format number. Each stride must equal the end of the last element in
    // its list: format 1 ends with 4 bytes at offset 48, so 52, and format 3 with two floats at
    // 28, so 36.
    FormatRow g_formats[VertexFormatCount] = {
        {32, StaticElements, nullptr},
        {52, SkinnedElements, nullptr},
        {16, ColouredElements, nullptr},
        {36, ParticleElements, nullptr},
    };
}

uint32_t VertexStride(uint32_t format) { return format < VertexFormatCount ? g_formats[format].stride : 0; }

const D3DVERTEXELEMENT9* VertexElements(uint32_t format)
{
    return format < VertexFormatCount ? g_formats[format].elements : nullptr;
}

IDirect3DVertexDeclaration9*& SharedVertexDeclaration(uint32_t format)
{
    // All numbers outside the table share this one slot, which gives the returned reference
    // something to bind to.
    static IDirect3DVertexDeclaration9* none = nullptr;
    return format < VertexFormatCount ? g_formats[format].shared : none;
}
