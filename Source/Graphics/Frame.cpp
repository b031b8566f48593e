// The deferred frame: GraphicsEngine::Update and its passes.
//
//   colour, normal, depth, light accumulation (targets 0-3) <- clear, with the shared depth buffer;
//                   every listed Model ("Static" / "Animated"), editor wireframes of light
//                   volumes, the player's ribbons; the light accumulation gets each pixel's ambient
//                   light and glow, as "DeferredAmbient" would add them in a full-screen pass
//   light accumulation <- one "DeferredPoint" volume per light whose volume shows (LightCull.h); its
//                   faces towards the camera ("DeferredPointFront") when the volume keeps clear of
//                   the camera and of the near plane where the camera looks, else its inner faces
//   the bloom chain's own targets (Bloom.cpp)
//   back buffer  <- clear, skybox where no geometry was drawn (the depth test against the
//                   geometry's depth keeps it there), then the bloom chain's combine, or
//                   "PostProcess" without bloom, blended over the skybox by its alpha
//   then, after EndScene: editor overlay, particles, user interface; Present.
// While a screen's opaque picture covers the whole window, only the user interface is drawn, straight
// into the window, and presented.
//
// The back buffer is drawn in one stretch at the end: on a tiling software rasteriser every change of
// target costs a flush of the whole picture, and a clear that starts a target's stretch costs next
// to nothing. Nothing after the geometry writes depth, so the sky still finds the geometry's depth
// there.
//
// Every pass is a technique of the first effect. Parameters are set by name each time and their
// results ignored: a name the effect lacks changes nothing. Without an effect (the compile failed)
// only the skybox (over the whole window) and the overlays are drawn.

#include "Graphics/BodyRotation.h"
#include "Graphics/CameraMan.h"
#include "Graphics/DirectX.h"
#include "Graphics/Editor.h"
#include "Graphics/EffectPass.h"
#include "Graphics/Graphics.h"
#include "Graphics/GraphicsComponent.h"
#include "Graphics/LightCull.h"
#include "Graphics/Model.h"
#include "Graphics/Skybox.h"

#include "Engine/Globals.h"
#include "Engine/Object.h"
#include "Engine/Utilities.h"

#include "Platform/D3DX.h"
#include "Platform/SavedRenderStates.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
    // Normals need this matrix to stay perpendicular to their surface under uneven scaling: a
    // scale of (2, 1, 1) turns into (0.5, 1, 1).
    D3DXMATRIX InverseTransposeOf(const D3DXMATRIX& m)
    {
        D3DXMATRIX transposed, inverse;
        D3DXMatrixTranspose(&transposed, &m);
        D3DXMatrixIdentity(&inverse);
        D3DXMatrixInverse(&inverse, nullptr, &transposed); // a singular matrix leaves the identity
        return inverse;
    }

    // Tells an optional hook that the named pass has finished; with no hook set it does nothing.
    void PassDone(const char* pass)
    {
        if (GraphicsEngine::FrameHooks().passDone)
            GraphicsEngine::FrameHooks().passDone(pass);
    }
}

void GraphicsEngine::Update(float dt)
{
    // Without a camera there is no frame at all: nothing is cleared or presented.
    CameraMan* cameras = GetCameraMan();
    Camera* camera = cameras ? cameras->GetActiveCamera() : nullptr;
    if (!camera)
        return;
    if (!camera->m_viewValid)
    {
        D3DXMatrixLookAtRH(&camera->m_view, &camera->m_eye, &camera->m_lookAt, &camera->m_up);
        camera->m_viewValid = true;
    }
    const D3DXMATRIX view = camera->m_view;
    const D3DXMATRIX projection = camera->GetProjection();
    const float nearDistance = camera->NearDistance();
    const float farDistance = camera->FarDistance();

    if (m_resetPending)
        ApplyResize();
    if (CheckDevice())
        return;

    BuildRenderList(m_renderList);

    if (!m_firstFrameDone)
    {
        fogStart = 10000.0f;
        m_bloomEnabled = true;
        m_firstFrameDone = true;
    }

    IDirect3DDevice9* device = m_device;
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    if (m_backBuffer)
        m_backBuffer->Release();
    m_backBuffer = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &m_backBuffer);
    device->SetRenderTarget(0, m_backBuffer);
    if (DrawCoveringScreen())
        return;
    device->BeginScene();
    ID3DXEffect* fx = GetEffect();
    if (!fx)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
        if (m_skybox)
        {
            m_skybox->Draw(device, *camera);
            PassDone("skybox");
        }
    }

    D3DXMATRIX viewProjection, viewProjInverse;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    D3DXMatrixIdentity(&viewProjInverse);
    D3DXMatrixInverse(&viewProjInverse, nullptr, &viewProjection);

    if (fx)
    {
        device->SetRenderTarget(0, m_surfaces[ColourTarget]);
        device->SetRenderTarget(1, m_surfaces[NormalTarget]);
        device->SetRenderTarget(2, m_surfaces[DepthTarget]);
        // The fourth target is the light accumulation itself: the geometry writes its ambient
        // light and glow there, which a full-screen pass would otherwise work out again from the
        // colour, glow and depth targets.
        device->SetRenderTarget(3, m_surfaces[LightTarget]);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);

        m_greyFactor = 1.0f;
        fx->SetFloat("fScreenWidth", m_windowWidth);
        fx->SetFloat("fScreenHeight", m_windowHeight);
        fx->SetFloat("fNear", nearDistance);
        fx->SetFloat("fFar", farDistance);
        fx->SetFloat("numSamples", numSamples);
        fx->SetFloat("ambientPrevalence", ambientPrevalence);
        fx->SetFloat("gameTime", dt);
        fx->SetFloat("toonSamples", toonSamples);
        fx->SetBool("enableSsao", enableSsao);
        fx->SetBool("enableToon", enableToon);
        fx->SetBool("divideSsao", divideSsao);
        fx->SetBool("enableSkyColor", enableSkyColor);
        fx->SetFloat("fogStart", fogStart);
        fx->SetFloat("m_greyFactor", m_greyFactor);
        fx->SetFloat("blurAffect", blurAffect);
        fx->SetFloat("depthCheck", depthCheck);
        fx->SetMatrix("mView", &view);
        fx->SetMatrix("mProjection", &projection);
        fx->SetMatrix("mViewProjInverse", &viewProjInverse);
        fx->SetMatrix("mPrevViewProjInv", &m_prevViewProjInverse);
        fx->SetBool("darkenLevel", darkenLevel);

        m_frameLights->Empty();

        // Models face the camera clockwise: their back faces are culled, as the skybox drawn
        // first used to leave the state.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        ModelData* drawnBefore = nullptr;
        for (GraphicsComponent* component : m_renderList)
        {
            bool stopped = false;
            GeometryPass(component, dt, view, projection, drawnBefore, stopped);
            if (stopped)
                return; // the device went bad: no EndScene, no Present
        }
        for (GraphicsComponent* component : m_renderList)
            if (auto* model = dynamic_cast<Model*>(component))
                for (auto& record : model->m_modelData)
                    if (record->m_diffuseBound)
                        *record->m_diffuseBound = false;

        PassDone("geometry");
        LightPass(view, projection, nearDistance);
        PassDone("lights");
        if (m_bloomEnabled)
        {
            BrightPass();
            PassDone("bright");
            DownSample();
            PassDone("down-sample");
            Blur();
            PassDone("blur");
            LuminanceDownSample();
            PassDone("luminance");
            DrawSkyBehindGeometry(*camera);
            PassDone("skybox");
            FinalBloomPass();
            PassDone("bloom combine and post-process");
        }
        else
        {
            DrawSkyBehindGeometry(*camera);
            PassDone("skybox");
            PostProcess();
            PassDone("post-process");
        }
    }
    EndFrame();
    PassDone("overlays");
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    m_prevViewProjInverse = viewProjInverse;
}

// Builds scale, then rotation, then translation, in D3DX's row-vector order. An object with input,
// or one without a body, is turned to face its m_right; others take the physics body's rotation as
// it is.
D3DXMATRIX GraphicsEngine::WorldMatrix(Model& model, const Engine::Object& object) const
{
    D3DXMATRIX T, S, R;
    D3DXMatrixTranslation(&T, object.m_position.x, object.m_position.y, object.m_position.z);
    D3DXMatrixScaling(&S, object.m_scale.x, object.m_scale.y, object.m_scale.z);
    // The direction the unrotated model faces: -z for an object with input, +x for the rest.
    const D3DXVECTOR3 reference = object.m_hasInput ? D3DXVECTOR3(0, 0, -1) : D3DXVECTOR3(1, 0, 0);
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &object.m_right, &reference);
    // Rounding can push the dot product past 1; acos would give NaN.
    const float dot = std::clamp(D3DXVec3Dot(&object.m_right, &reference), -1.0f, 1.0f);
    if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f && dot < 0.0f)
        axis = D3DXVECTOR3(0, 1, 0); // exactly opposite: half a turn about the vertical
    // The negative angle turns the reference onto m_right and not the reverse. With m_right (0, 0,
    // 1) and reference (1, 0, 0) the axis is (0, 1, 0), and -90 degrees takes +x to +z. When both
    // already agree the axis is zero, but the angle is zero too and the result is the identity.
    D3DXMatrixRotationAxis(&R, &axis, -std::acos(dot));

    const D3DXMATRIX* body = BodyRotation(object);
    D3DXMATRIX SR, W;
    if (object.m_hasInput || !body)
    {
        // DrawRibbons reads this later in the same frame to place the feet. It holds rotation
        // only, without scale or position.
        model.m_lastRotation = R;
        D3DXMatrixMultiply(&SR, &S, &R);
    }
    else
        D3DXMatrixMultiply(&SR, &S, body);
    D3DXMatrixMultiply(&W, &SR, &T);
    return W;
}

void GraphicsEngine::GeometryPass(GraphicsComponent* component, float dt, const D3DXMATRIX& view,
                                  const D3DXMATRIX& projection, ModelData*& drawnBefore, bool& stopped)
{
    IDirect3DDevice9* device = m_device;
    ID3DXEffect* fx = GetEffect();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    if (CheckDevice())
    {
        stopped = true;
        return;
    }
    auto* model = dynamic_cast<Model*>(component);
    Engine::Object* object = component->GetOwner();
    if (!model || !object)
        return;
    if (object->m_hasInput)
        model->m_currentData = m_playerModel;
    if (model->m_modelData.empty())
        return;
    ModelData* record = model->CurrentData();
    if (!record)
        return; // an index beyond the records draws nothing this frame

    fx->SetFloat("bloomFactor", 1.5f);
    if (record->m_animated == 1)
    {
        model->Animate(dt);
        model->SetBoneMatrices(device, fx);
    }
    else
        fx->SetTechnique("Static");

    const D3DXMATRIX world = WorldMatrix(*model, *object);

    if (record->m_diffuseBound && !*record->m_diffuseBound)
    {
        *record->m_diffuseBound = true;
        fx->SetTexture("tDiffuse", record->m_diffuse);
        if (drawnBefore && drawnBefore != record && drawnBefore->m_diffuseBound)
            *drawnBefore->m_diffuseBound = false;
    }
    drawnBefore = record;

    device->SetTexture(2, nullptr);
    device->SetTexture(1, nullptr);
    device->SetTexture(0, nullptr);

    fx->SetBool("bGlowMapped", FALSE);
    fx->SetBool("bNormalMapped", FALSE);
    if (record->m_binPath.find("building.bin") != std::string::npos)
        fx->SetBool("bNormalMapped", TRUE);
    if (record->m_glow)
    {
        fx->SetBool("bGlowMapped", TRUE);
        fx->SetTexture("tGlow", record->m_glow);
    }
    else
    {
        // The shader reads the glow whatever "bGlowMapped" says (a branch on it is masked, not
        // skipped); left alone, "tGlow" is the full-screen float target the light pass set, read
        // all over the screen for a third of the pass's time. Empty, it reads the device's 1 x 1
        // stand-in.
        fx->SetTexture("tGlow", nullptr);
    }

    D3DXMATRIX worldView;
    D3DXMatrixMultiply(&worldView, &world, &view);
    const D3DXMATRIX worldViewIT = InverseTransposeOf(worldView);
    const D3DXVECTOR4 velocity(object->m_velocity, 0.0f);
    fx->SetMatrix("mWorld", &world);
    fx->SetVector("m_objVelocity", &velocity);
    fx->SetMatrix("mWorldViewIT", &worldViewIT);
    fx->SetFloat("fMinIllum", 0.0f);

    if (model->m_fileKey == "lamp.bin")
        fx->SetFloat("bloomFactor", 3.8f);
    else if (model->m_fileKey == "rail.bin")
        fx->SetFloat("bloomFactor", 1.5f);

    DrawPass(fx, [&] {
        if (record->m_mesh)
            record->m_mesh->Draw(device);
    });

    if (m_editorMode)
        DrawEditorLightVolumes(*model, *object, view);
    if (object->m_hasInput)
        DrawRibbons(*model, *object, *record, view, projection);

    fx->SetFloat("bloomFactor", 1.5f);
    if (model->m_lightsOn)
        for (const Light& light : model->m_lights.Lights())
            m_frameLights->AddLight(PlacedLight(light, object->m_position));
}

void GraphicsEngine::DrawEditorLightVolumes(Model& model, const Engine::Object& object, const D3DXMATRIX& view)
{
    IDirect3DDevice9* device = m_device;
    ID3DXEffect* fx = GetEffect();
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    fx->SetTechnique("Static");
    DrawPass(fx, [&] {
        if (!model.m_lightsOn)
            return;
        for (const Light& light : model.m_lights.Lights())
        {
            const Light placed = PlacedLight(light, object.m_position);
            const D3DXMATRIX world = LightVolumePlacement(placed);
            D3DXMATRIX worldView;
            D3DXMatrixMultiply(&worldView, &world, &view);
            const D3DXMATRIX worldViewIT = InverseTransposeOf(worldView);
            fx->SetMatrix("mWorld", &world);
            fx->SetMatrix("mWorldViewIT", &worldViewIT);
            fx->CommitChanges();
            if (placed.volume)
                placed.volume->DrawSubset(0);
        }
    });
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
}

// Adds the current position of each foot to its ribbon, then draws both trails as triangle strips.
// WorldMatrix must have run for this model in the same frame, since the placement uses the
// rotation it saved.
void GraphicsEngine::DrawRibbons(Model& model, const Engine::Object& object, ModelData& record,
                                 const D3DXMATRIX& view, const D3DXMATRIX& projection)
{
    IDirect3DDevice9* device = m_device;
    ID3DXEffect* fx = GetEffect();
    fx->SetFloat("bloomFactor", 10.0f);
    D3DXMATRIX identity;
    // Ribbon points are stored in world space, so the world matrix is the identity and the normal
    // matrix depends on the view alone.
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    fx->SetTechnique("Static");
    fx->SetMatrix("mWorld", &identity);
    const D3DXMATRIX viewIT = InverseTransposeOf(view);
    fx->SetMatrix("mWorldViewIT", &viewIT);
    fx->SetBool("bNormalMapped", TRUE);
    fx->CommitChanges();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    // The feet come from the skeleton of the record chosen for the player.
    const Skeleton* skeleton = nullptr;
    // The index is set elsewhere, so it is checked at both ends before use; out of range simply
    // leaves no skeleton.
    if (m_playerModel >= 0 && static_cast<size_t>(m_playerModel) < model.m_modelData.size())
    {
        const ModelData& chosen = *model.m_modelData[static_cast<size_t>(m_playerModel)];
        if (chosen.m_controller)
            skeleton = chosen.m_controller->GetSkeleton();
    }
    for (int i = 0; i < 2; ++i)
    {
        device->SetTexture(0, record.m_diffuse);
        // Without a skeleton no point is added, yet the ribbon's existing points are still built
        // and drawn.
        if (skeleton)
        {
            D3DXQUATERNION rotation;
            D3DXQuaternionRotationMatrix(&rotation, &model.m_lastRotation);
            D3DXMATRIX placement;
            // Scales, rotates and moves in the same order as WorldMatrix, so the foot point
            // follows the drawn model.
            D3DXMatrixTransformation(&placement, nullptr, nullptr, &object.m_scale, nullptr, &rotation,
                                     &object.m_position);
            const D3DXVECTOR3& foot = (i == 0) ? skeleton->m_rightFoot : skeleton->m_leftFoot;
            D3DXVECTOR4 point;
            D3DXVec3Transform(&point, &foot, &placement);
            m_ribbons[static_cast<size_t>(i)].AddPoint(D3DXVECTOR3(point.x, point.y, point.z));
        }
        const RibbonEmitter& ribbon = m_ribbons[static_cast<size_t>(i)];
        // A horizontal vector at right angles to m_right: (1, 0, 0) gives (0, 0, -1).
        const D3DXVECTOR3 side(object.m_right.z, 0.0f, -object.m_right.x);
        ribbon.BuildStrip(m_ribbonVertices[i].data(), side);
        const uint32_t live = ribbon.LiveCount();
        device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
        DrawPass(fx, [&] {
            // Each live point gives two vertices, and a strip of 2n vertices has 2n - 2 triangles:
            // 5 points make 10 vertices and 8 triangles. Fewer than 2 points make none.
            if (live >= 2)
                device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2 * live - 2, m_ribbonVertices[i].data(),
                                        sizeof(RibbonVertex));
        });
    }
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
}

void GraphicsEngine::DrawSkyBehindGeometry(const Camera& camera)
{
    // The back buffer's clear and its sky open the stretch that the combine finishes.
    IDirect3DDevice9* device = m_device;
    device->SetRenderTarget(0, m_backBuffer);
    device->SetRenderTarget(1, nullptr);
    device->SetRenderTarget(2, nullptr);
    device->SetRenderTarget(3, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
    if (!m_skybox)
        return;
    // The sky shows only where no geometry was drawn. Drawn at the far end of the depth range, it
    // fails the depth test wherever geometry stands, and shades only the pixels that show it
    // instead of the whole window.
    SavedRenderStates<5> kept{{D3DRS_ZENABLE, D3DRS_ZFUNC, D3DRS_ZWRITEENABLE, D3DRS_CULLMODE, D3DRS_ALPHABLENDENABLE}};
    kept.Save(device);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    D3DVIEWPORT9 viewport;
    device->GetViewport(&viewport);
    D3DVIEWPORT9 farthest = viewport;
    farthest.MinZ = 1.0f;
    farthest.MaxZ = 1.0f;
    device->SetViewport(&farthest);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE); // the sky is opaque: no read of the target
    m_skybox->Draw(device, camera);
    device->SetViewport(&viewport);
    // The skybox turns depth writing on; the combine's full-screen quad would then write its own
    // depth over the geometry's, which the particles test against. The passes after the sky find
    // the states the passes before it left.
    kept.Restore(device);
}

void GraphicsEngine::LightPass(const D3DXMATRIX& view, const D3DXMATRIX& projection, float nearDistance)
{
    IDirect3DDevice9* device = m_device;
    ID3DXEffect* fx = GetEffect();
    // The target holds the ambient light already (the geometry pass wrote it).
    device->SetRenderTarget(0, m_surfaces[LightTarget]);
    device->SetRenderTarget(1, nullptr);
    device->SetRenderTarget(2, nullptr);
    device->SetRenderTarget(3, nullptr);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    fx->SetTexture("tDiffuse", m_textures[ColourTarget]);
    fx->SetTexture("tNormals", m_textures[NormalTarget]);
    fx->SetTexture("tDepth", m_textures[DepthTarget]);
    fx->SetTexture("tGlow", m_textures[GlowTarget]);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    D3DXMATRIX viewProjection, viewInverse;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    D3DXMatrixIdentity(&viewInverse);
    D3DXMatrixInverse(&viewInverse, nullptr, &view);
    const D3DXVECTOR3 eye(viewInverse.m[3][0], viewInverse.m[3][1], viewInverse.m[3][2]);
    const float nearReach = NearPlaneReach(projection, nearDistance);
    const LightVolumeShape shape = m_frameLights->VolumeIsCone() ? LightVolumeShape::Cone : LightVolumeShape::Sphere;
    for (const Light& light : m_frameLights->Lights())
    {
        if (!LightVolumeShows(light, viewProjection, m_windowHeight))
            continue; // out of view or under a pixel: the draw would add nothing that shows
        const D3DXVECTOR4 position(light.position, 1.0f);
        const D3DXVECTOR4 colour(light.colour, 1.0f);
        const D3DXMATRIX world = LightVolumePlacement(light);
        fx->SetFloat("fRadius", static_cast<float>(light.radius));
        fx->SetFloat("lightIntensity", light.intensity);
        fx->SetVector("vLightPos", &position);
        fx->SetVector("vColor", &colour);
        fx->SetMatrix("mWorld", &world);
        // Either side bounds the shaded pixels by depth: the faces towards the camera shade only
        // the scene behind them, the inner faces only the scene in front of them. Seen from
        // outside, the near side is the one that skips the most (the street short of a lamp is
        // most of its volume's outline); from inside, or with the near plane cutting the volume
        // where the camera looks, only the inner faces are whole.
        const bool front = LightVolumeClearOfCamera(light, shape, eye, nearReach);
        device->SetRenderState(D3DRS_CULLMODE, front ? D3DCULL_CW : D3DCULL_CCW);
        fx->SetTechnique(front ? "DeferredPointFront" : "DeferredPoint");
        // A light without a volume (the sphere could not be made) has nothing to draw.
        DrawPass(fx, [&] {
            if (light.volume)
                light.volume->DrawSubset(0);
        });
    }
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

// Chooses which components are drawn and in what order. Outside editor mode they are culled by
// depth along the view direction and sorted by it, from the furthest behind the camera to the
// furthest ahead.
void GraphicsEngine::BuildRenderList(std::vector<GraphicsComponent*>& out)
{
    out.clear();
    if (!m_currentComponents)
        return;
    // The editor sees everything, unculled and in the order of the component list.
    if (m_editorMode)
    {
        out.assign(m_currentComponents->begin(), m_currentComponents->end());
        return;
    }
    CameraMan* cameras = GetCameraMan();
    const Camera* camera = cameras ? cameras->GetActiveCamera() : nullptr;
    if (!camera)
        return;
    D3DXVECTOR3 dir;
    Engine::Normalize(camera->m_forward, dir);
    const D3DXVECTOR3 eye = camera->m_eye;
    // A far distance of 25000 gives a limit of 2500, so depths from -1000 to 2500 are kept.
    const float limit = 0.1f * camera->FarDistance();
    std::map<float, GraphicsComponent*> listed;
    for (GraphicsComponent* component : *m_currentComponents)
    {
        const Engine::Object* object = component->GetOwner();
        if (!object)
            continue;
        const D3DXVECTOR3 offset(object->m_position.x - eye.x, object->m_position.y - eye.y,
                                 object->m_position.z - eye.z);
        // This is depth along the view, not true distance: an object 3000 units straight to the
        // side has depth 0 and stays.
        const float d = offset.x * dir.x + offset.y * dir.y + offset.z * dir.z;
        bool keep = (-0.4f * limit <= d && d <= limit);
        if (!keep)
        {
            // Culling applies only to models that ask for it; a component of another type, or a
            // model with m_distanceCull 0, stays at any depth.
            const auto* model = dynamic_cast<const Model*>(component);
            keep = !model || model->m_distanceCull == 0;
        }
        if (keep)
            listed.emplace(d, component); // a second component at the same distance is not listed
    }
    for (const auto& entry : listed)
        out.push_back(entry.second);
}

// Covers render target 0 with one quad whose texture coordinates run from 0 to 1. The size is read
// from the bound target, so the same code serves targets of any size.
void GraphicsEngine::DrawFullScreenQuad(IDirect3DDevice9* device)
{
    IDirect3DSurface9* target = nullptr;
    D3DSURFACE_DESC desc;
    if (SUCCEEDED(device->GetRenderTarget(0, &target)) && target)
    {
        target->GetDesc(&desc);
        // GetRenderTarget added a reference; keeping it would leak one for each quad drawn.
        target->Release();
    }
    const float w = static_cast<float>(desc.Width);
    const float h = static_cast<float>(desc.Height);
    // Each vertex is x, y, z, rhw, u, v. Direct3D 9 puts pixel centres on whole numbers, so the
    // half-pixel shift lines texels up with pixels: a target 800 wide spans -0.5 to 799.5.
    const float quad[4][6] = {
        {-0.5f, -0.5f, 0, 1, 0, 0},
        {w - 0.5f, -0.5f, 0, 1, 1, 0},
        {-0.5f, h - 0.5f, 0, 1, 0, 1},
        {w - 0.5f, h - 0.5f, 0, 1, 1, 1},
    };
    // The vertices are already in screen space. This runs inside a pass, so it also removes a
    // vertex shader the effect may have set.
    device->SetVertexShader(nullptr);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    // Four strip vertices make 2 triangles; 24 is the stride, six floats of 4 bytes.
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 24);
}

void GraphicsEngine::EndFrame()
{
    // Overlays are drawn only if the scene closed properly; Update goes on to Present in both
    // cases.
    if (FAILED(m_device->EndScene()))
        return;
    if (Engine::Editor* editor = GetEditor())
        editor->Render();
    if (FrameHooks().drawParticles)
        FrameHooks().drawParticles();
    if (Engine::g_userInterface && FrameHooks().renderUI)
        FrameHooks().renderUI();
}

bool GraphicsEngine::DrawCoveringScreen()
{
    if (!FrameHooks().screenCoversWindow || !FrameHooks().screenCoversWindow())
        return false;
    // A screen's opaque picture hides the whole window: the scene behind it, and even the back
    // buffer, would cost a full frame for nothing. The GUI alone is drawn, straight into the window.
    m_device->ShowWindowOnly();
    if (SUCCEEDED(m_device->BeginScene()) && SUCCEEDED(m_device->EndScene()) && Engine::g_userInterface &&
        FrameHooks().renderUI)
        FrameHooks().renderUI();
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    return true;
}

void GraphicsEngine::DrawLoadingFrame(bool present)
{
    if (CheckDevice())
        return;
    if (Engine::g_userInterface && FrameHooks().loadingUI)
        FrameHooks().loadingUI();
    if (!present || DrawCoveringScreen())
        return;
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
    if (Engine::g_userInterface && FrameHooks().renderUI)
        FrameHooks().renderUI();
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

void GraphicsEngine::DrawText(int x, int y, const char* text)
{
    // Does nothing when the sprite or the font could not be made.
    if (!m_deviceTools->m_sprite || m_deviceTools->m_fonts.empty() || !m_deviceTools->m_fonts.front())
        return;
    m_deviceTools->m_sprite->Begin(D3DXSPRITE_ALPHABLEND);
    RECT rect;
    rect.left = x;
    rect.top = y;
    // With DT_NOCLIP the text is not cut at the rectangle, so only left and top matter and the
    // zeros are harmless. The count of -1 below means the text must end in a null character.
    rect.right = 0;
    rect.bottom = 0;
    m_deviceTools->m_fonts.front()->DrawText(m_deviceTools->m_sprite, text, -1, &rect, DT_NOCLIP,
                                             D3DCOLOR_ARGB(255, 255, 0, 0));
    m_deviceTools->m_sprite->End();
}
