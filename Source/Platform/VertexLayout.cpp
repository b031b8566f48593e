/*
 * Translates Direct3D vertex descriptions into element lists, byte sizes and shader attribute
 * locations. A layout comes either from a packed format code through ElementsFromFVF or from a
 * caller's array through ReadDeclaration; both fill the same kind of list and take sizes from
 * ElementSize. LocationForUsage then ties an element's usage to the location whose shader name
 * AttributeName returns. The functions share no changing state and can be called in any order.
 */
#include "Platform/VertexLayout.h"

namespace Platform
{
    const char* AttributeName(int location)
    {
        // Indexed by location, so the order must follow AttributeLocation exactly.
        static const char* const names[kAttribCount] = {
            "aPosition", "aNormal", "aColor", "aColor1", "aTexCoord0", "aTexCoord1", "aTexCoord2",
            "aTexCoord3", "aBlendWeight", "aBlendIndices", "aTangent", "aBinormal", "aPointSize"};
        return (location >= 0 && location < kAttribCount) ? names[location] : "";
    }

    int LocationForUsage(BYTE usage, BYTE usageIndex)
    {
        switch (usage)
        {
        case D3DDECLUSAGE_POSITION:
        case D3DDECLUSAGE_POSITIONT: return usageIndex == 0 ? kAttribPosition : -1;
        case D3DDECLUSAGE_NORMAL: return usageIndex == 0 ? kAttribNormal : -1;
        case D3DDECLUSAGE_COLOR: return usageIndex == 0 ? kAttribColor0 : usageIndex == 1 ? kAttribColor1 : -1;
        // TEXCOORD 2 gives location 4 + 2 = 6; index 4 and above would run into the blend
        // locations, so they feed none.
        case D3DDECLUSAGE_TEXCOORD: return usageIndex < 4 ? kAttribTexCoord0 + usageIndex : -1;
        case D3DDECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? kAttribBlendWeight : -1;
        case D3DDECLUSAGE_BLENDINDICES: return usageIndex == 0 ? kAttribBlendIndices : -1;
        case D3DDECLUSAGE_TANGENT: return usageIndex == 0 ? kAttribTangent : -1;
        case D3DDECLUSAGE_BINORMAL: return usageIndex == 0 ? kAttribBinormal : -1;
        case D3DDECLUSAGE_PSIZE: return usageIndex == 0 ? kAttribPointSize : -1;
        default: return -1;
        }
    }

    UINT ElementSize(BYTE type)
    {
        switch (type)
        {
        case D3DDECLTYPE_FLOAT1: return 4;
        case D3DDECLTYPE_FLOAT2: return 8;
        case D3DDECLTYPE_FLOAT3: return 12;
        case D3DDECLTYPE_FLOAT4: return 16;
        case D3DDECLTYPE_D3DCOLOR:
        case D3DDECLTYPE_UBYTE4:
        case D3DDECLTYPE_UBYTE4N:
        case D3DDECLTYPE_SHORT2: return 4;
        case D3DDECLTYPE_SHORT4: return 8;
        // Zero doubles as the mark of an unsupported type, which ReadDeclaration tests for.
        default: return 0;
        }
    }

    bool ElementsFromFVF(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& elements, UINT& stride)
    {
        elements.clear();
        stride = 0;
        // The stride so far is the offset of the next element, so the order of the calls fixes the
        // layout. Position, normal and one two-float texture set land at offsets 0, 12 and 24, and
        // the stride ends at 32.
        auto add = [&](BYTE type, BYTE usage, BYTE index) {
            elements.push_back(D3DVERTEXELEMENT9{0, static_cast<WORD>(stride), type, D3DDECLMETHOD_DEFAULT, usage, index});
            stride += ElementSize(type);
        };

        // The position kinds are values of a masked field, not separate flags, so they are
        // compared whole.
        switch (fvf & D3DFVF_POSITION_MASK)
        {
        case D3DFVF_XYZ: add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0); break;
        case D3DFVF_XYZRHW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0); break;
        default: elements.clear(); return false;
        }
        if (fvf & D3DFVF_NORMAL)
            add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
        if (fvf & D3DFVF_PSIZE)
            add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
        if (fvf & D3DFVF_DIFFUSE)
            add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
        if (fvf & D3DFVF_SPECULAR)
            add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);

        // Each set's size sits in two bits from bit 16: 0 two floats, 1 three, 2 four, 3 one.
        const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
        static const BYTE sizeTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};
        // The stop at 8 sets keeps the shift within the 32-bit code: set 7 reads bits 30 and 31.
        for (DWORD i = 0; i < sets && i < 8; ++i)
            add(sizeTypes[(fvf >> (16 + 2 * i)) & 3], D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
        return true;
    }

    bool ReadDeclaration(const D3DVERTEXELEMENT9* array, std::vector<D3DVERTEXELEMENT9>& elements, std::string& error)
    {
        elements.clear();
        if (!array)
        {
            error = "no declaration";
            return false;
        }
        for (UINT i = 0; array[i].Stream != 0xFF; ++i)
        {
            // Tested after the end marker, so a list of exactly MAXD3DDECLLENGTH elements followed
            // by its marker still passes.
            if (i >= MAXD3DDECLLENGTH)
            {
                error = "declaration has no end marker within " + std::to_string(MAXD3DDECLLENGTH) + " elements";
                return false;
            }
            const D3DVERTEXELEMENT9& e = array[i];
            if (ElementSize(e.Type) == 0)
            {
                error = "element " + std::to_string(i) + " has unsupported type " + std::to_string(e.Type);
                return false;
            }
            if (e.Stream > 3)
            {
                error = "element " + std::to_string(i) + " reads stream " + std::to_string(e.Stream);
                return false;
            }
            // Added only once checked; after a failure the list holds the elements that came
            // before the bad one.
            elements.push_back(e);
        }
        return true;
    }
}
