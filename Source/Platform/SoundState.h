#pragma once
// Inside the sound system: the OpenAL objects behind System, its channel slots and its registry.
// Included by the sound system's own files only; game code sees Sound.h.

#include "Platform/Sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace Platform::Sound
{
    // One channel: an OpenAL source (made on first use and kept) and what plays on it.
    struct ChannelSlot
    {
        ALuint source = 0;
        uint32_t generation = 1;      // handed out while allocated; moves on when freed
        bool allocated = false;
        bool paused = false;
        Sound* sound = nullptr;
        ChannelGroup* group = nullptr;
        float volume = 1.0f;
        Vector position;
        Vector velocity;
    };

    // The source stopped by itself: its sound played to the end. A paused source, or one not
    // started yet, has not ended.
    inline bool HasEnded(const ChannelSlot& slot)
    {
        ALint state = AL_STOPPED;
        alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
        return state == AL_STOPPED;
    }

    inline bool Finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    struct SystemState
    {
        uint32_t serial = 0;
        bool initialized = false;
        OutputType output = OutputAutoDetect;

        // The default device, opened by getNumDrivers to see whether it plays and kept for init.
        bool probed = false;
        ALCdevice* probeDevice = nullptr;
        std::string driverName;

        ALCdevice* device = nullptr;
        ALCcontext* context = nullptr;
        bool loopback = false;
        LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

        int32_t sampleRate = 48000;
        float rolloffScale = 1.0f;

        std::vector<ChannelSlot> slots;
        size_t nextSlot = 0;          // where the search for a free slot starts (round robin)
        std::set<Sound*> sounds;
        std::set<ChannelGroup*> groups;

        // No output: time rendered so far is measured against this clock.
        std::chrono::steady_clock::time_point lastUpdate;
        double frameCarry = 0.0;
        std::vector<float> scratch;

        // Makes this system's context the current one (tests may hold two systems).
        void MakeCurrent() const
        {
            if (context && alcGetCurrentContext() != context)
                alcMakeContextCurrent(context);
        }
    };
}
