/*
 * Checks the camera maths and the camera list through public fields and calls, without creating a
 * window or a device. The Camera tests mostly build a camera directly, set its fields and call
 * Follow or UpdateView. The others go through a CameraMan, which is used between Initialize and
 * Shutdown and hands out its active camera. SharedCamera() is state outside any camera, so the
 * test that changes it must put the defaults back.
 */
#include "Graphics/CameraMan.h"

#include "Engine/Object.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Camera, FollowAimsAnOrbitCameraOnceAlongTheTargetsRightAxis)
{
    Engine::Object player("Player");
    player.m_right = D3DXVECTOR3(1, 0, 0);
    player.m_position = D3DXVECTOR3(0, 0, 0);
    Camera camera(Camera::OrbitMode);
    camera.m_target = &player;
    camera.Follow();
    EXPECT_TRUE(camera.m_following);
    // 0.2617994 is pi / 12, a downward or upward tilt of 15 degrees that the first Follow sets.
    EXPECT_FLOAT_EQ(camera.m_pitch, 0.2617994f);
    EXPECT_FLOAT_EQ(camera.m_yaw, 1.5707964f); // pi - atan2(1, 0)

    camera.m_yaw = 3.0f; // the player's look input turns it; a later Follow leaves it
    camera.Follow();
    EXPECT_EQ(camera.m_yaw, 3.0f);

    // A free camera takes the following flag too, but its angles must stay at zero.
    Camera free(Camera::FreeMode);
    free.m_target = &player;
    free.Follow();
    EXPECT_TRUE(free.m_following);
    EXPECT_EQ(free.m_yaw, 0.0f);
    EXPECT_EQ(free.m_pitch, 0.0f);
}

TEST(Camera, OrbitCentreRidesOnTheTargetWithAVerticalOffsetWhateverTheYaw)
{
    Engine::Object player("Player");
    player.m_position = D3DXVECTOR3(10, 2, -4);
    Camera camera(Camera::OrbitMode);
    camera.m_target = &player;
    // Setting the flag by hand skips Follow's aiming, so the pitch stays 0 and the loop alone
    // decides the yaw.
    camera.m_following = true;
    camera.m_targetOffset = D3DXVECTOR3(0, 5.5f, 0);
    camera.m_distance = 10.0f;
    for (float yaw : {0.0f, 1.0f, 2.5f})
    {
        camera.m_yaw = yaw;
        // Set to true first, so that the check below proves UpdateView cleared it.
        camera.m_viewValid = true;
        camera.UpdateView();
        EXPECT_FALSE(camera.m_viewValid);
        EXPECT_NEAR(camera.m_lookAt.x, 10.0f, 1e-5f);
        EXPECT_NEAR(camera.m_lookAt.y, 7.5f, 1e-5f);
        EXPECT_NEAR(camera.m_lookAt.z, -4.0f, 1e-5f);
        // Pitch 0: the eye stands level with the centre, one distance away.
        EXPECT_NEAR(camera.m_eye.x, 10.0f - std::sin(yaw) * 10.0f, 1e-4f);
        // At yaw 0 this gives z = -4 + 10 = 6 with x = 10, an eye looking down -z.
        EXPECT_NEAR(camera.m_eye.z, -4.0f + std::cos(yaw) * 10.0f, 1e-4f);
    }
}

TEST(Camera, FreeCameraLooksAlongItsYawAndPitch)
{
    Camera camera(Camera::FreeMode);
    camera.m_eye = D3DXVECTOR3(1, 1, 1);
    camera.UpdateView(); // yaw 0, pitch 0: looking down -z
    EXPECT_NEAR(camera.m_lookAt.x, 1.0f, 1e-6f);
    EXPECT_NEAR(camera.m_lookAt.z, 0.0f, 1e-6f);
    camera.m_pitch = 0.5f;
    camera.UpdateView();
    // The absolute value leaves open which way a positive pitch tilts; only the amount, about
    // 0.479, is checked.
    EXPECT_NEAR(std::fabs(camera.m_forward.y), std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(camera.m_up.y, std::cos(0.5f), 1e-5f);
}

TEST(Camera, ProjectionUsesTheSharedViewportUntilAResize)
{
    SharedCamera() = SharedCameraValues{1280, 720, 0.1f, 25000};
    CameraMan man;
    man.Initialize();
    Camera* camera = man.GetActiveCamera();
    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovRH(&expected, 0.7853982f, 1280.0f / 720.0f, 0.1f, 25000.0f);
    // _11 is cot(fov / 2) divided by the aspect, here 2.4142 / 1.7778 = 1.358, so a wrong viewport
    // shows up in it.
    EXPECT_EQ(camera->GetProjection()._11, expected._11);
    man.SetViewportSize(800, 800);
    // Checked before the next GetProjection, which has to deliver the matrix for the new size.
    EXPECT_FALSE(camera->m_projectionValid);
    D3DXMatrixPerspectiveFovRH(&expected, 0.7853982f, 1.0f, 0.1f, 25000.0f);
    EXPECT_EQ(camera->GetProjection()._11, expected._11);
    man.Shutdown();
    EXPECT_EQ(man.GetActiveCamera(), nullptr);
    SharedCamera() = SharedCameraValues();
}

TEST(CameraMan, NumberedCamerasComeAndGo)
{
    CameraMan man;
    man.Initialize();
    Camera* defaultCamera = man.GetActiveCamera();
    ASSERT_EQ(defaultCamera, man.GetDefaultCamera());

    const int32_t first = man.CreateCamera();
    const int32_t second = man.CreateCamera();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(man.GetActiveCamera(), man.GetCamera(second));
    EXPECT_EQ(man.GetActiveCamera()->m_mode, Camera::FreeMode);
    EXPECT_FALSE(defaultCamera->m_active);
    EXPECT_FALSE(man.GetCamera(first)->m_active);

    man.RemoveCamera(second); // the highest id: the one before it
    EXPECT_EQ(man.GetActiveCamera(), man.GetCamera(first));
    EXPECT_TRUE(man.GetActiveCamera()->m_active);
    EXPECT_TRUE(man.IsNumberedCameraActive());

    // Cleared by hand so that the next call has something to restore.
    man.GetActiveCamera()->m_active = false;
    man.RemoveCamera(42); // no such camera: only the flag
    EXPECT_TRUE(man.GetActiveCamera()->m_active);

    man.RemoveCamera(first);
    EXPECT_EQ(man.GetActiveCamera(), defaultCamera);
    EXPECT_FALSE(man.IsNumberedCameraActive());
    EXPECT_EQ(man.CreateCamera(), 2); // ids are not reused
    man.Shutdown();
}

TEST(CameraMan, SaveCameraStateCopiesTheActiveCamera)
{
    CameraMan man;
    man.Initialize();
    man.GetActiveCamera()->m_yaw = 1.25f;
    man.GetActiveCamera()->m_eye = D3DXVECTOR3(1, 2, 3);
    man.SaveCameraState();
    EXPECT_EQ(man.GetSavedState().yaw, 1.25f);
    EXPECT_EQ(man.GetSavedState().eye.z, 3.0f);
    // The default camera orbits, unlike the numbered ones, which start in free mode.
    EXPECT_EQ(man.GetSavedState().mode, Camera::OrbitMode);
    man.Shutdown();
}
