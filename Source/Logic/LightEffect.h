#pragma once
// A light effect: switches the lights of its level object, or the renderer's darkened level.
//
// Modes: 0 each entry of the player's trigger box (trigger value 2) toggles the object's model
// lights; 3 the same for the renderer's darkenLevel flag; 1 the lights blink with the data's
// period; 2 they blink with a period drawn anew at each switch, between 1 % and 100 % of the
// data's; 4 (the start value) and any other value: nothing. Periods in seconds.
//
// Record after the kind name "LightEffect": i32 mode; i32 on (exactly 1 is on); f32 period.

#include "Logic/AIB.h"

namespace Logic
{
    class LightEffect : public AIB
    {
    public:
        enum Mode : int
        {
            TriggerLights = 0,
            Blink = 1,
            RandomBlink = 2,
            TriggerDarken = 3,
            None = 4,
        };

        void Update(float dt) override;
        void Deserialize(ZReader& reader) override;
        void Reset() override;

        int m_mode = None;
        float m_timer = 0.0f;
        float m_period = 0.0f;
        float m_savedPeriod = 0.0f;
        bool m_on = true;
        bool m_savedOn = true;
        bool m_armed = true; // the next trigger contact toggles the light

    private:
        void UpdateTrigger();
        void UpdateBlink(float dt);
    };
}
