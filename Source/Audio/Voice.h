#pragma once
// A voice: the component that gives a level object its sounds.
//
// Its record lists the sound files the object uses; Deserialize has the audio engine load each
// and keeps, per sound key, the channel that last played it. Play does not start a sound again
// while its last start still plays, so callers may ask for a sound every frame. The audio engine
// lists the voice while its object is active and moves its channels with the object
// (m_owner's position and velocity) every frame.
//
// Lifetime: made by the "Voice" creator, deleted by the factory; Shutdown (removal, clearing)
// stops its looping channels (ambient and music), which would otherwise play on where the object
// stood, and lets its one-shots play to their end: a coin removed in the frame it is picked up
// still sounds its pickup.

#include "Engine/Component.h"
#include "Engine/HashString.h"

#include "Platform/Sound.h"

#include <cstdint>
#include <map>
#include <set>

namespace Audio
{
    class Voice : public Engine::IComponent
    {
    public:
        static inline const Engine::HashString Family{"Audio::Voice"};

        explicit Voice(Engine::Object* owner) : Engine::IComponent(owner) {}
        ~Voice() override = default;

        void Shutdown() override;
        void Deserialize(ZReader& reader) override;
        uint32_t GetType() const override;

        void Play(uint32_t key);
        // The sound generator: every channel of the voice plays at volume v (the class group
        // still scales it).
        void SetVolume(float v);

        // Sound key -> the channel that last played it (null until first played here).
        std::map<uint32_t, Platform::Sound::Channel> m_channels;

    private:
        std::set<uint32_t> m_loopingKeys; // the keys of the record's ambient and music sounds
    };
}
