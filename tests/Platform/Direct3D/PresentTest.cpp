// Present: the back buffer scaled into the window with its shape kept and black bars around it,
// and the present parameters' Windowed flag deciding between a plain window and full screen.

#include <cmath>
#include <memory>
#include <string>

#include <SDL.h>
#include <epoxy/gl.h>

#include "Platform/Desktop.h"
#include "Platform/Direct3DReadback.h"
#include "Platform/NativeWindow.h"
#include "Platform/PresentArea.h"

#include <gtest/gtest.h>

namespace
{
    int Byte(float f) { return int(std::lround(f * 255.0f)); }

    TEST(FitPicture, KeepsTheShapeCentresAndLeavesBars)
    {
        struct Case
        {
            int pw, ph, ww, wh;
            Platform::PresentArea area;
        };
        const Case cases[] = {
            {1280, 720, 1920, 1080, {0, 0, 1920, 1080}},    // same shape: fills
            {1280, 720, 1280, 720, {0, 0, 1280, 720}},      // same size
            {1280, 1024, 1920, 1080, {285, 0, 1350, 1080}}, // narrower: bars at the sides
            {1280, 720, 1280, 1024, {0, 152, 1280, 720}},   // wider: bars above and below
            {1366, 768, 1920, 1080, {0, 0, 1920, 1079}},    // 1079.47 rounds down: a bar of one row
            {800, 600, 1, 1, {0, 0, 1, 1}},                 // tiny window
            {0, 600, 640, 480, {0, 0, 640, 480}},           // no picture: the whole window
            {640, 480, 0, 480, {0, 0, 0, 480}},             // no window: nothing to fit
        };
        for (const Case& c : cases)
        {
            const Platform::PresentArea a = Platform::FitPicture(c.pw, c.ph, c.ww, c.wh);
            EXPECT_EQ(a, c.area) << c.pw << "x" << c.ph << " in " << c.ww << "x" << c.wh << " gave " << a.x << ","
                                 << a.y << " " << a.width << "x" << a.height;
        }
    }

    class PresentTest : public ::testing::Test
    {
    protected:
        static constexpr int kWindowWidth = 64, kWindowHeight = 48;

        void SetUp() override
        {
            ASSERT_TRUE(Platform::StartVideo()) << Platform::LastVideoError();
            std::string error;
            window = Platform::NativeWindow::Create("Thistlewick", 0, 0, kWindowWidth, kWindowHeight, error);
            ASSERT_NE(window, nullptr) << error;
            d3d = Direct3DCreate9(D3D_SDK_VERSION);
            ASSERT_NE(d3d, nullptr);
        }

        void TearDown() override
        {
            if (device)
            {
                EXPECT_EQ(device->Release(), 0u);
            }
            if (d3d)
                d3d->Release();
            window.reset();
            Platform::EndVideo();
        }

        static D3DPRESENT_PARAMETERS Params(UINT width, UINT height, bool windowed)
        {
            D3DPRESENT_PARAMETERS pp;
            pp.BackBufferWidth = width;
            pp.BackBufferHeight = height;
            pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
            pp.Windowed = windowed ? TRUE : FALSE;
            pp.EnableAutoDepthStencil = TRUE;
            pp.AutoDepthStencilFormat = D3DFMT_D24S8;
            return pp;
        }

        void Create(UINT width, UINT height, bool windowed)
        {
            D3DPRESENT_PARAMETERS pp = Params(width, height, windowed);
            ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.get(),
                                        D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                      D3D_OK);
        }

        // The window as the next swap shows it, after a red back buffer was blitted into it (the
        // window's buffer is first filled green, so that a bar left unpainted shows).
        Platform::Pixels RedFrameInWindow()
        {
            device->EndExternalDrawing();
            device->BeginExternalDrawing();
            glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            device->EndExternalDrawing();
            device->Present(nullptr, nullptr, nullptr, nullptr);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0);
            device->BeginExternalDrawing();
            Platform::Pixels p;
            EXPECT_TRUE(Platform::ReadWindowPixels(device, p));
            device->EndExternalDrawing();
            return p;
        }

        // Waits for the window system to carry out a full-screen change (X11 answers asynchronously).
        bool DrawableBecomes(int width, int height)
        {
            for (int i = 0; i < 200; ++i)
            {
                SDL_PumpEvents();
                int w = 0, h = 0;
                SDL_GL_GetDrawableSize(window->SdlWindow(), &w, &h);
                if (w == width && h == height)
                    return true;
                SDL_Delay(10);
            }
            return false;
        }

        std::unique_ptr<Platform::NativeWindow> window;
        IDirect3D9* d3d = nullptr;
        IDirect3DDevice9* device = nullptr;
    };

    std::string ColourAt(const Platform::Pixels& p, int x, int y)
    {
        const float* c = p.At(UINT(x), UINT(y));
        const int r = Byte(c[0]), g = Byte(c[1]), b = Byte(c[2]);
        if (r == 255 && g == 0 && b == 0)
            return "red";
        if (r == 0 && g == 0 && b == 0)
            return "black";
        return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
    }

    TEST_F(PresentTest, TheBackBufferIsScaledIntoTheWindowBetweenBlackBars)
    {
        // A square back buffer in a 64 x 48 window: 48 x 48 in the middle, bars of 8 at the sides.
        Create(32, 32, true);
        RECT picture{}, whole{};
        device->GetPresentArea(&picture, &whole);
        EXPECT_EQ(picture.left, 8);
        EXPECT_EQ(picture.right, 56);
        EXPECT_EQ(picture.top, 0);
        EXPECT_EQ(picture.bottom, 48);
        EXPECT_EQ(whole.right, kWindowWidth);
        EXPECT_EQ(whole.bottom, kWindowHeight);

        Platform::Pixels p = RedFrameInWindow();
        ASSERT_EQ(p.width, UINT(kWindowWidth));
        for (int y : {0, 24, 47})
        {
            EXPECT_EQ(ColourAt(p, 0, y), "black") << "left bar, row " << y;
            EXPECT_EQ(ColourAt(p, 7, y), "black") << "left bar, row " << y;
            EXPECT_EQ(ColourAt(p, 8, y), "red") << "picture, row " << y;
            EXPECT_EQ(ColourAt(p, 55, y), "red") << "picture, row " << y;
            EXPECT_EQ(ColourAt(p, 56, y), "black") << "right bar, row " << y;
            EXPECT_EQ(ColourAt(p, 63, y), "black") << "right bar, row " << y;
        }

        // A wide one after a reset: 64 x 16 fills the width, bars of 16 above and below.
        D3DPRESENT_PARAMETERS pp = Params(64, 16, true);
        ASSERT_EQ(device->Reset(&pp), D3D_OK);
        p = RedFrameInWindow();
        for (int x : {0, 32, 63})
        {
            EXPECT_EQ(ColourAt(p, x, 15), "black") << "top bar, column " << x;
            EXPECT_EQ(ColourAt(p, x, 16), "red") << "picture, column " << x;
            EXPECT_EQ(ColourAt(p, x, 31), "red") << "picture, column " << x;
            EXPECT_EQ(ColourAt(p, x, 32), "black") << "bottom bar, column " << x;
        }

        // The window's own shape: the picture fills it, nothing is cleared around it.
        pp = Params(32, 24, true);
        ASSERT_EQ(device->Reset(&pp), D3D_OK);
        p = RedFrameInWindow();
        for (int x : {0, 63})
            for (int y : {0, 47})
                EXPECT_EQ(ColourAt(p, x, y), "red") << x << "," << y;
    }

    TEST_F(PresentTest, WindowedDecidesBetweenAPlainWindowAndTheDesktopsFullScreen)
    {
        int desktopWidth = 0, desktopHeight = 0;
        ASSERT_TRUE(Platform::GetDesktopSize(desktopWidth, desktopHeight));

        Create(kWindowWidth, kWindowHeight, false);
        EXPECT_TRUE(window->IsFullScreen()) << "full screen from the device's creation on";
        window->Show();
        ASSERT_TRUE(DrawableBecomes(desktopWidth, desktopHeight)) << "the window covers the display";
        SDL_DisplayMode mode;
        ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &mode), 0);
        EXPECT_EQ(mode.w, desktopWidth) << "the display keeps its mode";
        // The back buffer keeps its size and is scaled up to the display.
        Platform::Pixels p = RedFrameInWindow();
        ASSERT_EQ(p.width, UINT(desktopWidth));
        RECT picture{};
        device->GetPresentArea(&picture, nullptr);
        const Platform::PresentArea expected = Platform::FitPicture(kWindowWidth, kWindowHeight, desktopWidth, desktopHeight);
        EXPECT_EQ(picture.left, expected.x);
        EXPECT_EQ(picture.right - picture.left, expected.width);
        EXPECT_EQ(ColourAt(p, desktopWidth / 2, desktopHeight / 2), "red");
        if (expected.x > 0)
        {
            EXPECT_EQ(ColourAt(p, 0, desktopHeight / 2), "black");
        }

        // Windowed again at a reset: a plain window, back at its own size.
        D3DPRESENT_PARAMETERS pp = Params(kWindowWidth, kWindowHeight, true);
        ASSERT_EQ(device->Reset(&pp), D3D_OK);
        EXPECT_FALSE(window->IsFullScreen());
        EXPECT_TRUE(DrawableBecomes(kWindowWidth, kWindowHeight));

        // And full screen once more.
        pp.Windowed = FALSE;
        ASSERT_EQ(device->Reset(&pp), D3D_OK);
        EXPECT_TRUE(window->IsFullScreen());
        EXPECT_TRUE(DrawableBecomes(desktopWidth, desktopHeight));
    }
}
