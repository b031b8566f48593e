// The game screen: the time left, the pause menu and its ways out, the lost-controller popup.

#include "GuiFixture.h"

#include "UI/GameScreen.h"

#include "Engine/FrameLoop.h"
#include "Engine/Globals.h"
#include "Engine/System.h"
#include "Engine/Timer.h"

#include <CEGUI/CEGUI.h>

#include <functional>
#include <utility>
#include <vector>

namespace UITest
{
    using GUI::ScreenId;

    // The text is rewritten by the frame, so each change of the fake player is followed by one.
    // 87.25 has an exact float value, which is why all six decimals can be compared as text.
    TEST_F(GuiTest, TimeLeftWithSixDecimals)
    {
        StartPlaying();
        ASSERT_NE(Find("Root/Timer"), nullptr);
        EXPECT_EQ(Find("Root/Timer")->getType(), "TaharezLook/StaticText");
        Frame();
        EXPECT_EQ(Find("Root/Timer")->getText(), "500000.000000") << "no player component";
        services->hasPlayer = true;
        services->timeLeft = 87.25f;
        Frame();
        EXPECT_EQ(Find("Root/Timer")->getText(), "87.250000");
        EXPECT_FALSE(Visible("Root/Pause"));
        EXPECT_FALSE(Visible("Root/LostControl"));
        EXPECT_FALSE(Visible("Root/Confirm"));
    }

    // The fixture's clock flips between stopped and running at every TimerEvent. A second pause
    // request that sent another one would start the world behind the open menu, which is what the
    // repeated send below looks for.
    TEST_F(GuiTest, PauseOpensTheMenuOnceAndResumeRunsTheWorld)
    {
        StartPlaying();
        EXPECT_EQ(events.notPauseEvents, 1) << "play began with the particles running";
        Engine::Send<Engine::PauseEvent>();
        EXPECT_TRUE(Visible("Root/Pause"));
        EXPECT_FALSE(WorldRunning());
        EXPECT_EQ(services->pauseToggles, 1);

        Engine::Send<Engine::PauseEvent>(); // already open: only shown again
        EXPECT_FALSE(WorldRunning());
        EXPECT_EQ(services->pauseToggles, 1);

        Click("Root/Pause/Resume");
        Frame();
        EXPECT_FALSE(Visible("Root/Pause"));
        EXPECT_TRUE(WorldRunning());
        EXPECT_EQ(services->pauseToggles, 2);
        EXPECT_EQ(events.notPauseEvents, 2);
        // Back in play the pointer is held again and recentred; the menu had needed it free.
        EXPECT_FALSE(services->cursorFree);
        EXPECT_TRUE(services->recentre);
    }

    TEST_F(GuiTest, OptionsAndBackKeepsTheWorldPaused)
    {
        StartPlaying();
        Engine::Send<Engine::PauseEvent>();
        // Both counts are taken after the pause, so the checks below see only what the trip to the
        // settings adds. WorldRunning alone would not do: two extra toggles cancel out and leave
        // the clock stopped.
        const int toggles = services->pauseToggles;
        const int timerEvents = events.timerEvents;
        Click("Root/Pause/Options");
        Frame();
        ASSERT_TRUE(Showing(ScreenId::Settings));
        Click("Root/Settings/Return");
        Frame();
        ASSERT_TRUE(Showing(ScreenId::Game));
        EXPECT_TRUE(Visible("Root/Pause")) << "the pause menu is shown again";
        EXPECT_FALSE(WorldRunning());
        EXPECT_EQ(services->pauseToggles, toggles) << "the audio stays paused";
        EXPECT_EQ(events.timerEvents, timerEvents);

        Click("Root/Pause/Resume");
        Frame();
        EXPECT_TRUE(WorldRunning());
        EXPECT_EQ(services->pauseToggles, toggles + 1);
    }

    // The Controls screen is also reached from the main menu, so Return has to know where it was
    // opened. From here it must lead back to the game with the pause menu still up.
    TEST_F(GuiTest, ControlsFromThePauseMenuReturnsToIt)
    {
        StartPlaying();
        Engine::Send<Engine::PauseEvent>();
        Click("Root/Pause/Controls");
        Frame();
        ASSERT_TRUE(Showing(ScreenId::Controls));
        EXPECT_EQ(Find("Root/Controls")->getProperty("Image"), "Controls/full_image");
        Click("Root/Return");
        Frame();
        EXPECT_TRUE(Showing(ScreenId::Game));
        EXPECT_TRUE(Visible("Root/Pause"));
        EXPECT_FALSE(WorldRunning());
    }

    TEST_F(GuiTest, RestartClosesTheMenuAndAsksForTheRestart)
    {
        StartPlaying();
        // Replaces the name stored by the load at start-up, so the name in the event can only come
        // from asking the services at restart.
        services->levelFile = "Prototype.level";
        Engine::Send<Engine::PauseEvent>();
        // Drops whatever was logged on the way into play; only the restart's own event may remain.
        events.cleans.clear();
        Click("Root/Pause/Restart");
        Frame();
        EXPECT_FALSE(Visible("Root/Pause"));
        EXPECT_TRUE(WorldRunning());
        ASSERT_EQ(events.cleans.size(), 1u);
        // The inner parentheses are needed: without them the macro would split its arguments at
        // the comma between the braces.
        EXPECT_EQ(events.cleans[0], (std::pair<std::string, int>{"Prototype.level", 0}));
    }

    // Takes both answers in turn. While the question is open the menu's buttons are disabled, and
    // No has to enable them again without sending a quit event.
    TEST_F(GuiTest, QuitConfirmationOfThePauseMenu)
    {
        StartPlaying();
        Engine::Send<Engine::PauseEvent>();
        Click("Root/Pause/Quit");
        Frame();
        EXPECT_TRUE(Visible("Root/Confirm"));
        EXPECT_FALSE(Enabled("Root/Pause/Resume"));
        Click("Root/Confirm/No");
        EXPECT_FALSE(Visible("Root/Confirm"));
        EXPECT_TRUE(Enabled("Root/Pause/Resume"));
        EXPECT_EQ(events.quitEvents, 0);
        Click("Root/Pause/Quit");
        Frame();
        Click("Root/Confirm/Yes");
        // Asks for at least one event and not for an exact number.
        EXPECT_GE(events.quitEvents, 1);
    }

    TEST_F(GuiTest, LostControllerPopup)
    {
        StartPlaying();
        Engine::Send<Engine::ControllerLost>();
        EXPECT_TRUE(Visible("Root/LostControl"));
        EXPECT_FALSE(WorldRunning());
        EXPECT_TRUE(services->cursorFree);
        const int timerEvents = events.timerEvents;
        // The count is compared because another TimerEvent here would set the world running under
        // the popup.
        Engine::Send<Engine::ControllerLost>(); // already showing: nothing
        EXPECT_EQ(events.timerEvents, timerEvents);

        Click("Root/LostControl/Ok");
        Frame();
        EXPECT_FALSE(Visible("Root/LostControl"));
        EXPECT_TRUE(WorldRunning());
        EXPECT_TRUE(services->recentre);
    }

    // Two windows can hold the world stopped at once. The popup must not toggle a clock that the
    // pause menu has already stopped, and closing it must not start the clock while the menu is
    // up. Only closing the last window resumes play.
    TEST_F(GuiTest, PadLostWhilePausedKeepsTheWorldStoppedBehindBothWindows)
    {
        StartPlaying();
        Engine::Send<Engine::PauseEvent>();
        ASSERT_FALSE(WorldRunning());
        Engine::Send<Engine::ControllerLost>();
        EXPECT_TRUE(Visible("Root/LostControl"));
        EXPECT_TRUE(Visible("Root/Pause"));
        EXPECT_FALSE(WorldRunning());
        Click("Root/LostControl/Ok");
        Frame();
        EXPECT_FALSE(WorldRunning()) << "the pause menu still shows";
        EXPECT_TRUE(services->cursorFree) << "and takes the pointer";
        Click("Root/Pause/Resume");
        Frame();
        EXPECT_TRUE(WorldRunning());
        EXPECT_FALSE(services->cursorFree);
    }

    // Escape while the popup shows, in the engine's frame order: the input step of a paused
    // frame sends the pause request, the frame loop then moves the stopped clock on.
    TEST_F(GuiTest, EscapeOverThePopupInAPausedFrameLeavesTheClockTrue)
    {
        // A minimal engine system that notes the time step of each update and can run one action
        // from inside it.
        struct Step : Engine::ISystem
        {
            std::function<void()> once;
            std::vector<float> dts;
            void Update(float dt) override
            {
                dts.push_back(dt);
                if (once)
                    std::exchange(once, nullptr)();
            }
            bool AddComponent(Engine::IComponent*) override { return true; }
            void RemoveComponent(Engine::IComponent*) override {}
        } input, world;

        StartPlaying();
        // The list for running frames. The world is in this list only, so it gets no updates from
        // the paused systems set below, and input is updated only while paused.
        std::vector<Engine::ISystem*> running{&world, manager.get()};
        Engine::FrameParts parts;
        parts.timer = Engine::g_timer;
        parts.events = Engine::EventManager::get();
        parts.updateList = &running;
        parts.paused.input = &input;
        parts.paused.userInterface = manager.get();
        // Goes through RunFrame and not the fixture's Frame, which would update the manager alone
        // and skip the order this test is about. 0.016 seconds move the fake counter by 16 ticks
        // of a millisecond.
        const auto frame = [&] {
            Advance(0.016);
            Engine::RunFrame(parts);
        };

        frame();
        Engine::Send<Engine::ControllerLost>();
        ASSERT_FALSE(WorldRunning());
        frame();
        // Armed between frames but run during the next one, so the pause request arrives in the
        // middle of a paused frame, with the popup already showing.
        input.once = [] { Engine::Send<Engine::PauseEvent>(); };
        frame();
        EXPECT_TRUE(Visible("Root/Pause"));
        EXPECT_FALSE(WorldRunning()) << "both windows show";

        Click("Root/LostControl/Ok");
        frame();
        EXPECT_FALSE(WorldRunning()) << "the pause menu still shows";
        Click("Root/Pause/Resume");
        frame();
        ASSERT_TRUE(WorldRunning());
        // Forgets the steps up to and including the frame that resumed, so that exactly the next
        // four are compared.
        world.dts.clear();
        for (int i = 0; i < 4; ++i)
            frame();
        // Compared exactly: if the clock had been left behind or moved on twice during the pause,
        // a step would differ from 16 ticks.
        EXPECT_EQ(world.dts, std::vector<float>(4, 0.016f)) << "running frames measure their time";

        // Shows that stop and resume have not changed places: with an odd number of toggles too
        // many, this request would start the world.
        Engine::Send<Engine::PauseEvent>();
        EXPECT_FALSE(WorldRunning()) << "the next pause stops the world again";
    }

    TEST_F(GuiTest, NoPopupWhileTheGameScreenIsNotShown)
    {
        StartAtMainMenu();
        const int timerEvents = events.timerEvents;
        Engine::Send<Engine::ControllerLost>();
        Engine::Send<Engine::PauseEvent>();
        // Two messages were sent, so if each had toggled the clock it would be running again and
        // look untouched. The count cannot be fooled that way.
        EXPECT_EQ(events.timerEvents, timerEvents);
        EXPECT_TRUE(Showing(ScreenId::MainMenu));
    }
}
