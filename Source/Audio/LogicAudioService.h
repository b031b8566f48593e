#pragma once
// What game logic asks of the audio engine (Logic/Services.h): the listener, and the voice of an
// object. Header-only on purpose: only the engine object, which links both, includes it and
// installs it, so the audio library does not link game logic.

#include "Audio/AudioEngine.h"
#include "Audio/Voice.h"

#include "Engine/HashString.h"
#include "Engine/Object.h"

#include "Logic/Services.h"

namespace Audio
{
    class LogicAudioService : public Logic::IAudioService
    {
    public:
        void SetListener(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity, const D3DXVECTOR3& forward,
                         const D3DXVECTOR3& up) override
        {
            if (AudioEngine* audio = Engine::GetAudioEngine())
                audio->SetListener(position, velocity, forward, up);
        }

        bool HasVoice(Engine::Object& object) override { return VoiceOf(object) != nullptr; }

        void Play(Engine::Object& object, uint32_t soundKey) override
        {
            if (Voice* voice = VoiceOf(object))
                voice->Play(soundKey);
        }

        void SetVolume(Engine::Object& object, float volume) override
        {
            if (Voice* voice = VoiceOf(object))
                voice->SetVolume(volume);
        }

    private:
        static Voice* VoiceOf(Engine::Object& object)
        {
            return object.GetComponentAs<Voice>(Voice::Family);
        }
    };
}
