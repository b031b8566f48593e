#pragma once
// The sound generator: the logic component (creator "SoundGenerator", family
// "AI::SoundGenerator") that plays one sound of its object's voice at listed times of the game
// clock and can make that voice's volume follow the player's speed.
//
// The times are whole seconds of game logic's running clock, which a restart does not reset; at
// most one listed time passes per update, so after a restart the times already past play again,
// one per update, until the list has caught up with the clock. After the last time it is silent
// (nothing sets m_repeat).
//
// Record after the creator name "SoundGenerator": i32 volume flag (non-zero: the volume follows
// the player's speed factor, at least 0.1); string sound file name; i32 count n; n × (string not
// used, i32 time).

#include "Logic/IGameLogicComponent.h"

#include "Engine/HashString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Logic
{
    class SoundGenerator : public IGameLogicComponent
    {
    public:
        static inline const Engine::HashString Family{"AI::SoundGenerator"};
        static constexpr float kMinVolume = 0.1f;

        explicit SoundGenerator(Engine::Object* owner) : IGameLogicComponent(owner) {}

        void Reset() override { m_next = 0; }
        void Deserialize(ZReader& reader) override;
        uint32_t GetType() const override { return Family.GetHash(); }
        void Update(float dt) override;

        int32_t m_scaleVolume = 0;
        uint32_t m_soundKey = 0;
        bool m_repeat = false;
        size_t m_next = 0; // index into m_times; past the end when all have played
        std::vector<int32_t> m_times;
    };
}
