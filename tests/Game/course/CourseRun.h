#pragma once
// The course played to the goal through the real executable, for the whole-game tests and the
// soak.
//
// The player's hands are the test pad, timed frame by frame. Their script is recorded from the
// logic tests' course runner (tests/Logic/CourseRunner.h), run through physics and game logic
// with the stick the pad gives: each frame's stick is rounded to the pad's numbers and turned
// into the direction the game makes of them, so the script holds what the real game will read.
// The game steps its physics once per frame and, on the frame clock, gives its logic 1/60 s per
// frame as the runner does, so the same frames of the same sticks carry the player along the
// same way, traffic and sweepers included, however slowly the machine draws.
//
// Usage (the session with SessionOptions::pad and ::frameClock, on the main menu):
//   std::string why;
//   const std::vector<GameTest::PadStep> script = GameTest::CourseScript(why); // once per process
//   GameTest::PlayToTheGoal(session, script, [&] { session.ClickAt(0.5f, 0.435f); }, why);
// The library is GameCourse; the recording needs THISTLEWICK_SOURCE_DIR, as the logic tests do.

#include "GameSession.h"

#include <functional>
#include <string>
#include <vector>

namespace GameTest
{
    // The runner's route from a fresh start to the goal as a pad script, starting with a second
    // standing on the start street; empty, with the reason in `why`, when the runner does not get
    // there. Takes several seconds: the route runs through physics and game logic.
    std::vector<PadStep> CourseScript(std::string& why);

    // The frames of play the script takes.
    long ScriptFrames(const std::vector<PadStep>& script);

    // Plays the script from the next start of play: plugs the pad in (a pad plugged in takes over
    // from the keyboard; the input system looks for pads four times a second of the game's time),
    // hands over the script, calls `start` (Start on the main menu, Play again, Restart on the
    // pause menu) and waits for the win screen: at most the script's frames at 5 frames a second,
    // and a little after the script has run out. False, with what the screen showed in `why`,
    // when the win screen does not come. The pad stays plugged in.
    bool PlayToTheGoal(GameSession& session, const std::vector<PadStep>& script, const std::function<void()>& start,
                       std::string& why);
}
