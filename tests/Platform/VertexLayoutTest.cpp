/*
 * Checks how Direct3D vertex descriptions become element lists and attribute locations. A layout
 * arrives either as an FVF code, which ElementsFromFVF expands into elements and a stride, or as a
 * declaration array, which ReadDeclaration copies up to its end marker. LocationForUsage then maps
 * an element's usage and index to a fixed attribute location, or to -1 if there is none. The tests
 * are independent and share no state.
 */
#include "Platform/VertexLayout.h"

#include <gtest/gtest.h>

namespace
{
    using namespace Platform;

    // The parts of a D3DVERTEXELEMENT9 that vary between the cases. The stream is left out because
    // FVF layouts use stream 0, which the loop checks directly.
    struct Expected
    {
        BYTE usage, index, type;
        WORD offset;
    };

    TEST(VertexLayout, FlexibleFormatsLayOutInDirect3DOrder)
    {
        struct Case
        {
            DWORD fvf;
            UINT stride;
            std::vector<Expected> elements;
        };
        // Offsets are the running sum of the sizes before them, and the stride is the total:
        // FLOAT2 takes 8 bytes, FLOAT3 12, FLOAT4 16 and D3DCOLOR 4. The last case adds up to 12 +
        // 12 + 4 + 4 + 8 + 8 = 48. Its flags are written out of order to show that the layout
        // doesn't follow the order in the source.
        const Case cases[] = {
            // The skybox and the ribbon trails: position and one texture coordinate pair.
            {D3DFVF_XYZ | D3DFVF_TEX1, 20,
             {{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3, 0}, {D3DDECLUSAGE_TEXCOORD, 0, D3DDECLTYPE_FLOAT2, 12}}},
            // The full-screen quad.
            {D3DFVF_XYZRHW | D3DFVF_TEX1, 24,
             {{D3DDECLUSAGE_POSITIONT, 0, D3DDECLTYPE_FLOAT4, 0}, {D3DDECLUSAGE_TEXCOORD, 0, D3DDECLTYPE_FLOAT2, 16}}},
            // Point and quad particles.
            {D3DFVF_XYZ | D3DFVF_DIFFUSE, 16,
             {{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3, 0}, {D3DDECLUSAGE_COLOR, 0, D3DDECLTYPE_D3DCOLOR, 12}}},
            // Normal before colours, specular after diffuse, two texture sets.
            {D3DFVF_XYZ | D3DFVF_SPECULAR | D3DFVF_DIFFUSE | D3DFVF_NORMAL | D3DFVF_TEX2, 48,
             {{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3, 0},
              {D3DDECLUSAGE_NORMAL, 0, D3DDECLTYPE_FLOAT3, 12},
              {D3DDECLUSAGE_COLOR, 0, D3DDECLTYPE_D3DCOLOR, 24},
              {D3DDECLUSAGE_COLOR, 1, D3DDECLTYPE_D3DCOLOR, 28},
              {D3DDECLUSAGE_TEXCOORD, 0, D3DDECLTYPE_FLOAT2, 32},
              {D3DDECLUSAGE_TEXCOORD, 1, D3DDECLTYPE_FLOAT2, 40}}},
        };
        for (const Case& c : cases)
        {
            std::vector<D3DVERTEXELEMENT9> elements;
            UINT stride = 0;
            ASSERT_TRUE(ElementsFromFVF(c.fvf, elements, stride)) << std::hex << c.fvf;
            EXPECT_EQ(stride, c.stride) << std::hex << c.fvf;
            // Must be fatal, because the loop below indexes both lists by the same i.
            ASSERT_EQ(elements.size(), c.elements.size()) << std::hex << c.fvf;
            for (std::size_t i = 0; i < elements.size(); ++i)
            {
                EXPECT_EQ(elements[i].Usage, c.elements[i].usage);
                EXPECT_EQ(elements[i].UsageIndex, c.elements[i].index);
                EXPECT_EQ(elements[i].Type, c.elements[i].type);
                EXPECT_EQ(elements[i].Offset, c.elements[i].offset);
                EXPECT_EQ(elements[i].Stream, 0);
            }
        }
        EXPECT_EQ(D3DFVF_XYZ | D3DFVF_TEX1, 0x102u); // the skybox's code as the game writes it
    }

    TEST(VertexLayout, CodesWithoutAPlainPositionAreRefused)
    {
        std::vector<D3DVERTEXELEMENT9> elements;
        UINT stride = 0;
        // A code of 0 has no position at all, and XYZB2 mixes blend weights into it. Both are
        // refused, and the element list stays empty.
        EXPECT_FALSE(ElementsFromFVF(0, elements, stride));
        EXPECT_FALSE(ElementsFromFVF(D3DFVF_XYZB2 | D3DFVF_NORMAL, elements, stride));
        EXPECT_TRUE(elements.empty());
    }

    TEST(VertexLayout, DeclarationsAreReadToTheirEndMarker)
    {
        // The skinned model layout: blend indices as four unsigned bytes.
        const D3DVERTEXELEMENT9 skinned[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
            {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            {0, 32, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
            {0, 48, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
            D3DDECL_END(),
        };
        std::vector<D3DVERTEXELEMENT9> elements;
        std::string error;
        ASSERT_TRUE(ReadDeclaration(skinned, elements, error));
        // The array has six entries, but the end marker only stops the reading and isn't returned.
        EXPECT_EQ(elements.size(), 5u);
        EXPECT_EQ(LocationForUsage(D3DDECLUSAGE_BLENDINDICES, 0), kAttribBlendIndices);
        EXPECT_STREQ(AttributeName(kAttribBlendIndices), "aBlendIndices");

        // 42 is not a declaration type. The error text must give the number, so that a bad
        // declaration can be found from the message.
        const D3DVERTEXELEMENT9 badType[] = {{0, 0, 42, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
        EXPECT_FALSE(ReadDeclaration(badType, elements, error));
        EXPECT_NE(error.find("type 42"), std::string::npos);
        // A null declaration is reported as a failure and not read.
        EXPECT_FALSE(ReadDeclaration(nullptr, elements, error));
    }

    TEST(VertexLayout, UsagesFeedFixedLocations)
    {
        EXPECT_EQ(LocationForUsage(D3DDECLUSAGE_POSITION, 0), kAttribPosition);
        // Transformed and untransformed positions share one location.
        EXPECT_EQ(LocationForUsage(D3DDECLUSAGE_POSITIONT, 0), kAttribPosition);
        EXPECT_EQ(LocationForUsage(D3DDECLUSAGE_COLOR, 1), kAttribColor1);
        // Texture coordinate sets take consecutive locations from kAttribTexCoord0. Only sets 0 to
        // 3 have one, so set 4 gives -1, as does a usage such as fog that has no attribute.
        EXPECT_EQ(LocationForUsage(D3DDECLUSAGE_TEXCOORD, 3), kAttribTexCoord0 + 3);
        EXPECT_EQ(LocationForUsage(D3DDECLUSAGE_TEXCOORD, 4), -1);
        EXPECT_EQ(LocationForUsage(D3DDECLUSAGE_FOG, 0), -1);
    }
}
