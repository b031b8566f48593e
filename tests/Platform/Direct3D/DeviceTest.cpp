// The device's conventions, drawn and read back.

#include <cstring>

#include "Direct3DFixture.h"

namespace
{
    using namespace TestSupport;
    using DeviceTest = DeviceFixture;

    constexpr D3DCOLOR kRed = D3DCOLOR_XRGB(255, 0, 0);
    constexpr D3DCOLOR kGreen = D3DCOLOR_XRGB(0, 255, 0);
    constexpr D3DCOLOR kBlue = D3DCOLOR_XRGB(0, 0, 255);

    // Compares as whole bytes, so that the float channels read back need no tolerance. Alpha is
    // not compared.
    void ExpectColour(const Platform::Pixels& p, UINT x, UINT y, int r, int g, int b, const char* what)
    {
        const float* c = p.At(x, y);
        EXPECT_EQ(Byte(c[0]), r) << what << " at " << x << "," << y;
        EXPECT_EQ(Byte(c[1]), g) << what << " at " << x << "," << y;
        EXPECT_EQ(Byte(c[2]), b) << what << " at " << x << "," << y;
    }

    // Checks the vertical direction for both kinds of vertices, in clip space and already in
    // pixels. A flipped image would swap the red and the green rows.
    TEST_P(DeviceTest, TheTopOfClipSpaceIsRowZero)
    {
        Target t;
        MakeTarget(t, 8, 8);
        device->SetRenderTarget(0, t.surface);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        // Clip space is 2 high, so y from 1 to 0.5 is a quarter of it: 8 * 0.25 = 2 rows, which
        // must be rows 0 and 1.
        DrawClipRect(-1, 1, 1, 0.5f, 0.5f, kRed); // the top quarter, identity transforms

        // Pre-transformed pixels count rows from the top too: rows 6 and 7 in green.
        const struct
        {
            // Direct3D 9 puts pixel centres at whole coordinates, so row 6 covers 5.5 to 6.5. A
            // quad from 5.5 to 7.5 therefore fills rows 6 and 7, and one from -0.5 to 7.5 fills
            // all eight columns.
            float x, y, z, rhw;
            D3DCOLOR c;
        } screen[4] = {{-0.5f, 5.5f, 0, 1, kGreen}, {7.5f, 5.5f, 0, 1, kGreen}, {-0.5f, 7.5f, 0, 1, kGreen}, {7.5f, 7.5f, 0, 1, kGreen}};
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, screen, sizeof screen[0]);

        const Platform::Pixels p = Read(t.surface);
        ExpectColour(p, 3, 0, 255, 0, 0, "top row");
        ExpectColour(p, 3, 1, 255, 0, 0, "second row");
        ExpectColour(p, 3, 2, 0, 0, 0, "third row");
        ExpectColour(p, 3, 5, 0, 0, 0, "sixth row");
        ExpectColour(p, 3, 6, 0, 255, 0, "seventh row");
        ExpectColour(p, 3, 7, 0, 255, 0, "bottom row");
        // The fixture's back buffer is bound again before the local target goes out of scope.
        device->SetRenderTarget(0, backBuffer);
    }

    TEST_P(DeviceTest, AFullScreenQuadCopiesATextureTexelForTexel)
    {
        // An odd size, so that any half-pixel slip shows; linear filtering as the renderer sets it.
        const UINT w = 13, h = 7;
        Target source, copy;
        MakeTarget(source, w, h, D3DFMT_A8R8G8B8);
        MakeTarget(copy, w, h, D3DFMT_A8R8G8B8);

        device->SetRenderTarget(0, source.surface);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        for (UINT y = 0; y < h; ++y) // one pixel at a time: a pattern with no two neighbours alike
            for (UINT x = 0; x < w; ++x)
            {
                // Each channel uses other factors, so a shift along x or y, or swapped channels,
                // changes the result. Pixel (1, 0), for example, is red 37, green 7, blue 29.
                const D3DCOLOR c = D3DCOLOR_ARGB(255, (x * 37 + y * 11) & 255, (y * 53 + x * 7) & 255, ((x ^ y) * 29) & 255);
                // The quad for pixel x runs from x - 0.5 to x + 0.5 and so holds one pixel centre,
                // its own.
                const float fx = float(x) - 0.5f, fy = float(y) - 0.5f;
                const struct
                {
                    float x, y, z, rhw;
                    D3DCOLOR c;
                } v[4] = {{fx, fy, 0, 1, c}, {fx + 1, fy, 0, 1, c}, {fx, fy + 1, 0, 1, c}, {fx + 1, fy + 1, 0, 1, c}};
                device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
            }

        device->SetRenderTarget(0, copy.surface);
        device->SetTexture(0, source.texture);
        // Linear filtering returns a texel unchanged only when sampled at its centre. A slip of
        // half a texel would blend two neighbours, and with this pattern the mean differs from
        // both.
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        DrawFullScreenQuad(w, h);
        device->SetTexture(0, nullptr);

        const Platform::Pixels a = Read(source.surface), b = Read(copy.surface);
        ASSERT_EQ(a.rgba.size(), b.rgba.size());
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x)
            {
                // Holds the source to the formula as well, because two equally blank images would
                // pass the comparison below.
                EXPECT_EQ(Byte(a.At(x, y)[0]), int((x * 37 + y * 11) & 255)) << x << "," << y;
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(Byte(a.At(x, y)[c]), Byte(b.At(x, y)[c])) << "texel " << x << "," << y << " channel " << c;
            }
        device->SetRenderTarget(0, backBuffer);
    }

    // Clear has to write colour and depth even while the masks forbid it for draws. Each is first
    // filled with a value that would give a wrong result if it survived.
    TEST_P(DeviceTest, ClearIgnoresTheWriteMasks)
    {
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // With the default less-or-equal test, the quad drawn later at 0.5 is rejected against a
        // depth of 0.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 0.0f, 0); // depth 0: nothing passes
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        EXPECT_EQ(Byte(Read(backBuffer).At(5, 5)[2]), 0) << "the colour was cleared with writes masked";

        // Only the colour mask is lifted, so that the draw shows. Depth writes stay off, and the
        // last check reads that state back to see that Clear did not change it.
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        // If the depth had stayed 0, the quad would be rejected and the pixel would be black.
        DrawClipRect(-1, 1, 1, -1, 0.5f, kRed); // passes only if the depth was cleared to 1
        ExpectColour(Read(backBuffer), 5, 5, 255, 0, 0, "drawn over the cleared depth");
        DWORD value = 1;
        device->GetRenderState(D3DRS_ZWRITEENABLE, &value);
        EXPECT_EQ(value, DWORD(FALSE)) << "Clear leaves the states as they were";
    }

    // A triangle is dropped when its winding on screen is the one the cull mode names. The rule is
    // the same for pre-transformed vertices, whose y already points down, so a flip applied to
    // just one of the two paths fails here.
    TEST_P(DeviceTest, CullModesFollowTheWindingOnScreen)
    {
        // Clockwise on screen (y down): top-left, top-right, bottom-left.
        const float cw[3][2] = {{-1, 1}, {1, 1}, {-1, -1}};
        struct Case
        {
            DWORD cull;
            bool clockwise;
            bool pretransformed;
            bool drawn;
        };
        const Case cases[] = {
            {D3DCULL_CW, true, false, false}, {D3DCULL_CW, false, false, true},
            {D3DCULL_CCW, true, false, true}, {D3DCULL_CCW, false, false, false},
            {D3DCULL_NONE, true, false, true}, {D3DCULL_NONE, false, false, true},
            {D3DCULL_CW, true, true, false}, {D3DCULL_CCW, true, true, true},
            {D3DCULL_CW, false, true, true}, {D3DCULL_CCW, false, true, false},
        };
        for (const Case& c : cases)
        {
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            device->SetRenderState(D3DRS_CULLMODE, c.cull);
            // Swapping the last two corners reverses the winding but covers the same area, so one
            // sample point serves every case.
            const int order[3] = {0, c.clockwise ? 1 : 2, c.clockwise ? 2 : 1};
            if (c.pretransformed)
            {
                struct
                {
                    float x, y, z, rhw;
                    D3DCOLOR c;
                } v[3];
                // Maps clip space to pixels with y turned over: x = -1 becomes -0.5, x = 1 becomes
                // kWidth - 0.5, and y = 1 becomes -0.5, the upper edge of row 0.
                for (int i = 0; i < 3; ++i)
                    v[i] = {(cw[order[i]][0] + 1) * 0.5f * kWidth - 0.5f, (1 - cw[order[i]][1]) * 0.5f * kHeight - 0.5f, 0.5f, 1, kGreen};
                device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
                device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]);
            }
            else
            {
                ColourVertex v[3];
                for (int i = 0; i < 3; ++i)
                    v[i] = {cw[order[i]][0], cw[order[i]][1], 0.5f, kGreen};
                device->SetFVF(kColourFvf);
                device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]);
            }
            // The triangle covers the top-left half of the screen. The point lies well inside it,
            // away from the diagonal.
            const int green = Byte(Read(backBuffer).At(4, 4)[1]); // near the top-left corner
            EXPECT_EQ(green, c.drawn ? 255 : 0) << "cull " << c.cull << (c.clockwise ? " clockwise" : " counter-clockwise")
                                                << (c.pretransformed ? " pre-transformed" : "");
        }
    }

    TEST_P(DeviceTest, TheViewportFollowsRenderTargetZero)
    {
        Target small;
        MakeTarget(small, 16, 4);
        D3DVIEWPORT9 custom{2, 1, 5, 2, 0.0f, 1.0f};
        // A viewport set by hand must not outlive the change of target. Had it stayed, only x 2 to
        // 6 and y 1 to 2 would be drawn, and both corners checked below would be black.
        device->SetViewport(&custom);
        device->SetRenderTarget(0, small.surface);
        D3DVIEWPORT9 v;
        device->GetViewport(&v);
        EXPECT_EQ(v.X, 0u);
        EXPECT_EQ(v.Y, 0u);
        EXPECT_EQ(v.Width, 16u);
        EXPECT_EQ(v.Height, 4u);

        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        DrawClipRect(-1, 1, 1, -1, 0.5f, kRed);
        const Platform::Pixels p = Read(small.surface);
        ExpectColour(p, 0, 0, 255, 0, 0, "corner");
        ExpectColour(p, 15, 3, 255, 0, 0, "far corner");

        // Going back to the back buffer sets the viewport again, now to the full size of that
        // surface.
        device->SetRenderTarget(0, backBuffer);
        device->GetViewport(&v);
        EXPECT_EQ(v.Width, kWidth);
        EXPECT_EQ(v.Height, kHeight);

        // A viewport of its own clears and draws only inside it.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        // The viewport covers pixels 0 to 7 each way, so (7, 7) is the last one inside and (8, 8)
        // the first one outside on the diagonal. Black there shows that the blue clear was
        // clipped.
        D3DVIEWPORT9 corner{0, 0, 8, 8, 0.0f, 1.0f};
        device->SetViewport(&corner);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
        const Platform::Pixels q = Read(backBuffer);
        ExpectColour(q, 7, 7, 0, 0, 255, "inside the viewport");
        ExpectColour(q, 8, 8, 0, 0, 0, "outside the viewport");
    }

    TEST_P(DeviceTest, ColourElementsAreReadAsBgraBytes)
    {
        // Through a declaration as the models and particles make them, and through an FVF code.
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
            D3DDECL_END(),
        };
        // The position takes three floats, 12 bytes, which is why the colour element starts at
        // offset 12. This is the layout of ColourVertex, so both passes can draw the same array.
        IDirect3DVertexDeclaration9* decl = nullptr;
        ASSERT_EQ(device->CreateVertexDeclaration(elements, &decl), D3D_OK);
        // Red, green and blue differ, so swapping red and blue is noticed. The value is
        // 0xFF112233, and its lowest byte, 0x33, comes first in memory.
        const D3DCOLOR colour = D3DCOLOR_ARGB(255, 0x11, 0x22, 0x33);
        const ColourVertex v[4] = {{-1, 1, 0.5f, colour}, {1, 1, 0.5f, colour}, {-1, -1, 0.5f, colour}, {1, -1, 0.5f, colour}};
        std::uint8_t bytes[4];
        std::memcpy(bytes, &colour, 4);
        EXPECT_EQ(bytes[0], 0x33) << "a D3DCOLOR is stored blue first";

        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Setting a declaration replaces the FVF code and the other way round, so each pass draws
        // with its own description of the vertices.
        for (int pass = 0; pass < 2; ++pass)
        {
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            if (pass == 0)
                device->SetVertexDeclaration(decl);
            else
                device->SetFVF(kColourFvf);
            EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]), D3D_OK);
            ExpectColour(Read(backBuffer), 10, 10, 0x11, 0x22, 0x33, pass == 0 ? "declaration" : "FVF");
        }
        // The device lets go of the declaration before the test releases its own reference.
        device->SetVertexDeclaration(nullptr);
        decl->Release();
    }

    // Depth written while drawing to the off-screen targets must still be there when the back
    // buffer is bound again. Later passes can then be hidden by the geometry without drawing it a
    // second time.
    TEST_P(DeviceTest, TheBackBufferSharesDepthWithTheGeometryTargets)
    {
        Target colour, normal;
        MakeTarget(colour, kWidth, kHeight, D3DFMT_A16B16G16R16F);
        MakeTarget(normal, kWidth, kHeight);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);

        device->SetRenderTarget(0, colour.surface);
        device->SetRenderTarget(1, normal.surface);
        // Clears colour only. The depth was set to 1 just before, while the back buffer was bound,
        // and must hold for these targets too.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        DrawClipRect(-1, 1, 0, -1, 0.25f, kGreen); // the left half, near

        // The second target is taken off before the back buffer returns, so that the red draw goes
        // to the back buffer alone.
        device->SetRenderTarget(1, nullptr);
        device->SetRenderTarget(0, backBuffer);
        // On the left 0.5 is behind the stored 0.25 and fails, so the black of the first clear
        // remains. On the right the depth is still 1 and the quad passes.
        DrawClipRect(-1, 1, 1, -1, 0.5f, kRed); // everywhere, farther
        const Platform::Pixels p = Read(backBuffer);
        ExpectColour(p, 5, 5, 0, 0, 0, "hidden behind the geometry pass");
        ExpectColour(p, kWidth - 5, 5, 255, 0, 0, "where the geometry pass drew nothing");
    }

    TEST_P(DeviceTest, TheAlphaTestDiscards)
    {
        // A texture whose left half is transparent.
        Target tex;
        MakeTarget(tex, 2, 1, D3DFMT_A8R8G8B8);
        device->SetRenderTarget(0, tex.surface);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 200, 100, 50), 1.0f, 0);
        // The rectangle covers texel 0 only. Its colour is the same as that of texel 1, so alpha
        // is the one thing that can tell the halves apart.
        D3DRECT left{0, 0, 1, 1};
        device->Clear(1, &left, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 200, 100, 50), 1.0f, 0);
        device->SetRenderTarget(0, backBuffer);

        device->SetTexture(0, tex.texture);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        // With greater-or-equal against 1, alpha 0 is discarded and every other value, here 255,
        // passes.
        device->SetRenderState(D3DRS_ALPHAREF, 1);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 1.0f, 0);
        DrawFullScreenQuad(kWidth, kHeight);
        Platform::Pixels p = Read(backBuffer);
        ExpectColour(p, 5, 20, 0, 0, 255, "transparent half discarded");
        ExpectColour(p, kWidth - 5, 20, 200, 100, 50, "opaque half drawn");

        // Blending is off, so once the test is off too the transparent texel is written with its
        // full colour. This shows that the test alone kept the left half blue before.
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        DrawFullScreenQuad(kWidth, kHeight);
        ExpectColour(Read(backBuffer), 5, 20, 200, 100, 50, "drawn without the test");
        device->SetTexture(0, nullptr);
    }

    TEST_P(DeviceTest, StatesReadBackAsSetAndStartAsDirect3DDefaults)
    {
        struct Case
        {
            D3DRENDERSTATETYPE state;
            DWORD value;
        };
        const Case defaults[] = {
            {D3DRS_ZENABLE, D3DZB_TRUE}, {D3DRS_ZWRITEENABLE, TRUE}, {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
            {D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_SRCBLEND, D3DBLEND_ONE},
            {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_FILLMODE, D3DFILL_SOLID}, {D3DRS_LIGHTING, TRUE},
            {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_BLENDOP, D3DBLENDOP_ADD}, {D3DRS_COLORWRITEENABLE, 0xF},
        };
        for (const Case& c : defaults)
        {
            // None of the expected defaults is 12345, so a call that reports success without
            // filling in the value fails.
            DWORD value = 12345;
            EXPECT_EQ(device->GetRenderState(c.state, &value), D3D_OK);
            EXPECT_EQ(value, c.value) << "render state " << c.state;
        }
        // A state must be readable after it is set, whatever the device makes of it when drawing.
        device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
        DWORD value = 0;
        device->GetRenderState(D3DRS_NORMALIZENORMALS, &value);
        EXPECT_EQ(value, DWORD(TRUE));

        device->GetSamplerState(3, D3DSAMP_MINFILTER, &value);
        EXPECT_EQ(value, DWORD(D3DTEXF_POINT));
        device->GetSamplerState(3, D3DSAMP_ADDRESSV, &value);
        EXPECT_EQ(value, DWORD(D3DTADDRESS_WRAP));
        device->GetSamplerState(3, D3DSAMP_MIPFILTER, &value);
        EXPECT_EQ(value, DWORD(D3DTEXF_NONE));
        // By default stage 0 modulates and the stages after it are off, so the two stages need
        // different starting values.
        device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
        EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
        device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
        EXPECT_EQ(value, DWORD(D3DTOP_DISABLE));
        // Direct3D reports failure with negative results. An unknown state, and a stage one past
        // the last, have to be refused and not written outside the device's tables.
        EXPECT_LT(device->SetRenderState(D3DRENDERSTATETYPE(999), 1), 0);
        EXPECT_LT(device->SetSamplerState(D3DSTAGE_COUNT, D3DSAMP_MINFILTER, 1), 0);
    }

    // Covers the base vertex with both index sizes, and checks that draws reaching past the end of
    // a buffer fail and leave the picture alone.
    TEST_P(DeviceTest, IndexedDrawsReadOnlyTheVerticesTheyMay)
    {
        // A quad from four vertices after two unused ones, drawn with a base vertex of 2.
        IDirect3DVertexBuffer9* vb = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(6 * sizeof(ColourVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
        ColourVertex* v = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&v), 0), D3D_OK);
        // The two unused vertices are red and share one point, so a draw that ignored the base
        // vertex would not give the plain green quad.
        v[0] = v[1] = {0, 0, 0, kRed};
        v[2] = {-1, 1, 0.5f, kGreen};
        v[3] = {1, 1, 0.5f, kGreen};
        v[4] = {-1, -1, 0.5f, kGreen};
        v[5] = {1, -1, 0.5f, kGreen};
        vb->Unlock();
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetFVF(kColourFvf);
        device->SetStreamSource(0, vb, 0, sizeof(ColourVertex));

        for (D3DFORMAT format : {D3DFMT_INDEX16, D3DFMT_INDEX32})
        {
            const bool wide = format == D3DFMT_INDEX32;
            IDirect3DIndexBuffer9* ib = nullptr;
            // Six indices take 12 bytes at 16 bits and 24 at 32 bits. The loop below has to write
            // them at the matching width.
            ASSERT_EQ(device->CreateIndexBuffer(6 * (wide ? 4 : 2), 0, format, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
            // Two triangles that share the edge from top right to bottom left. The indices count
            // from the base vertex, so 0 to 3 mean vertices 2 to 5 of the buffer.
            const std::uint32_t quad[6] = {0, 1, 2, 1, 3, 2};
            void* data = nullptr;
            ib->Lock(0, 0, &data, 0);
            for (int i = 0; i < 6; ++i)
            {
                if (wide)
                    static_cast<std::uint32_t*>(data)[i] = quad[i];
                else
                    static_cast<std::uint16_t*>(data)[i] = std::uint16_t(quad[i]);
            }
            ib->Unlock();
            device->SetIndices(ib);
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            // The highest index, 3, plus the base of 2 gives vertex 5, the last of the six, so
            // this draw just fits.
            EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 0, 2), D3D_OK);
            ExpectColour(Read(backBuffer), 32, 24, 0, 255, 0, wide ? "32-bit indices" : "16-bit indices");

            // A base vertex that would read past the buffer's end is refused, nothing drawn.
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            // With a base of 3 the highest index reaches vertex 6, one past the end.
            EXPECT_LT(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 3, 0, 4, 0, 2), 0);
            // Two triangles need six indices. Starting at 4 they would run up to index 9, but the
            // buffer holds only 0 to 5.
            EXPECT_LT(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 4, 2), 0) << "indices past the end";
            ExpectColour(Read(backBuffer), 32, 24, 0, 0, 0, "refused draw");
            // The index buffer is unbound before it is released, since the next round makes a new
            // one.
            device->SetIndices(nullptr);
            ib->Release();
        }
        // A strip of two triangles takes four vertices. From vertex 4 these would be 4 to 7, and
        // the buffer ends at 5.
        EXPECT_LT(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), 0) << "vertices past the end";
        vb->Release();
    }

    TEST_P(DeviceTest, ResetResizesTheBackBufferAndRestoresDefaults)
    {
        // Differs from the default, so the check after Reset can tell a restored state from one
        // that was left alone.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = 40;
        pp.BackBufferHeight = 30;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
        ASSERT_EQ(device->Reset(&pp), D3D_OK);

        D3DSURFACE_DESC desc;
        // The test goes on using the same backBuffer pointer, so Reset must keep it valid and make
        // it describe the surface of the new size.
        backBuffer->GetDesc(&desc);
        EXPECT_EQ(desc.Width, 40u);
        EXPECT_EQ(desc.Height, 30u);
        DWORD cull = 0;
        device->GetRenderState(D3DRS_CULLMODE, &cull);
        EXPECT_EQ(cull, DWORD(D3DCULL_CCW));
        D3DVIEWPORT9 v;
        device->GetViewport(&v);
        // The viewport has to follow the new size as well. With the old one, the draw below would
        // not match the 40 by 30 surface.
        EXPECT_EQ(v.Width, 40u);

        // Reset brought back the default culling, so it is switched off again before drawing.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        DrawClipRect(-1, 1, 1, -1, 0.5f, kRed);
        const Platform::Pixels p = Read(backBuffer);
        ASSERT_EQ(p.width, 40u);
        // Pixel (39, 29) is the last one of the new surface. The depth test is on again by
        // default, so the quad gets there only if the depth buffer was resized and cleared too.
        ExpectColour(p, 39, 29, 255, 0, 0, "the new depth buffer covers the new size");
    }

    // Runs every test above twice, once for each value of the fixture's clip mode flag, so the
    // conventions must hold in both modes.
    INSTANTIATE_TEST_SUITE_P(ClipModes, DeviceTest, ::testing::Values(false, true), ClipModeName);
}
