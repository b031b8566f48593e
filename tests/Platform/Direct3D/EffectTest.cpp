// The effect runtime with content/Shaders/test.fx, drawn and read back.

#include <cstring>
#include <functional>

#include "Direct3DFixture.h"
#include "support/RecordingAsserts.h"

namespace
{
    using namespace TestSupport;

    // Draws small pictures through the techniques of test.fx on a real device, reads the pixels
    // back and compares them with values worked out by hand. The fixture creates the effect after
    // the base class has made the device, and hands both to the tests. Parameters are set on the
    // effect by name, a technique and a pass put them to work, and Read returns the target as
    // floats in red, green, blue, alpha order. Direct changes to parameters inside a pass need
    // CommitChanges before the next draw. Tests that bind their own targets put the back buffer
    // back before they end.
    class EffectTest : public DeviceFixture
    {
    protected:
        void SetUp() override
        {
            DeviceFixture::SetUp();
            // An ASSERT in the base SetUp returns only from that function, so its failure has to
            // be checked here before the device is used.
            if (HasFatalFailure())
                return;
            ID3DXBuffer* errors = nullptr;
            const HRESULT hr = D3DXCreateEffectFromFile(device, SourceFile("content/Shaders/test.fx").c_str(), nullptr,
                                                        nullptr, D3DXSHADER_DEBUG | D3DXSHADER_OPTIMIZATION_LEVEL3,
                                                        nullptr, &effect, &errors);
            ASSERT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
            // Success alone is not enough: the effect has to build without leaving any log behind.
            ASSERT_EQ(errors, nullptr);
            D3DXMATRIX identity;
            identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
            // With an identity transform, the corners given to DrawClipRect are clip-space
            // positions already, so -1 to 1 spans the whole target.
            effect->SetMatrix("mWorldViewProj", &identity);
            // Culling would drop shapes by their winding; the tests check colours and coverage, so
            // both sides are drawn.
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        }

        void TearDown() override
        {
            // GoogleTest runs TearDown even after a fatal failure in SetUp, so the effect may
            // still be null.
            if (effect)
                effect->Release();
            // The effect was created from the device, so it is released before the base class
            // takes the device down.
            DeviceFixture::TearDown();
        }

        // One pass of a technique drawing the whole target.
        void DrawWith(const char* technique, bool pretransformed, UINT w = kWidth, UINT h = kHeight)
        {
            EXPECT_EQ(effect->SetTechnique(technique), D3D_OK) << technique;
            UINT passes = 0;
            EXPECT_EQ(effect->Begin(&passes, 0), D3D_OK);
            EXPECT_EQ(passes, 1u);
            EXPECT_EQ(effect->BeginPass(0), D3D_OK);
            // w and h matter only for the pretransformed quad, which is laid out in pixels and
            // must match the bound target. The clip-space rectangle covers a target of whatever
            // size.
            if (pretransformed)
                DrawFullScreenQuad(w, h);
            else
                DrawClipRect(-1, 1, 1, -1, 0.5f, D3DCOLOR_XRGB(255, 255, 255));
            effect->EndPass();
            effect->End();
        }

        ID3DXEffect* effect = nullptr;
    };

    TEST_P(EffectTest, AValueSetBeforeTheTechniqueReachesLaterPasses)
    {
        const D3DXVECTOR4 green(0, 1, 0, 1);
        // The tint is set before DrawWith selects a technique, so the value has to outlive that
        // selection.
        ASSERT_EQ(effect->SetVector("vTint", &green), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        DrawWith("Solid", false);
        Platform::Pixels p = Read(backBuffer);
        EXPECT_EQ(Byte(p.At(10, 10)[1]), 255);
        EXPECT_EQ(Byte(p.At(10, 10)[0]), 0);

        // Another technique shares the store: the same value, with no new set.
        Target a, b;
        MakeTarget(a, kWidth, kHeight);
        MakeTarget(b, kWidth, kHeight);
        device->SetRenderTarget(0, a.surface);
        // Both targets are bound before the clear and the draw, because one pass writes a colour
        // to each of them.
        device->SetRenderTarget(1, b.surface);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        const D3DXVECTOR4 mix(1, 0.5f, 0, 1);
        effect->SetVector("vTint", &mix);
        DrawWith("TwoTargets", false);
        // Slot 1 is emptied first, so that the back buffer is not left paired with b as a second
        // target.
        device->SetRenderTarget(1, nullptr);
        device->SetRenderTarget(0, backBuffer);
        const Platform::Pixels pa = Read(a.surface), pb = Read(b.surface);
        EXPECT_EQ(Byte(pa.At(3, 3)[0]), 255);
        // Half of 255 is 127.5, which is expected as 128.
        EXPECT_EQ(Byte(pa.At(3, 3)[1]), 128);
        // The tint (1, 0.5, 0) comes out reversed as (0, 0.5, 1): blue is full and red is zero. A
        // copy of target 0 would fail both checks.
        EXPECT_EQ(Byte(pb.At(3, 3)[2]), 255) << "target 1 gets its own output (the tint turned round)";
        EXPECT_EQ(Byte(pb.At(3, 3)[0]), 0);
    }

    TEST_P(EffectTest, ArraysTakePartialSetsAndChangesNeedACommit)
    {
        const float weights[4] = {0.25f, 0.25f, 0.25f, 0.25f};
        const D3DXVECTOR4 offsets[3] = {{0.2f, 0, 0, 0}, {0.4f, 0, 0, 0}, {0.6f, 0, 0, 0}};
        ASSERT_EQ(effect->SetFloatArray("fWeights", weights, 4), D3D_OK);
        ASSERT_EQ(effect->SetVectorArray("vOffsets", offsets, 3), D3D_OK);
        ASSERT_EQ(effect->SetBool("bShow", TRUE), D3D_OK);
        const float firstOnly = 0.0f;
        ASSERT_EQ(effect->SetFloatArray("fWeights", &firstOnly, 1), D3D_OK); // the other three stay
        const D3DXVECTOR4 newFirst(0.8f, 0, 0, 0);
        ASSERT_EQ(effect->SetVectorArray("vOffsets", &newFirst, 1), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        DrawWith("Arrays", false);
        const Platform::Pixels p = Read(backBuffer);
        // Red is the sum of the weights: 0 + 0.25 + 0.25 + 0.25 = 0.75. It would be 1 if the
        // partial set were ignored, and 0 if it wiped the rest.
        EXPECT_EQ(Byte(p.At(5, 5)[0]), Byte(0.75f));
        EXPECT_EQ(Byte(p.At(5, 5)[1]), Byte(0.8f));
        // Green shows the replaced first offset, 0.8; blue shows the second, still 0.4 because a
        // set of one element leaves the others alone.
        EXPECT_EQ(Byte(p.At(5, 5)[2]), Byte(0.4f));

        // A change inside a pass reaches the draw after CommitChanges.
        effect->SetTechnique("Solid");
        effect->Begin(nullptr, 0);
        effect->BeginPass(0);
        const D3DXVECTOR4 red(1, 0, 0, 1), blue(0, 0, 1, 1);
        effect->SetVector("vTint", &red);
        effect->CommitChanges();
        // Nothing is cleared first. This half lies at depth 0.5 over a picture drawn at the same
        // depth, which passes under Direct3D 9's default less-or-equal test. The vertex colour is
        // 0, so the red can only come from the tint.
        DrawClipRect(-1, 1, 0, -1, 0.5f, 0);
        effect->SetVector("vTint", &blue);
        effect->CommitChanges();
        DrawClipRect(0, 1, 1, -1, 0.5f, 0);
        effect->EndPass();
        effect->End();
        const Platform::Pixels q = Read(backBuffer);
        // The left half must keep the red it was drawn with; the later commit of blue affects only
        // the draw after it.
        EXPECT_EQ(Byte(q.At(5, 5)[0]), 255);
        EXPECT_EQ(Byte(q.At(kWidth - 5, 5)[2]), 255);
    }

    // A pass draws with the fragment program's bools written in as constants, one build per set of
    // values: a bool changed inside a pass reaches the next draw after a commit, each build gets the
    // values set before it was made, and a bool set as a float or an int counts by being non-zero.
    TEST_P(EffectTest, BoolsSwitchedInsideAPassPickTheirSideAtEachCommit)
    {
        // The fourth weight is zero, so the sum shown in red is 3 * 0.25 = 0.75.
        const float weights[4] = {0.25f, 0.25f, 0.25f, 0.0f};
        const D3DXVECTOR4 offsets[3] = {{0.2f, 0, 0, 0}, {0.4f, 0, 0, 0}, {0.6f, 0, 0, 0}};
        ASSERT_EQ(effect->SetFloatArray("fWeights", weights, 4), D3D_OK);
        ASSERT_EQ(effect->SetVectorArray("vOffsets", offsets, 3), D3D_OK);
        struct Case
        {
            const char* what;
            bool pretransformed;
            // The setters run inside the open pass, one before each third is drawn.
            std::function<void()> set[3]; // for the left, middle and right third
            // In the float and int case, 0.5f must count as on, although cutting it to an integer
            // would give 0; then 0 is off and 3 is on.
            bool shown[3];
        } cases[] = {
            {"own vertex program, off then on then off", false,
             {[&] { effect->SetBool("bShow", FALSE); }, [&] { effect->SetBool("bShow", TRUE); },
              [&] { effect->SetBool("bShow", FALSE); }},
             {false, true, false}},
            {"own vertex program, set as a float and an int", false,
             {[&] { effect->SetFloat("bShow", 0.5f); }, [&] { effect->SetInt("bShow", 0); },
              [&] { effect->SetInt("bShow", 3); }},
             {true, false, true}},
            {"fixed vertex program, on then off then on", true,
             {[&] { effect->SetBool("bShow", TRUE); }, [&] { effect->SetBool("bShow", FALSE); },
              [&] { effect->SetBool("bShow", TRUE); }},
             {true, false, true}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Blue marks pixels that no draw reached. A hidden third is drawn in black, so a
            // missing draw can't pass for a hidden one.
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
            // Each case starts from the same value, whatever the last case left in the shared
            // parameter.
            effect->SetBool("bShow", FALSE);
            ASSERT_EQ(effect->SetTechnique("Arrays"), D3D_OK);
            effect->Begin(nullptr, 0);
            effect->BeginPass(0);
            for (int third = 0; third < 3; ++third)
            {
                c.set[third]();
                effect->CommitChanges();
                // Clip space is 2 wide, so a third is 2/3: the middle one runs from -1/3 to 1/3.
                const float left = -1.0f + 2.0f * float(third) / 3.0f, right = left + 2.0f / 3.0f;
                if (c.pretransformed)
                {
                    const float w = float(kWidth), h = float(kHeight);
                    // Direct3D 9 puts pixel centres at whole coordinates, so pretransformed
                    // corners move by half a pixel to line up with pixel edges.
                    const float x0 = w * float(third) / 3.0f - 0.5f, x1 = w * float(third + 1) / 3.0f - 0.5f;
                    const float quad[4][6] = {{x0, -0.5f, 0, 1, 0, 0}, {x1, -0.5f, 0, 1, 1, 0},
                                              {x0, h - 0.5f, 0, 1, 0, 1}, {x1, h - 0.5f, 0, 1, 1, 1}};
                    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
                    // Four vertices make a strip of two triangles. The stride is 24 bytes: six
                    // floats for x, y, z, rhw, u and v, in the order the FVF asks for.
                    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 24);
                }
                else
                    DrawClipRect(left, 1, right, -1, 0.5f, 0);
            }
            effect->EndPass();
            effect->End();
            const Platform::Pixels p = Read(backBuffer);
            for (int third = 0; third < 3; ++third)
            {
                // Samples the middle of each third, at 1/6, 3/6 and 5/6 of the width, well away
                // from the seams.
                const float* px = p.At(UINT(int(kWidth) * (2 * third + 1) / 6), kHeight / 2);
                // Shown: the weights' sum and the offsets; hidden: black (not the blue clear).
                EXPECT_EQ(Byte(px[0]), c.shown[third] ? Byte(0.75f) : 0) << "third " << third;
                EXPECT_EQ(Byte(px[1]), c.shown[third] ? Byte(0.2f) : 0) << "third " << third;
                EXPECT_EQ(Byte(px[2]), c.shown[third] ? Byte(0.4f) : 0) << "third " << third;
            }
        }
    }

    TEST_P(EffectTest, UnknownNamesFailQuietly)
    {
        // Records assertion reports during the test, so that a failed lookup can be shown to
        // return an error without raising one.
        RecordingAsserts asserts;
        const D3DXVECTOR4 v(1, 1, 1, 1);
        D3DXMATRIX m;
        // Failure HRESULTs are negative, hence the comparisons with zero.
        EXPECT_LT(effect->SetFloat("gameTime", 0.016f), 0); // not in this effect
        EXPECT_LT(effect->SetVector("nothing", &v), 0);
        EXPECT_LT(effect->SetMatrixArray("aBoneMatrices", &m, 1), 0);
        // The name exists here but belongs to a vector, so finding the name is not enough: the
        // type has to fit too.
        EXPECT_LT(effect->SetTexture("vTint", nullptr), 0) << "not a texture parameter";
        EXPECT_LT(effect->SetFloat(nullptr, 1.0f), 0);
        EXPECT_LT(effect->SetTechnique("NoSuchTechnique"), 0);
        EXPECT_TRUE(asserts.Reports().empty());

        // The effect still draws with what it has.
        const D3DXVECTOR4 green(0, 1, 0, 1);
        effect->SetVector("vTint", &green);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        DrawWith("Solid", false);
        EXPECT_EQ(Byte(Read(backBuffer).At(1, 1)[1]), 255);
    }

    TEST_P(EffectTest, ATextureThatIsAlsoTheTargetReadsAsOpaqueBlack)
    {
        Target a, b;
        MakeTarget(a, 8, 8, D3DFMT_A8R8G8B8);
        MakeTarget(b, 8, 8, D3DFMT_A8R8G8B8);
        device->SetRenderTarget(0, a.surface);
        // Green 200 is the marker: it must show up in the copy, and must be gone once the texture
        // is read while being drawn into.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 10, 200, 30), 1.0f, 0);
        ASSERT_EQ(effect->SetTexture("tSource", a.texture), D3D_OK);

        device->SetRenderTarget(0, b.surface);
        DrawWith("CopySource", true, 8, 8);
        const Platform::Pixels copied = Read(b.surface);
        EXPECT_EQ(Byte(copied.At(4, 4)[1]), 200) << "copied while it is not a target";

        device->SetRenderTarget(0, a.surface); // drawing into the texture it reads
        DrawWith("CopySource", true, 8, 8);
        const Platform::Pixels fed = Read(a.surface);
        EXPECT_EQ(Byte(fed.At(4, 4)[0]), 0);
        EXPECT_EQ(Byte(fed.At(4, 4)[1]), 0);
        // Alpha tells opaque black from all zeros. The green check above also proves the draw
        // happened, since the cleared 200 would otherwise remain.
        EXPECT_EQ(Byte(fed.At(4, 4)[3]), 255);
        device->SetRenderTarget(0, backBuffer);
        // Together with the target switch, this leaves neither the device nor the effect pointing
        // at a when it goes out of scope.
        effect->SetTexture("tSource", nullptr);
    }

    TEST_P(EffectTest, StageSamplersReadTheDeviceStagesWithTheirStates)
    {
        Target source, out;
        MakeTarget(source, 4, 4, D3DFMT_A16B16G16R16F);
        MakeTarget(out, 4, 4, D3DFMT_A16B16G16R16F);
        device->SetRenderTarget(0, source.surface);
        const D3DXVECTOR4 bright(3.5f, 0.25f, 0, 1); // beyond 1: the float target keeps it
        effect->SetVector("vTint", &bright);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        DrawWith("Solid", false, 4, 4);

        // The target changes before source is bound as a texture; otherwise it would be read while
        // still being the target.
        device->SetRenderTarget(0, out.surface);
        // The texture goes on the device's stage 0, not into an effect parameter, which is the
        // path under test.
        device->SetTexture(0, source.texture);
        DrawWith("CopyStage", true, 4, 4);
        device->SetTexture(0, nullptr);
        const Platform::Pixels p = Read(out.surface);
        // 3.5 and 0.25 are exact in a 16-bit float, so they survive both draws unchanged.
        EXPECT_FLOAT_EQ(p.At(2, 2)[0], 3.5f);
        EXPECT_FLOAT_EQ(p.At(2, 2)[1], 0.25f);
        DWORD filter = 0;
        device->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
        EXPECT_EQ(filter, DWORD(D3DTEXF_POINT)) << "End puts back the sampler state the pass set";
        device->SetRenderTarget(0, backBuffer);
    }

    TEST_P(EffectTest, BeginSavesOnlyThePassStatesAndEndRestoresThem)
    {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        // Differs from the D3DBLEND_ONE that the pass sets, so both the change and its undoing are
        // visible.
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        effect->SetTechnique("Additive");
        effect->Begin(nullptr, 0);
        effect->BeginPass(0);
        DWORD value = 0;
        device->GetRenderState(D3DRS_DESTBLEND, &value);
        EXPECT_EQ(value, DWORD(D3DBLEND_ONE));
        device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME); // the caller's own, inside the pass
        effect->EndPass();
        effect->End();
        device->GetRenderState(D3DRS_DESTBLEND, &value);
        EXPECT_EQ(value, DWORD(D3DBLEND_INVSRCALPHA));
        device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
        EXPECT_EQ(value, DWORD(FALSE));
        device->GetRenderState(D3DRS_ZENABLE, &value);
        EXPECT_EQ(value, DWORD(D3DZB_TRUE));
        device->GetRenderState(D3DRS_FILLMODE, &value);
        // The pass does not set the fill mode, so End must leave the caller's value. Restoring a
        // snapshot of the whole device would undo it.
        EXPECT_EQ(value, DWORD(D3DFILL_WIREFRAME));

        effect->Begin(nullptr, D3DXFX_DONOTSAVESTATE);
        effect->BeginPass(0);
        effect->EndPass();
        effect->End();
        device->GetRenderState(D3DRS_DESTBLEND, &value);
        // The blend mode was INVSRCALPHA before this Begin, so finding ONE shows that the pass
        // applied its state and End left it there.
        EXPECT_EQ(value, DWORD(D3DBLEND_ONE)) << "nothing saved, nothing restored";
    }

    TEST_P(EffectTest, GeneratedMeshesDrawAsOneSubset)
    {
        ID3DXMesh* sphere = nullptr;
        ASSERT_EQ(D3DXCreateSphere(device, 0.5f, 10, 10, &sphere, nullptr), D3D_OK);
        ID3DXMesh* cone = nullptr;
        ASSERT_EQ(D3DXCreateCylinder(device, 1.0f, 0.0f, 1.0f, 10, 10, &cone, nullptr), D3D_OK);
        // The side has 10 slices * 10 stacks * 2 = 200 triangles and the two caps 10 each, 220 in
        // all. The end of radius zero keeps its cap and its full share of side triangles.
        EXPECT_EQ(cone->GetNumFaces(), 220u);
        EXPECT_EQ(sphere->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));

        const D3DXVECTOR4 white(1, 1, 1, 1);
        effect->SetVector("vTint", &white);
        effect->SetTechnique("Solid");
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        effect->Begin(nullptr, 0);
        effect->BeginPass(0);
        // The transform is the identity, so the sphere spans -0.5 to 0.5 and Direct3D clips the
        // half with z below 0. What remains faces away from the viewer and is drawn because SetUp
        // turned culling off.
        EXPECT_EQ(sphere->DrawSubset(0), D3D_OK);
        EXPECT_EQ(sphere->DrawSubset(1), D3D_OK) << "no such subset: nothing drawn";
        effect->EndPass();
        effect->End();
        const Platform::Pixels p = Read(backBuffer);
        EXPECT_EQ(Byte(p.At(kWidth / 2, kHeight / 2)[0]), 255) << "the centre is covered";
        EXPECT_EQ(Byte(p.At(1, 1)[0]), 0) << "the corners are not";
        cone->Release();
        sphere->Release();
    }

    TEST_P(EffectTest, BrokenEffectsFailWithTheirLogs)
    {
        // An effect whose layout is sound but whose fragment program uses an undeclared name, so
        // the error arises in shader compilation.
        const char* bad = "@fragment F\nout vec4 oColor0;\nvoid main() { oColor0 = undefinedThing; }\n"
                          "@technique T\n    fragment F\n";
        ID3DXEffect* broken = nullptr;
        ID3DXBuffer* errors = nullptr;
        EXPECT_LT(D3DXCreateEffect(device, bad, UINT(std::strlen(bad)), nullptr, nullptr, 0, nullptr, &broken, &errors), 0);
        EXPECT_EQ(broken, nullptr);
        ASSERT_NE(errors, nullptr);
        const std::string log = static_cast<const char*>(errors->GetBufferPointer());
        // The log must carry both the runtime's own message and the shader compiler's text, which
        // names the faulty identifier.
        EXPECT_NE(log.find("does not compile"), std::string::npos) << log;
        EXPECT_NE(log.find("undefinedThing"), std::string::npos) << log;
        errors->Release();

        EXPECT_LT(D3DXCreateEffectFromFile(device, SourceFile("content/Shaders/missing.fx").c_str(), nullptr, nullptr, 0,
                                           nullptr, &broken, &errors), 0);
        EXPECT_EQ(broken, nullptr);
        // A file that can't be opened also yields an error buffer, which the caller must release
        // like the compile log.
        ASSERT_NE(errors, nullptr);
        errors->Release();
    }

    // Runs each of the tests above twice, once with false and once with true as the fixture's clip
    // mode parameter.
    INSTANTIATE_TEST_SUITE_P(ClipModes, EffectTest, ::testing::Values(false, true), ClipModeName);
}
