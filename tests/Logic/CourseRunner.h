#pragma once
// The Prototype course from content/ run from start to goal through physics and game logic by a
// scripted runner that only moves the stick and presses jump, as a player would: it waits for gaps
// in the traffic, hops the falling platforms, grinds the rail, kicks off the ride wall, rounds the
// guard, jumps the sewer water, slips between the sweepers and reaches the goal.
//
// The route is the one the course tests judge and the one the whole-game tests play through the
// real executable: a fixture that needs it derives from this one. PlayFrame() runs one frame with the
// hands in fakes.input (a fixture may pass them through what the real pad makes of them first);
// Passed() is told each section as the runner gets through it, for checks along the way.

#include "BehaviourFixture.h"
#include "PhysicsFixture.h"

#include "Logic/PlayerComponent.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

namespace LogicTest
{
    class CourseRunner : public WithPhysics<BehaviourFixture>
    {
    protected:
        enum class Section { Crossing, Roofs, Rail, RideWall, Guard, Sewer, Plaza };

        virtual void PlayFrame() { Frames(1); }
        virtual void Passed(Section) {}

        bool Grounded() const { return Player()->m_groundContacts > 0; }
        float X() const { return runner->m_position.x; }
        float Y() const { return runner->m_position.y; }
        float Z() const { return runner->m_position.z; }

        // Holds the stick toward (x, z) until the runner is within `reach` of it on x and z (or
        // until `until` holds, when given), at most `limit` frames; presses jump (one frame at a
        // time) whenever `jumpWhen` holds and it was not pressed in the last half second. False
        // when it did not get there.
        bool RunTo(float x, float z, int limit = 1200, const std::function<bool()>& jumpWhen = nullptr, float reach = 10.0f,
                   const std::function<bool()>& until = nullptr)
        {
            int sincePress = 100;
            for (int i = 0; i < limit; ++i)
            {
                const float dx = x - X(), dz = z - Z();
                const float length = std::sqrt(dx * dx + dz * dz);
                if (until ? until() : length < reach)
                {
                    fakes.input.move = D3DXVECTOR2(0, 0);
                    return true;
                }
                // At the start heading the stick's x pushes toward +x and its y toward -z.
                fakes.input.move = length > 0.0f ? D3DXVECTOR2(dx / length, -dz / length) : D3DXVECTOR2(0, 0);
                fakes.input.jump = sincePress > 30 && jumpWhen && jumpWhen();
                sincePress = fakes.input.jump ? 0 : sincePress + 1;
                PlayFrame();
                fakes.input.jump = false;
            }
            fakes.input.move = D3DXVECTOR2(0, 0);
            failure = "did not reach (" + std::to_string(x) + ", " + std::to_string(z) + ")";
            return false;
        }

        // Jumps from the ground inside a stretch of z (from > to: the course runs toward -z).
        std::function<bool()> JumpBetween(float from, float to)
        {
            return [this, from, to] { return Grounded() && Z() < from && Z() > to; };
        }

        void Stand(int count)
        {
            fakes.input.move = D3DXVECTOR2(0, 0);
            for (int i = 0; i < count; ++i)
                PlayFrame();
        }

        // Waits (at most `limit` frames) until none of the movers will come within `clearance` of
        // x = 0 in the next `seconds`, judged from their position and velocity along x.
        bool WaitForGap(std::initializer_list<const char*> movers, float seconds, float clearance, int limit = 900)
        {
            for (int i = 0; i < limit; ++i)
            {
                bool clear = true;
                for (const char* name : movers)
                {
                    const Engine::Object* m = Find(name);
                    for (float t = 0; t <= seconds && clear; t += 0.05f)
                        clear = std::fabs(m->m_position.x + m->m_velocity.x * t) > clearance;
                }
                if (clear)
                    return true;
                Stand(1);
            }
            failure = "no gap in the traffic";
            return false;
        }

        // The route from the start street to the goal, section by section. False, with the place
        // in `failure`, when the runner does not get through or a check along the way fails fatally.
        bool RunTheRoute()
        {
            // The start street to the crossing (stopping short of the first lane), then between
            // the cars of both lanes.
            if (!(RunTo(0, -375) && WaitForGap({"Car_1", "Car_2", "Car_3", "Car_4"}, 2.2f, 80.0f) && RunTo(0, -620)))
                return Failed("the crossing");
            if (!Through(Section::Crossing))
                return false;

            // Up the ramp onto roof A, over the gap to roof B, three falling platforms a running
            // jump apart to roof C.
            if (!(RunTo(0, -1300) && RunTo(0, -1640, 600, JumpBetween(-1425, -1450)) &&
                  RunTo(0, -1900, 600, JumpBetween(-1725, -1740), 20) &&
                  RunTo(-10, -2110, 600, JumpBetween(-1935, -1950), 20) &&
                  RunTo(10, -2320, 600, JumpBetween(-2145, -2160), 20) &&
                  RunTo(0, -2560, 600, JumpBetween(-2355, -2370), 20)))
                return Failed("the roofs and platforms");
            if (!Through(Section::Roofs))
                return false;

            // Onto the rail from roof C: it grinds across the gap to roof D.
            if (!RunTo(0, -3250, 900, JumpBetween(-2690, -2720)))
                return Failed("the rail");
            if (!Through(Section::Rail))
                return false;

            // Jump at the ride wall on the right: it kicks the runner up onto roof E, out of a
            // jump's reach (standing there, the runner is over 100 above the roof block's centre).
            const float roofE = Find("Roof_E")->m_position.y;
            if (!(RunTo(20, -3450, 600) &&
                  RunTo(120, -3700, 600, JumpBetween(-3610, -3650), 0, [&] { return Grounded() && Y() > roofE + 100.0f; })))
                return Failed("the ride wall");
            if (!Through(Section::RideWall))
                return false;

            // Down to the middle street; round the guard along the west sidewalk.
            if (!(RunTo(0, -3850) && RunTo(-170, -4150, 900, nullptr, 20) && RunTo(-170, -4500, 900, nullptr, 20) &&
                  RunTo(0, -4560, 900, nullptr, 20)))
                return Failed("the guard");
            if (!Through(Section::Guard))
                return false;

            // The sewer: sideways off the landing onto the west walkway (the water lies straight
            // on), over the water to the east one before the second crates, back west before the
            // third, out up the ramp.
            if (!(RunTo(0, -4830) && RunTo(-39, -4830, 600, nullptr, 0, [&] { return X() < -30.0f; }) &&
                  RunTo(-39, -4880) && RunTo(-39, -5120) &&
                  RunTo(39, -5200, 600, [&] { return Grounded() && X() > -28 && X() < -15; }, 0,
                        [&] { return Grounded() && X() > 25; }) &&
                  RunTo(39, -5320) &&
                  RunTo(-39, -5400, 600, [&] { return Grounded() && X() < 28 && X() > 15; }, 0,
                        [&] { return Grounded() && X() < -25; }) &&
                  RunTo(-39, -5560) && RunTo(0, -5620)))
                return Failed("the sewer");
            if (!Through(Section::Sewer))
                return false;

            // Up into the plaza, between the sweepers, into the goal.
            if (!(RunTo(0, -5950) && WaitForGap({"Sweeper_1"}, 1.2f, 60.0f) && RunTo(0, -6070) &&
                  WaitForGap({"Sweeper_2"}, 1.2f, 60.0f) &&
                  RunTo(0, -6300, 600, nullptr, 0, [&] { return !fakes.screens.changes.empty(); })))
                return Failed("the plaza");
            return Through(Section::Plaza);
        }

        // The player's object, set once the level is loaded.
        Engine::Object* runner = nullptr;
        std::string failure;

    private:
        bool Failed(const std::string& where)
        {
            failure = where + ": " + failure;
            return false;
        }
        bool Through(Section section)
        {
            Passed(section);
            if (::testing::Test::HasFatalFailure())
            {
                failure = "a check after a section failed";
                return false;
            }
            return true;
        }
    };
}
