#include "Graphics/CameraMan.h"
#include "Graphics/Editor.h"

#include "Engine/Communications.h"

#include <gtest/gtest.h>

TEST(Editor, ListensToEditorEventsAndLetsThemGoWhenDestroyed)
{
    {
        Engine::Editor editor;
        editor.Initialize();
        EXPECT_EQ(editor.GetSelected(), nullptr);
        // The event type is valid while the overlay listens, and the overlay accepts it.
        EXPECT_TRUE(Engine::Send<Engine::EditorEvent>(true));
        EXPECT_TRUE(Engine::Send<Engine::EditorEvent>(false));
        editor.Render(); // dormant: draws nothing
        EXPECT_TRUE(editor.AddComponent(nullptr));
        EXPECT_EQ(editor.GetContainer(), nullptr);
    }
    // The destroyed overlay's listener went with it: delivering again calls nothing freed.
    Engine::Send<Engine::EditorEvent>(true);
}

TEST(CameraMan, AcceptsCameraEventsAndChangesNothing)
{
    CameraMan man;
    man.Initialize();
    Camera* active = man.GetActiveCamera();
    const float yaw = active->m_yaw;
    EXPECT_TRUE(Engine::Send<Engine::CameraEvent>(1, 'w'));
    EXPECT_EQ(man.GetActiveCamera(), active);
    EXPECT_EQ(active->m_yaw, yaw);
    EXPECT_FALSE(man.AddComponent(nullptr));
    man.Shutdown();
    man.Update(0.0f); // no camera left: nothing to update
}
