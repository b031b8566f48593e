// Display modes as a player meets them: the game starts in full screen, and the settings screen's
// Apply (nothing changed, a new size, full screen off and on) always leaves a picture that fills
// the window where it should, and clicks that land where the GUI is drawn. After each Apply the
// settings dialog is looked for at its place and a click on Return must lead back to the menu.
//
// Places on the screen are fractions of the window, from content/GUI/layouts (Settings.layout's
// dialog at 0.2 to 0.8 by 0.15 to 0.85 of the window, its children inside it).

#include "GameSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace
{
    using namespace GameTest;

    constexpr int kDesktopWidth = 1920;
    constexpr int kDesktopHeight = 1080;

    // The settings dialog's body colour (TaharezLook's frame window).
    constexpr Colour kDialog{20, 27, 56};

    class DisplayModes : public ::testing::Test
    {
    protected:
        void Start(bool windowed)
        {
            SessionOptions options;
            options.windowed = windowed;
            session = std::make_unique<GameSession>(options);
            ASSERT_TRUE(session->Ready()) << session->Error();
        }

        GameProcess& Game() { return session->Game(); }
        ScreenDriver& Screen() { return session->Screen(); }
        bool Until(const std::function<bool()>& condition, std::chrono::milliseconds limit)
        {
            return session->Until(condition, limit);
        }

        Frame Shot()
        {
            Screen().FindWindow("Thistlewick"); // its place and size may have changed
            return session->Shot();
        }

        int Width() const { return session->Width(); }
        int Height() const { return session->Height(); }
        bool WindowIs(int x, int y, int width, int height)
        {
            Screen().FindWindow("Thistlewick");
            const Rect r = Screen().WindowRect();
            return r.x == x && r.y == y && r.width == width && r.height == height;
        }
        std::string WindowText()
        {
            const Rect r = Screen().WindowRect();
            return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) + "," +
                   std::to_string(r.y);
        }

        // The pointer goes there first and rests, so that the GUI has heard where it is before
        // the button goes down, however slowly the game draws.
        void ClickAt(float x, float y)
        {
            Screen().FindWindow("Thistlewick");
            const int px = static_cast<int>(x * static_cast<float>(Width()));
            const int py = static_cast<int>(y * static_cast<float>(Height()));
            Screen().MovePointer(px, py);
            std::this_thread::sleep_for(300ms);
            Screen().Click(px, py);
        }

        Colour MeanAt(const Frame& frame, float x, float y) const
        {
            return frame.Mean(Fraction(frame.width, frame.height, x - 0.003f, y - 0.003f, x + 0.003f, y + 0.003f));
        }

        bool ShowsMenu(const Frame& frame) const { return session->Shows(frame, Picture::Menu); }

        // The settings dialog where the layout puts it: its body just inside its left, right and
        // bottom edges, and not just outside them. A picture drawn larger, smaller or shifted
        // puts the edges elsewhere.
        bool ShowsDialogInPlace(const Frame& frame, std::string& why) const
        {
            if (frame.Empty())
                return why = "no picture", false;
            struct Spot
            {
                float x, y;
                bool inside;
            };
            const Spot spots[] = {{0.21f, 0.5f, true},  {0.79f, 0.5f, true},  {0.5f, 0.83f, true},
                                  {0.19f, 0.5f, false}, {0.81f, 0.5f, false}, {0.5f, 0.87f, false}};
            for (const Spot& s : spots)
                if (Near(MeanAt(frame, s.x, s.y), kDialog, 6) != s.inside)
                {
                    why = "at " + std::to_string(s.x) + "," + std::to_string(s.y) + " the colour is " +
                          ToString(MeanAt(frame, s.x, s.y)) + (s.inside ? ", not the dialog's" : ", the dialog's");
                    return false;
                }
            return true;
        }

        void SkipToTheMenu()
        {
            std::string why;
            ASSERT_TRUE(session->SkipTheLogos(why)) << why;
        }

        void OpenTheDisplayTab()
        {
            ClickAt(0.5f, 0.705f); // "Root/Settings" of MainMenu.layout
            std::string why;
            ASSERT_TRUE(Until([&] { return ShowsDialogInPlace(Shot(), why); }, kStepLimit))
                << "the settings dialog did not show in its place: " << why << "\n" << Game().Output();
            ClickAt(0.28f, 0.278f); // the "Display" tab (its text keeps its pixel size at any window size)
            // The pointer leaves the tab: a frame that shows it gone was drawn after the click, so
            // the tab is on show however slowly the game draws. Its boxes are read with the
            // pointer there.
            const Frame clicked = Shot();
            const Rect tab = Fraction(Width(), Height(), 0.26f, 0.26f, 0.3f, 0.3f);
            Screen().MovePointer(Width() / 3, Height() / 2);
            ASSERT_TRUE(Until([&] { return Shot().CountDifferent(clicked, tab) > 0; }, kActLimit))
                << "no frame drawn after the Display tab was clicked";
            std::this_thread::sleep_for(1s);
        }

        // Apply, then the dialog must come back in its place in the window as it is now, and
        // Return must return to the menu.
        void ApplyThenReturn(const std::string& what)
        {
            ClickAt(0.648f, 0.786f); // "Root/Settings/Apply"
            std::this_thread::sleep_for(2s);
            std::string why;
            ASSERT_TRUE(Until([&] { return ShowsDialogInPlace(Shot(), why); }, kStepLimit))
                << what << ": the picture is not the dialog in its place (window " << WindowText() << "): " << why;
            ClickAt(0.352f, 0.786f); // "Root/Settings/Return"
            ASSERT_TRUE(Until([&] { return ShowsMenu(Shot()); }, kActLimit))
                << what << ": Return did not return to the menu (window " << WindowText() << ")";
        }

        // The box shows as it did in the frame before; the pictures are kept when it does not.
        void ExpectBoxAsIn(const Frame& before, const Rect& box, const std::string& what)
        {
            const Frame now = Shot();
            const int different = now.CountDifferent(before, box);
            EXPECT_EQ(different, 0) << what << " (the pictures are in " << THISTLEWICK_SHOT_DIR << "/DisplayModes)";
            if (different != 0)
            {
                std::filesystem::create_directories(std::string(THISTLEWICK_SHOT_DIR) + "/DisplayModes");
                before.WritePng(std::string(THISTLEWICK_SHOT_DIR) + "/DisplayModes/before.png");
                now.WritePng(std::string(THISTLEWICK_SHOT_DIR) + "/DisplayModes/now.png");
            }
        }

        // The "Full screen" check box's square, left of its text.
        Rect FullScreenBox() const { return Fraction(Width(), Height(), 0.42f, 0.62f, 0.435f, 0.66f); }

        std::unique_ptr<GameSession> session;
    };
}

// The player's start: full screen, the window over the whole display; Apply with nothing changed
// keeps it so.
TEST_F(DisplayModes, StartsInFullScreenAndApplyWithNothingChangedKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    // Shown at its windowed place first, then placed over the display.
    EXPECT_TRUE(Until([&] { return WindowIs(0, 0, kDesktopWidth, kDesktopHeight); }, kActLimit))
        << "the window is " << WindowText();
    ASSERT_NO_FATAL_FAILURE(SkipToTheMenu());
    ASSERT_NO_FATAL_FAILURE(OpenTheDisplayTab());
    ASSERT_NO_FATAL_FAILURE(ApplyThenReturn("Apply in full screen with nothing changed"));
    EXPECT_TRUE(WindowIs(0, 0, kDesktopWidth, kDesktopHeight)) << "the window is " << WindowText();
    Screen().RequestClose();
    EXPECT_TRUE(Game().WaitForExit(kStepLimit)) << Game().Output();
}

// From a plain window: Apply with nothing changed, a new size from the Resolution list, full
// screen on, full screen off. Each time the tab is built again, its box shows the true state.
TEST_F(DisplayModes, ApplyResizesAndSwitchesFullScreenWithAWorkingPicture)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    EXPECT_TRUE(WindowIs(480, 270, 1280, 720)) << "the window is " << WindowText();
    ASSERT_NO_FATAL_FAILURE(SkipToTheMenu());

    // Nothing changed: the window keeps its place and size.
    ASSERT_NO_FATAL_FAILURE(OpenTheDisplayTab());
    Rect box = FullScreenBox();
    const Frame unticked = Shot();
    ASSERT_NO_FATAL_FAILURE(ApplyThenReturn("Apply in a window with nothing changed"));
    EXPECT_TRUE(WindowIs(480, 270, 1280, 720)) << "the window is " << WindowText();

    // A new size from the list: the window takes it (kept on the display), the back buffer the
    // size rule's 1280 x 720, scaled up to the window.
    ASSERT_NO_FATAL_FAILURE(OpenTheDisplayTab());
    ExpectBoxAsIn(unticked, box, "the box shows full screen in a window");
    ClickAt(0.7125f, 0.364f); // the Resolution list's button
    std::this_thread::sleep_for(1s);
    ClickAt(0.469f, 0.408f); // its one item, the display's "1920 x 1080"
    std::this_thread::sleep_for(1s);
    ASSERT_NO_FATAL_FAILURE(ApplyThenReturn("A size from the list"));
    EXPECT_TRUE(WindowIs(0, 0, kDesktopWidth, kDesktopHeight)) << "the window is " << WindowText();

    // Full screen on, then off; the box is read with the pointer away from it.
    ASSERT_NO_FATAL_FAILURE(OpenTheDisplayTab());
    box = FullScreenBox();
    const Frame untickedBig = Shot();
    ClickAt(0.45f, 0.639f); // "Root/Settings/Tabs/Tab 2/FullScreen"
    Screen().MovePointer(Width() / 3, Height() / 2);
    ASSERT_TRUE(Until([&] { return Shot().CountDifferent(untickedBig, box) > 0; }, kActLimit)) << "the box did not tick";
    std::this_thread::sleep_for(1s);
    const Frame tickedBig = Shot();
    ASSERT_NO_FATAL_FAILURE(ApplyThenReturn("Full screen on"));
    EXPECT_TRUE(WindowIs(0, 0, kDesktopWidth, kDesktopHeight)) << "the window is " << WindowText();

    ASSERT_NO_FATAL_FAILURE(OpenTheDisplayTab());
    ExpectBoxAsIn(tickedBig, box, "the box does not show full screen");
    ClickAt(0.45f, 0.639f);
    Screen().MovePointer(Width() / 3, Height() / 2);
    ASSERT_TRUE(Until([&] { return Shot().CountDifferent(untickedBig, box) == 0; }, kActLimit))
        << "the box did not untick";
    ASSERT_NO_FATAL_FAILURE(ApplyThenReturn("Full screen off"));
    EXPECT_TRUE(WindowIs(0, 0, kDesktopWidth, kDesktopHeight)) << "the window is " << WindowText();
    ASSERT_NO_FATAL_FAILURE(OpenTheDisplayTab());
    ExpectBoxAsIn(untickedBig, box, "the box shows full screen after it was switched off");

    Screen().RequestClose();
    EXPECT_TRUE(Game().WaitForExit(kStepLimit)) << Game().Output();
}
