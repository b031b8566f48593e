// A walk through every screen of the game as a player walks it, through the real executable's
// input, each screen kept as a picture in the build tree (tests/GameShots/<test>/) and judged:
// it is a picture, not a cleared screen; it differs from the screen before where it should; and
// the windows the layouts place show up where they stand. Each test ends the game by another of
// the ways a player ends it, and each of those ends cleanly: exit code 0, nothing on standard error.

#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace GameTest;

// Both logos (the school's by time, the team's skipped by a key), the loading screen, the main
// menu, its exit confirmation with No and then with Yes, which ends the game.
TEST_F(Walk, LogosLoadingMenuAndExit)
{
    ASSERT_NO_FATAL_FAILURE(Begin());
    ASSERT_TRUE(Shows(Picture::SchoolLogo)) << "no school logo; top " << session->TopColour(session->Shot());
    const Frame school = Keep("school-logo");
    ASSERT_TRUE(Shows(Picture::TeamLogo)) << "the school logo did not give way to the team logo";
    const Frame team = Keep("team-logo");
    EXPECT_GT(team.CountDifferent(school, team.Whole()), team.Whole().Area() / 2);

    session->Screen().TapKey("space");
    // The loading screen: its picture, and the word LOADING coming up letter by letter.
    const Rect firstLetter = session->Area(0.17f, 0.78f, 0.23f, 0.86f);
    Frame loading;
    ASSERT_TRUE(session->Until([&] {
        loading = session->Shot();
        return session->Shows(loading, Picture::Menu) ||
               (session->Shows(loading, Picture::Loading) && loading.CountBrighter(firstLetter, 150) > 20);
    }, kStepLimit)) << "a key on the team logo did not lead on";
    if (session->Shows(loading, Picture::Loading))
    {
        Keep("loading", loading);
        EXPECT_GT(loading.CountDifferent(team, loading.Whole()), loading.Whole().Area() / 2);
        EXPECT_GT(loading.CountBrighter(firstLetter, 150), 20) << "the loading word's first letter is not drawn";
    }
    else
        ADD_FAILURE() << "the loading screen was not seen";

    ASSERT_TRUE(Shows(Picture::Menu)) << "no main menu after the level load";
    const Frame menu = Keep("main-menu");
    ExpectMenuButtons(menu);

    session->ClickAt(kMenuX, kMenuExit);
    ASSERT_TRUE(Opens(Dialog::Popup)) << "Exit did not open the confirmation";
    const Frame confirm = Keep("exit-confirmation");
    ExpectDrawn(confirm, session->Area(0.34f, 0.545f, 0.48f, 0.615f), "Yes");
    ExpectDrawn(confirm, session->Area(0.52f, 0.545f, 0.66f, 0.615f), "No");

    session->ClickAt(kNoX, kConfirmY);
    ASSERT_TRUE(Closes(Dialog::Popup)) << "No did not close the confirmation";
    EXPECT_TRUE(Restores(menu, session->Popup())) << "the menu is not whole again after No";
    Keep("exit-no");
    // The buttons work again: Exit opens the confirmation once more.
    session->ClickAt(kMenuX, kMenuExit);
    ASSERT_TRUE(Opens(Dialog::Popup)) << "Exit did not open the confirmation after No";
    session->ClickAt(kYesX, kConfirmY);
    ExpectCleanEnd();
}

// Settings from the main menu, each tab; a volume lowered is still lowered when the screen is
// opened again. The controls picture and its Return. Closing the window ends the game.
TEST_F(Walk, SettingsTabsVolumeAndControlsFromTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(Begin());
    ASSERT_NO_FATAL_FAILURE(ToTheMenu());

    const Rect tabContent = session->Area(0.225f, 0.31f, 0.775f, 0.72f);
    const Rect masterBar = session->Area(0.367f, 0.354f, 0.621f, 0.41f);
    session->ClickAt(kMenuX, kMenuSettings);
    ASSERT_TRUE(Opens(Dialog::Settings)) << "Settings did not open";
    const Frame sound = Keep("settings-sound");
    ExpectDrawn(sound, masterBar, "the master volume bar");

    session->ClickAt(kMasterMinusX, kMasterMinusY);
    ASSERT_TRUE(session->Until([&] { return session->Shot().CountDifferent(sound, masterBar) > 0; }, kActLimit))
        << "minus did not lower the master volume's bar";
    session->PointAt(0.05f, 0.05f);
    const Frame lowered = Keep("settings-sound-lowered");

    session->ClickAt(kDisplayTabX, kTabY);
    ASSERT_TRUE(session->DiffersFrom(lowered, tabContent, 0.02f, kActLimit)) << "the display tab did not open";
    const Frame display = Keep("settings-display");
    ExpectDrawn(display, session->Area(0.41f, 0.34f, 0.73f, 0.39f), "the display mode list");

    session->ClickAt(kControlsTabX, kTabY);
    ASSERT_TRUE(session->DiffersFrom(display, session->Area(0.225f, 0.31f, 0.5f, 0.72f), 0.001f, kActLimit))
        << "the controls tab did not open";
    Keep("settings-controls");

    session->ClickAt(kSettingsReturnX, kSettingsReturnY);
    ASSERT_TRUE(Shows(Picture::Menu)) << "Return did not lead back to the main menu";
    Keep("settings-returned");

    session->ClickAt(kMenuX, kMenuSettings);
    ASSERT_TRUE(Opens(Dialog::Settings)) << "Settings did not open again";
    session->PointAt(0.05f, 0.05f);
    ASSERT_TRUE(Restores(lowered, masterBar)) << "the lowered volume was not kept";
    Keep("settings-again");
    session->ClickAt(kSettingsReturnX, kSettingsReturnY);
    ASSERT_TRUE(Shows(Picture::Menu));

    session->ClickAt(kMenuX, kMenuControls);
    ASSERT_TRUE(Shows(Picture::Controls)) << "Controls did not show the controls picture";
    const Frame controls = Keep("controls-from-menu");
    ExpectDrawn(controls, session->Area(0.42f, 0.89f, 0.58f, 0.94f), "Return");
    session->ClickAt(kControlsReturnX, kControlsReturnY);
    ASSERT_TRUE(Shows(Picture::Menu)) << "Return did not lead back to the main menu";

    session->Screen().RequestClose();
    ExpectCleanEnd();
}

// Credits from the main menu roll over the level and lead into play; the clock counts down from
// the level's time. Credits from the pause menu lead back to it. Quit on the pause menu, with No
// and then with Yes, ends the game.
TEST_F(Walk, CreditsIntoPlayAndBackToThePause)
{
    ASSERT_NO_FATAL_FAILURE(Begin());
    ASSERT_NO_FATAL_FAILURE(ToTheMenu());
    const Frame menu = session->Shot();

    session->ClickAt(kMenuX, kMenuCredits);
    ASSERT_TRUE(session->Until([&] { return !session->ShowsNow(Picture::Menu); }, kActLimit)) << "no credits";
    const Frame credits = Keep("credits-from-menu");
    EXPECT_GT(credits.CountDifferent(menu, credits.Whole()), credits.Whole().Area() / 2);
    ExpectDrawn(credits, session->Area(0.85f, 0.905f, 0.97f, 0.955f), "Return");
    // The lines rise: the picture keeps changing.
    // The lines rise a step per frame at most, the camera jumps every 200 frames: a slow machine
    // takes its time.
    EXPECT_TRUE(session->Changes(session->Area(0.0f, 0.1f, 1.0f, 0.85f), kStepLimit)) << "the credits do not roll";

    session->ClickAt(kCreditsReturnX, kCreditsReturnY);
    ASSERT_TRUE(session->Changes(session->TimeText(), kStepLimit)) << "the credits did not lead into play";
    Keep("play-after-credits");
    const float first = ReadClock();
    EXPECT_GT(first, 0.0f);
    EXPECT_LE(first, 150.0f);
    std::this_thread::sleep_for(2s);
    const float later = ReadClock();
    EXPECT_LT(later, first) << "the clock does not count down";

    ASSERT_NO_FATAL_FAILURE(Pause());
    session->PointAt(0.05f, 0.05f);
    const Frame paused = Keep("pause-menu");
    ExpectPauseButtons(paused);

    session->ClickAt(0.5f, kPauseCredits);
    ASSERT_TRUE(Closes(Dialog::PauseMenu)) << "Credits on the pause menu did not roll the credits";
    Keep("credits-from-pause");
    session->ClickAt(kCreditsReturnX, kCreditsReturnY);
    session->PointAt(0.05f, 0.05f);
    ASSERT_NO_FATAL_FAILURE(ExpectBackOnThePauseMenu("the credits"));
    Keep("pause-after-credits");

    session->ClickAt(0.5f, kPauseQuit);
    ASSERT_TRUE(Opens(Dialog::Popup)) << "Quit did not open the confirmation";
    Keep("quit-confirmation");
    session->ClickAt(kNoX, kConfirmY);
    session->PointAt(0.05f, 0.05f);
    ASSERT_TRUE(Closes(Dialog::Popup)) << "No did not close the confirmation";
    ASSERT_TRUE(session->ShowsNow(Dialog::PauseMenu)) << "No did not lead back to the pause menu";
    Keep("quit-no");
    session->ClickAt(0.5f, kPauseQuit);
    ASSERT_TRUE(Opens(Dialog::Popup)) << "Quit did not open the confirmation after No";
    session->ClickAt(kYesX, kConfirmY);
    ExpectCleanEnd();
}

// The pause menu's Controls and Options lead back to it with the world still paused; Resume
// runs the clock again; Restart fills it up again. SIGTERM ends the game.
TEST_F(Walk, PauseMenuButtons)
{
    ASSERT_NO_FATAL_FAILURE(Begin());
    ASSERT_NO_FATAL_FAILURE(ToTheMenu());
    ASSERT_NO_FATAL_FAILURE(Play());
    Keep("playing");

    ASSERT_NO_FATAL_FAILURE(Pause());
    session->PointAt(0.05f, 0.05f);
    Keep("paused");

    session->ClickAt(0.5f, kPauseControls);
    ASSERT_TRUE(Shows(Picture::Controls)) << "Controls on the pause menu did not show the controls picture";
    Keep("controls-from-pause");
    session->ClickAt(kControlsReturnX, kControlsReturnY);
    session->PointAt(0.05f, 0.05f);
    ASSERT_NO_FATAL_FAILURE(ExpectBackOnThePauseMenu("the controls"));

    session->ClickAt(0.5f, kPauseOptions);
    ASSERT_TRUE(Opens(Dialog::Settings)) << "Options did not open the settings";
    Keep("settings-from-pause");
    session->ClickAt(kSettingsReturnX, kSettingsReturnY);
    session->PointAt(0.05f, 0.05f);
    ASSERT_NO_FATAL_FAILURE(ExpectBackOnThePauseMenu("the settings"));

    const float pausedAt = ReadClock();
    session->ClickAt(0.5f, kPauseResume);
    ASSERT_TRUE(Closes(Dialog::PauseMenu)) << "Resume did not close the pause menu";
    std::this_thread::sleep_for(2s);
    const float resumed = ReadClock();
    EXPECT_LT(resumed, pausedAt) << "the clock does not run after Resume";
    Keep("resumed");

    ASSERT_NO_FATAL_FAILURE(Pause());
    session->ClickAt(0.5f, kPauseRestart);
    ASSERT_TRUE(Closes(Dialog::PauseMenu)) << "Restart did not close the pause menu";
    // The level restarts at the factory's next update.
    float restarted = 0.0f;
    EXPECT_TRUE(session->Until([&] { return (restarted = session->TimeLeft().value_or(0.0f)) > resumed + 1.0f; }, kActLimit))
        << "Restart did not fill the clock again: " << restarted << " s left after " << resumed << " s";
    Keep("restarted");

    session->Game().Terminate();
    ExpectCleanEnd();
}

// Play with the keyboard and the mouse: Space jumps, the mouse turns the view, W runs.
TEST_F(Walk, KeyboardAndMousePlay)
{
    ASSERT_NO_FATAL_FAILURE(Begin());
    ASSERT_NO_FATAL_FAILURE(ToTheMenu());
    ASSERT_NO_FATAL_FAILURE(Play());

    const Frame rest = session->Shot();
    ASSERT_TRUE(session->HoldKeyUntil("space", [&] {
        return session->Shot().VerticalShiftFrom(rest, session->LeftEdge(), 40) >= 4;
    }, kActLimit)) << "Space did not lift the camera";
    Keep("keyboard-jump");
    ASSERT_TRUE(session->Settles(session->LeftEdge(), kStepLimit)) << "the player did not land";

    const Frame still = session->Shot();
    bool turned = false;
    for (int step = 0; step < 40 && !turned; ++step)
    {
        session->PointAt(0.5f + 0.01f * static_cast<float>(step % 10), 0.5f);
        turned = session->DiffersFrom(still, session->LeftEdge(), 0.2f, 250ms);
    }
    EXPECT_TRUE(turned) << "the mouse did not turn the view";
    Keep("mouse-look");

    const Frame turnedAway = session->Shot();
    ASSERT_TRUE(session->HoldKeyUntil("w", [&] {
        return session->Shot().CountDifferent(turnedAway, session->LeftEdge()) > session->LeftEdge().Area() / 5;
    }, kActLimit)) << "W did not run";
    Keep("keyboard-run");

    session->Screen().RequestClose();
    ExpectCleanEnd();
}

// Play with the test pad, plugged in during play: it takes over from the keyboard, A jumps, Start
// pauses, the left stick runs. Unplugged, the game stops its clock and shows the lost-controller
// popup; Ok gives play back to the keyboard. Plugged in again, the pad plays on.
TEST_F(Walk, PadPlayLostControllerAndPlugBack)
{
    SessionOptions options;
    options.pad = true;
    ASSERT_NO_FATAL_FAILURE(Begin(options));
    ASSERT_NO_FATAL_FAILURE(ToTheMenu());
    ASSERT_NO_FATAL_FAILURE(Play());

    auto padJumps = [&](const std::string& when) {
        ASSERT_TRUE(session->Settles(session->LeftEdge(), kStepLimit)) << "the scene does not rest " << when;
        const Frame rest = session->Shot();
        session->PadButton(PadKey::A, true);
        const bool rose = session->Until([&] {
            return session->Shot().VerticalShiftFrom(rest, session->LeftEdge(), 40) >= 4;
        }, kActLimit);
        session->PadButton(PadKey::A, false);
        ASSERT_TRUE(rose) << "A on the pad did not jump " << when;
        // Landed: the camera is back at the height it jumped from.
        ASSERT_TRUE(session->Until([&] { return session->Shot().VerticalShiftFrom(rest, session->LeftEdge(), 40) == 0; },
                                   kStepLimit)) << "the player did not land " << when;
    };
    // Unplugged, the pad leaves the popup over a stopped clock; Ok runs the clock again.
    // The screens update the time text after the frame is drawn, so the frame that first shows the
    // popup still shows the time of the frame before, and on a slow machine a frame lasts up to a
    // second. The clock is therefore read from frames known to be drawn later: those showing the
    // pointer, moved there after, over the popup's plain strip.
    const Rect strip = session->Area(0.307f, 0.42f, 0.318f, 0.62f);
    auto pointerOverPopup = [&](Frame& seen) {
        session->PointAt(0.309f, 0.5f);
        return session->Until([&] {
            seen = session->Shot();
            return !seen.Empty() && !seen.Flat(strip, 6) && !session->Shows(seen, Dialog::Popup) &&
                   session->TimeLeftIn(seen).has_value();
        }, kActLimit);
    };
    auto padLost = [&](const std::string& name) {
        ASSERT_TRUE(session->PadUnplug());
        ASSERT_TRUE(Opens(Dialog::Popup)) << "no lost-controller popup (" << name << ")";
        Frame later;
        ASSERT_TRUE(pointerOverPopup(later)) << "no pointer over the lost-controller popup (" << name << ")";
        const float stopped = session->TimeLeftIn(later).value_or(-1.0f);
        session->PointAt(0.05f, 0.05f);
        ASSERT_TRUE(Opens(Dialog::Popup)) << "the pointer did not leave the popup (" << name << ")";
        const Frame popup = Keep(name);
        ExpectDrawn(popup, session->Area(0.44f, 0.555f, 0.56f, 0.61f), "Ok");
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(pointerOverPopup(later)) << "no pointer over the lost-controller popup (" << name << ")";
        EXPECT_EQ(session->TimeLeftIn(later).value_or(-1.0f), stopped)
            << "the clock runs behind the lost-controller popup (" << name << ")";
        session->ClickAt(0.5f, 0.58f);
        ASSERT_TRUE(Closes(Dialog::Popup)) << "Ok did not close the popup (" << name << ")";
        EXPECT_TRUE(session->Until([&] { return session->TimeLeft().value_or(stopped) < stopped; }, kActLimit))
            << "the clock does not run after Ok (" << name << "): " << session->TimeTextRead();
    };

    ASSERT_TRUE(session->PadPlug());
    ASSERT_NO_FATAL_FAILURE(padJumps("after the pad was plugged in"));
    Keep("pad-jumped");

    session->PadButton(PadKey::Start, true);
    const bool paused = Opens(Dialog::PauseMenu);
    session->PadButton(PadKey::Start, false);
    ASSERT_TRUE(paused) << "Start on the pad did not pause";
    Keep("pad-paused");
    session->ClickAt(0.5f, kPauseResume);
    ASSERT_TRUE(Closes(Dialog::PauseMenu)) << "Resume did not close the pause menu";

    ASSERT_NO_FATAL_FAILURE(padLost("lost-controller"));
    ASSERT_TRUE(session->PadPlug());
    ASSERT_NO_FATAL_FAILURE(padJumps("after the pad was plugged in again"));
    Keep("pad-back");

    const Frame landed = session->Shot();
    session->PadAxis(PadStick::LeftY, -32767); // SDL's stick: up is negative
    const bool ran = session->DiffersFrom(landed, session->LeftEdge(), 0.2f, kActLimit);
    session->PadAxis(PadStick::LeftY, 0);
    ASSERT_TRUE(ran) << "the left stick did not run";
    Keep("pad-run");

    ASSERT_NO_FATAL_FAILURE(padLost("lost-controller-again"));
    const Frame keyboard = session->Shot();
    ASSERT_TRUE(session->HoldKeyUntil("w", [&] {
        return session->Shot().CountDifferent(keyboard, session->LeftEdge()) > session->LeftEdge().Area() / 5;
    }, kActLimit)) << "the keyboard does not play after the pad was lost";

    session->Screen().RequestClose();
    ExpectCleanEnd();
}
