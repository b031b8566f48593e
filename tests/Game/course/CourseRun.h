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

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace GameTest
{
    // How a caller waits: polls the condition until it holds, false when the limit passes
    // (GameSession::Until, or the soak's watching wait).
    using Waiter = std::function<bool(const std::function<bool()>&, std::chrono::milliseconds)>;

    // The runner's route from a fresh start to the goal as a pad script, starting with a second
    // standing on the start street; empty, with the reason in `why`, when the runner does not get
    // there. Takes several seconds: the route runs through physics and game logic.
    // `timeLeft`, when given, gets the time left on the clock at the goal.
    std::vector<PadStep> CourseScript(std::string& why, float* timeLeft = nullptr);

    // A run into something lethal after a checkpoint: the route up onto roof A (its checkpoint),
    // a wait there, then on without the jump to roof B, down into the acid between the roofs; the
    // player comes back on roof A. The clock as the game will show it, in seconds left.
    struct LethalRun
    {
        std::vector<PadStep> script; // empty, with the reason in `why`, when the run went otherwise
        float beforeDeath = 0.0f;    // in the frame before the respawn
        float afterRespawn = 0.0f;   // in the frame of the respawn: the time left at the checkpoint
        float atTheEnd = 0.0f;       // when the script has run out, standing on roof A
    };
    LethalRun LethalScript(std::string& why);

    // The frames of play the script takes.
    long ScriptFrames(const std::vector<PadStep>& script);

    // Plays the script from the next start of play: plugs the pad in (a pad plugged in takes over
    // from the keyboard; the input system looks for pads four times a second of the game's time),
    // hands over the script, calls `start` (Start on the main menu, Play again, Restart on the
    // pause menu) and waits until `arrived` holds: at most the script's frames at 5 frames a
    // second, and a little after the script has run out. False, with what the screen showed in
    // `why`, when it does not. The pad stays plugged in. `until` waits (session.Until when empty).
    bool PlayScript(GameSession& session, const std::vector<PadStep>& script, const std::function<void()>& start,
                    const std::function<bool()>& arrived, std::string& why, const Waiter& until = {});

    // PlayScript to the win screen.
    bool PlayToTheGoal(GameSession& session, const std::vector<PadStep>& script, const std::function<void()>& start,
                       std::string& why, const Waiter& until = {});
}
