// What the screens draw: the GUI on the hidden window's framebuffer, read back.
// With THISTLEWICK_UI_SHOTS set to a folder, each drawn screen is also written there as a PNG.

#include "GuiFixture.h"

#include "Platform/HiddenGLWindow.h"

#include <CEGUI/CEGUI.h>
#include <epoxy/gl.h>

#include <png.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace UITest
{
    using GUI::ScreenId;

    namespace
    {
        struct Shot
        {
            std::vector<uint8_t> pixels;
            int width = 800, height = 600;
            const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
            // Mean brightness of the whole picture, 0 to 255.
            double Brightness() const
            {
                double sum = 0;
                for (size_t i = 0; i < pixels.size(); i += 4)
                    sum += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3.0;
                return sum / (pixels.size() / 4);
            }
            // Mean brightness inside a rectangle in GUI pixels, 0 to 255.
            double Brightness(const CEGUI::Rectf& r) const
            {
                double sum = 0;
                int count = 0;
                for (int y = std::max(0, int(r.top())); y < std::min(height, int(r.bottom())); ++y)
                    for (int x = std::max(0, int(r.left())); x < std::min(width, int(r.right())); ++x, ++count)
                        sum += (At(x, y)[0] + At(x, y)[1] + At(x, y)[2]) / 3.0;
                return count ? sum / count : 0.0;
            }
            // Mean difference from another picture inside a rectangle, 0 to 255.
            double Difference(const Shot& other, const CEGUI::Rectf& r) const
            {
                double sum = 0;
                int count = 0;
                for (int y = std::max(0, int(r.top())); y < std::min(height, int(r.bottom())); ++y)
                    for (int x = std::max(0, int(r.left())); x < std::min(width, int(r.right())); ++x, ++count)
                        for (int c = 0; c < 3; ++c)
                            sum += std::abs(At(x, y)[c] - other.At(x, y)[c]) / 3.0;
                return count ? sum / count : 0.0;
            }
            // The share of the pixels outside a rectangle that are drawn at all (not the cleared black).
            double DrawnOutside(const CEGUI::Rectf& r) const
            {
                int drawn = 0, count = 0;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        if (r.isPointInRect(CEGUI::Vector2f(float(x), float(y))))
                            continue;
                        ++count;
                        drawn += At(x, y)[0] + At(x, y)[1] + At(x, y)[2] > 30;
                    }
                return count ? double(drawn) / count : 0.0;
            }
        };
    }

    class RenderTest : public GuiTest
    {
    protected:
        Shot Draw(const std::string& name)
        {
            TestWindow()->Clear();
            manager->RenderUI();
            Shot shot;
            shot.pixels = TestWindow()->ReadPixels();
            if (const char* folder = std::getenv("THISTLEWICK_UI_SHOTS"))
            {
                png_image image{};
                image.version = PNG_IMAGE_VERSION;
                image.width = 800;
                image.height = 600;
                image.format = PNG_FORMAT_RGBA;
                png_image_write_to_file(&image, (std::string(folder) + "/" + name + ".png").c_str(), 0,
                                        shot.pixels.data(), 0, nullptr);
            }
            return shot;
        }
    };

    // Where the window shows a back buffer of another shape, the GUI draws into that area only
    // (its picture squeezed to the area's size, the bars left as they were) and window mouse
    // positions are taken relative to the area's corner.
    TEST_F(RenderTest, TheGuiFollowsTheAreaThatShowsTheBackBuffer)
    {
        StartAtMainMenu();
        const Shot whole = Draw("mainmenu-whole");
        services->area = GUI::GuiArea{100, 0, 600, 600, 600}; // a square picture in the 800 x 600 window
        const Shot boxed = Draw("mainmenu-boxed");
        EXPECT_EQ(manager->Area(), services->area);
        const CEGUI::Sizef display = CEGUI::System::getSingleton().getRenderer()->getDisplaySize();
        EXPECT_EQ(display.d_width, 600.0f);
        EXPECT_EQ(display.d_height, 600.0f);
        int drawnInBars = 0, drawnInside = 0;
        for (int y = 0; y < 600; y += 10)
            for (int x = 0; x < 800; x += 10)
            {
                const bool bar = x < 100 || x >= 700;
                const uint8_t* p = boxed.At(x, y);
                const bool drawn = p[0] + p[1] + p[2] > 30;
                (bar ? drawnInBars : drawnInside) += drawn ? 1 : 0;
            }
        EXPECT_EQ(drawnInBars, 0) << "the GUI drew over the bars";
        EXPECT_GT(drawnInside, 60 * 60 / 2) << "the menu's background fills the area";
        EXPECT_GT(whole.Brightness(), 10.0);

        // The window's middle is the area's middle: (400, 300) of the window is (300, 300) of the GUI.
        manager->InjectWindowMousePosition(400.0f, 300.0f);
        float x = 0.0f, y = 0.0f;
        manager->GetMouseCursor(x, y);
        EXPECT_EQ(x, 300.0f);
        EXPECT_EQ(y, 300.0f);
        // A click on the middle of Exit as the window shows it opens the confirmation.
        const CEGUI::Rectf exit = Find("Root/Exit")->getUnclippedOuterRect().get();
        manager->InjectWindowMousePosition(100.0f + exit.left() + exit.getWidth() / 2, exit.top() + exit.getHeight() / 2);
        manager->InjectMouseButtonDown(Engine::GuiMouseButton::Left);
        manager->InjectMouseButtonUp(Engine::GuiMouseButton::Left);
        Frame();
        EXPECT_TRUE(Visible("Root/Confirm")) << "the click missed Exit";
    }

    TEST_F(RenderTest, EveryScreenDrawsItsPicture)
    {
        Start();
        EXPECT_GT(Draw("corvane").Brightness(), 10.0) << "the school logo";
        manager->InjectKeyDown(0x39);
        Frame();
        Frame();
        ASSERT_TRUE(Showing(ScreenId::MainMenu));
        const Shot menu = Draw("mainmenu");
        EXPECT_GT(menu.Brightness(), 10.0);
        // The Start button's dark face is drawn over the background picture beside it.
        const CEGUI::Rectf start = Find("Root/Start")->getUnclippedOuterRect().get();
        const CEGUI::Rectf besideStart(start.left() - start.getWidth() - 10, start.top(), start.left() - 10, start.bottom());
        EXPECT_LT(menu.Brightness(start), menu.Brightness(besideStart) - 5.0) << "no button face";

        Click("Root/Exit");
        Frame();
        const Shot confirm = Draw("mainmenu-confirm");
        const CEGUI::Rectf question = Find("Root/Confirm")->getUnclippedOuterRect().get();
        EXPECT_GT(confirm.Difference(menu, question), 15.0) << "the confirmation is not drawn over the menu";
        Click("Root/Confirm/No");

        Click("Root/Settings");
        Frame();
        const Shot settings = Draw("settings");
        const CEGUI::Rectf settingsWindow = Find("Root/Settings")->getUnclippedOuterRect().get();
        // Settings draws its window over the world and nothing around it.
        EXPECT_GT(settings.Brightness(settingsWindow), 10.0) << "the settings window";
        EXPECT_LT(settings.DrawnOutside(settingsWindow), 0.01) << "settings covered the world around its window";
        Click("Root/Settings/Return");
        Frame();
        Click("Root/Help");
        Frame();
        EXPECT_GT(Draw("controls").Brightness(), 10.0);
        Click("Root/Return");
        Frame();

        Click("Root/Start");
        Frame();
        Frame();
        const Shot game = Draw("game");
        EXPECT_LT(game.Brightness(), menu.Brightness()) << "play shows the world, not a picture: only the time text";
        Engine::Send<Engine::PauseEvent>();
        const Shot pause = Draw("pause");
        const CEGUI::Rectf pauseWindow = Find("Root/Pause")->getUnclippedOuterRect().get();
        // The pause menu's window over the play screen, which shows around it as before.
        EXPECT_GT(pause.Brightness(pauseWindow), game.Brightness(pauseWindow) + 10.0) << "the pause menu";
        EXPECT_LE(pause.DrawnOutside(pauseWindow), game.DrawnOutside(pauseWindow) + 0.005) << "the pause menu covered the world";
        Click("Root/Pause/Credits");
        Frame();
        for (int i = 0; i < 200; ++i)
        {
            Frame(0.05f);
            manager->RenderUI(); // as every frame of the game does
        }
        EXPECT_GT(Draw("credits").Brightness(), game.Brightness()) << "the lines of the roll are drawn";
        manager->ChangeScreen(ScreenId::Win);
        EXPECT_GT(Draw("win").Brightness(), 10.0);
        manager->ChangeScreen(ScreenId::Lose);
        EXPECT_GT(Draw("lose").Brightness(), 10.0);
        manager->ChangeScreen(ScreenId::Loading);
        EXPECT_GT(Draw("loading").Brightness(), 10.0);
    }

    // A screen that says its picture hides the window (the renderer then draws no scene) must really
    // draw every pixel: over a window cleared to magenta, none is left. The others show the world.
    TEST_F(RenderTest, AScreenCoversTheWindowOnlyWhileItsPictureHidesEveryPixel)
    {
        const auto marked = [&] {
            glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            manager->RenderUI();
            const std::vector<uint8_t> pixels = TestWindow()->ReadPixels();
            size_t count = 0;
            for (size_t i = 0; i < pixels.size(); i += 4)
                count += pixels[i] == 255 && pixels[i + 1] == 0 && pixels[i + 2] == 255;
            return count;
        };
        const auto expectCovers = [&](const char* screen) {
            EXPECT_TRUE(manager->CoversWindow()) << screen;
            EXPECT_EQ(marked(), 0u) << screen;
        };

        Start();
        expectCovers("school logo");
        // A picture that is hidden, see-through or not stretched over the window hides nothing.
        CEGUI::Window* picture = Find("Root/Background");
        picture->setVisible(false);
        EXPECT_FALSE(manager->CoversWindow());
        picture->setVisible(true);
        picture->setAlpha(0.5f);
        EXPECT_FALSE(manager->CoversWindow());
        picture->setAlpha(1.0f);
        picture->setProperty("HorzFormatting", "CentreAligned");
        EXPECT_FALSE(manager->CoversWindow());
        picture->setProperty("HorzFormatting", "Stretched");
        picture->setArea(CEGUI::URect({0, 0}, {0, 0}, {0.5f, 0}, {1, 0}));
        EXPECT_FALSE(manager->CoversWindow());
        picture->setArea(CEGUI::URect({0, 0}, {0, 0}, {1, 0}, {1, 0}));
        expectCovers("school logo again");

        manager->ChangeScreen(ScreenId::TeamLogo);
        expectCovers("team logo");
        manager->InjectKeyDown(0x39);
        Frame();
        Frame();
        ASSERT_TRUE(Showing(ScreenId::MainMenu));
        expectCovers("main menu");
        Click("Root/Settings");
        Frame();
        EXPECT_FALSE(manager->CoversWindow()) << "settings";
        Click("Root/Settings/Return");
        Frame();
        Click("Root/Help");
        Frame();
        expectCovers("controls");
        Click("Root/Return");
        Frame();
        Click("Root/Start");
        Frame();
        Frame();
        ASSERT_TRUE(Showing(ScreenId::Game));
        EXPECT_FALSE(manager->CoversWindow()) << "play";
        EXPECT_GT(marked(), 0u) << "play";
        Engine::Send<Engine::PauseEvent>();
        EXPECT_FALSE(manager->CoversWindow()) << "pause menu";
        manager->ChangeScreen(ScreenId::Credits);
        EXPECT_FALSE(manager->CoversWindow()) << "credits";
        manager->ChangeScreen(ScreenId::Win);
        expectCovers("win");
        manager->ChangeScreen(ScreenId::Lose);
        expectCovers("lose");
        manager->ChangeScreen(ScreenId::Loading);
        expectCovers("loading");
    }
}
