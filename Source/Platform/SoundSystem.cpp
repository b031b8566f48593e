/*
 * Plays sound files through OpenAL: createSound decodes a file into a buffer, playSound attaches
 * it to one of a fixed set of channel slots, and update frees slots whose sound has ended. The
 * game holds a channel as a serial, slot index and generation, which FindSlot checks before giving
 * access to the slot. Output type and sample rate are set before init, and sounds can be created
 * or played only after it. OpenAL calls act on the current context, so helpers such as FreeSlot
 * and ApplyGain rely on their caller having selected it. release ends everything, the object
 * included.
 */
#include "Platform/SoundState.h"

#include "Platform/SoundDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace Platform::Sound
{
    namespace
    {
        // OpenAL Soft's own device that plays to nowhere; it is not a sound driver to the game.
        constexpr const char* NullDeviceName = "No Output";
        // Longest span one update renders without output; a longer stall is simply skipped.
        constexpr double MaxRenderSeconds = 10.0;
        // Bounds the scratch buffer: 4096 stereo float frames take 32768 bytes, however long the
        // span to render.
        constexpr int32_t RenderChunkFrames = 4096;

        // Maps serials to live systems without owning them. The map is built on first use, so a
        // System constructed during static initialization still finds it ready.
        std::unordered_map<uint32_t, System*>& Registry()
        {
            static std::unordered_map<uint32_t, System*> systems;
            return systems;
        }
        uint32_t g_nextSerial = 1;

        float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
        Vector Cross(const Vector& a, const Vector& b)
        {
            // The result is the zero vector when a and b are parallel, which the listener's axis
            // check relies on.
            return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        }
    }

    // The caller ends the new system with release, which also deletes it.
    Result SystemCreate(System** system)
    {
        if (!system)
            return ResultInvalidParam;
        *system = new System();
        return ResultOk;
    }

    System::System() : m_state(std::make_unique<SystemState>())
    {
        m_state->serial = g_nextSerial++;
        // The counter skips 0 when it wraps, so no system carries serial 0.
        if (g_nextSerial == 0)
            g_nextSerial = 1;
        Registry()[m_state->serial] = this;
    }

    System::~System()
    {
        Registry().erase(m_state->serial);
    }

    // Lets a handle name its system by number: once the system is gone the lookup gives null
    // instead of a dangling pointer.
    System* System::FromSerial(uint32_t serial)
    {
        auto it = Registry().find(serial);
        return it == Registry().end() ? nullptr : it->second;
    }

    Result System::getVersion(uint32_t* version) const
    {
        if (!version)
            return ResultInvalidParam;
        *version = Version;
        return ResultOk;
    }

    // Counts one driver when the default device opens and is a real one. The device stays open in
    // probeDevice so that init can take it over.
    Result System::getNumDrivers(int32_t* count)
    {
        if (!count)
            return ResultInvalidParam;
        if (!m_state->probed && !m_state->initialized)
        {
            // Set before the attempt, so a failed open is remembered too and later calls do not
            // try again.
            m_state->probed = true;
            if (ALCdevice* device = alcOpenDevice(nullptr))
            {
                const char* name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
                if (!name)
                    name = alcGetString(device, ALC_DEVICE_SPECIFIER);
                // Closing the null device leaves probeDevice empty, so the count is 0.
                if (name && std::strcmp(name, NullDeviceName) == 0)
                    alcCloseDevice(device);
                else
                {
                    m_state->probeDevice = device;
                    m_state->driverName = name ? name : "";
                }
            }
        }
        *count = m_state->probeDevice ? 1 : 0;
        return ResultOk;
    }

    // Probes first, because that is what fills driverName. A long name is cut to fit with its
    // terminator: with nameLength 8, a 20-character name keeps 7 characters.
    Result System::getDriverInfo(int32_t driver, char* name, int32_t nameLength)
    {
        int32_t count = 0;
        getNumDrivers(&count);
        if (driver < 0 || driver >= count || !name || nameLength <= 0)
            return ResultInvalidParam;
        const size_t n = std::min(m_state->driverName.size(), static_cast<size_t>(nameLength - 1));
        std::memcpy(name, m_state->driverName.data(), n);
        name[n] = '\0';
        return ResultOk;
    }

    // Either output pointer may be null when the caller does not want that value.
    Result System::getDriverCaps(int32_t driver, uint32_t* caps, SpeakerMode* controlPanelSpeakerMode)
    {
        int32_t count = 0;
        getNumDrivers(&count);
        if (driver < 0 || driver >= count)
            return ResultInvalidParam;
        // OpenAL Soft mixes in software for every device: nothing is emulated on top of hardware.
        if (caps)
            *caps = 0;
        if (controlPanelSpeakerMode)
            *controlPanelSpeakerMode = SpeakerModeStereo;
        return ResultOk;
    }

    Result System::setOutput(OutputType output)
    {
        if (m_state->initialized)
            return ResultInitialized;
        // These two types are the ones init can open; the rest are refused here.
        if (output != OutputAutoDetect && output != OutputNoSound)
            return ResultInvalidParam;
        m_state->output = output;
        return ResultOk;
    }

    Result System::getOutput(OutputType* output) const
    {
        if (!output)
            return ResultInvalidParam;
        *output = m_state->output;
        return ResultOk;
    }

    // The mode is range-checked but not stored. The no-sound output renders stereo whatever is
    // passed.
    Result System::setSpeakerMode(SpeakerMode mode)
    {
        if (m_state->initialized)
            return ResultInitialized;
        if (mode < SpeakerModeRaw || mode > SpeakerModeStereo)
            return ResultInvalidParam;
        return ResultOk;
    }

    // The sizes are checked but not stored, so they do not reach the device init opens.
    Result System::setDSPBufferSize(uint32_t bufferLength, int32_t bufferCount)
    {
        if (m_state->initialized)
            return ResultInitialized;
        if (bufferLength == 0 || bufferCount <= 0)
            return ResultInvalidParam;
        return ResultOk;
    }

    Result System::setSoftwareFormat(int32_t sampleRate, SampleFormat format, int32_t outputChannels,
                                     int32_t inputChannels, Resampler resampler)
    {
        if (m_state->initialized)
            return ResultInitialized;
        if (sampleRate < 8000 || sampleRate > 192000 || outputChannels < 0 || inputChannels < 0 ||
            (format != SampleFormatPcm16 && format != SampleFormatPcmFloat) ||
            (resampler != ResamplerNoInterp && resampler != ResamplerLinear))
            return ResultInvalidParam;
        // OpenAL Soft mixes in floats with its own resampler: only the rate carries over.
        m_state->sampleRate = sampleRate;
        return ResultOk;
    }

    // Opens the device and context and sizes the slots. initialized is set last, so a failed
    // attempt leaves the system uninitialized.
    Result System::init(int32_t maxChannels, uint32_t)
    {
        SystemState& s = *m_state;
        if (s.initialized)
            return ResultInitialized;
        if (maxChannels <= 0 || maxChannels > 4096)
            return ResultInvalidParam;

        // Passed as both the mono and the stereo hint, so that either kind of sound may fill every
        // channel.
        const ALCint sources = maxChannels;
        if (s.output == OutputNoSound)
        {
            // The no-sound path renders through a loopback device, so a playback device left from
            // probing is of no use and is closed.
            if (s.probeDevice)
            {
                alcCloseDevice(s.probeDevice);
                s.probeDevice = nullptr;
            }
            // The loopback calls belong to an OpenAL Soft extension and are looked up at run time;
            // without them there is no silent output.
            auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            s.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            if (!openLoopback || !s.renderSamples)
                return ResultOutputInit;
            s.device = openLoopback(nullptr);
            if (!s.device)
                return ResultOutputInit;
            // Stereo float is the layout renderNoOutput sizes its buffer for: two floats per
            // frame. Change the two together. The list ends with 0.
            const ALCint attributes[] = {ALC_FREQUENCY, s.sampleRate, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                         ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_HRTF_SOFT, ALC_FALSE,
                                         ALC_MONO_SOURCES, sources, ALC_STEREO_SOURCES, sources, 0};
            s.context = alcCreateContext(s.device, attributes);
            s.loopback = true;
        }
        else
        {
            s.device = s.probeDevice ? s.probeDevice : alcOpenDevice(nullptr);
            // Ownership has moved to device. Were the pointer kept, release would close the same
            // device twice.
            s.probeDevice = nullptr;
            if (!s.device)
                return ResultOutputInit;
            const ALCint attributes[] = {ALC_FREQUENCY, s.sampleRate, ALC_MONO_SOURCES, sources,
                                         ALC_STEREO_SOURCES, sources, 0};
            s.context = alcCreateContext(s.device, attributes);
        }
        if (!s.context)
        {
            // Undoes the device step, so that a later init does not find a half-open output.
            alcCloseDevice(s.device);
            s.device = nullptr;
            s.loopback = false;
            return ResultOutputInit;
        }
        alcMakeContextCurrent(s.context);
        // Gain falls as reference distance over distance, clamped at both ends. With reference 1,
        // maximum 100 and rolloff 1, a source at 4 plays at 0.25, and beyond 100 it stays at 0.01.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        // The vector keeps this size until release, so a pointer to a slot stays valid while the
        // system lives.
        s.slots.resize(static_cast<size_t>(maxChannels));
        // Starts the silent clock here, so the first update renders the time since init.
        s.lastUpdate = std::chrono::steady_clock::now();
        s.initialized = true;
        return ResultOk;
    }

    Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
    {
        if (!m_state->initialized)
            return ResultUninitialized;
        // The comparisons are negated so that NaN, which fails every comparison, is refused as
        // well.
        if (!(dopplerScale >= 0) || !(distanceFactor > 0) || !(rolloffScale >= 0) || !std::isfinite(dopplerScale) ||
            !std::isfinite(distanceFactor) || !std::isfinite(rolloffScale))
            return ResultInvalidParam;
        m_state->MakeCurrent();
        alDopplerFactor(dopplerScale);
        // The distance factor is units per metre: it scales the speed of sound for the Doppler shift.
        alSpeedOfSound(343.3f * distanceFactor);
        // OpenAL keeps rolloff per source, so the scale is stored for ApplyPlacement to set on
        // each 3D source.
        m_state->rolloffScale = rolloffScale;
        return ResultOk;
    }

    // Needs no init, since a group has no OpenAL object. The set entry lets release delete groups
    // that are still registered.
    Result System::createChannelGroup(const char* name, ChannelGroup** group)
    {
        if (!group)
            return ResultInvalidParam;
        *group = new ChannelGroup(this, name ? name : "");
        m_state->groups.insert(*group);
        return ResultOk;
    }

    // Decodes first and creates the buffer afterwards, so an unreadable file costs no OpenAL
    // object. On failure the caller's pointer is null, provided a place for it was given.
    Result System::createSound(const char* path, Mode mode, Sound** sound)
    {
        if (!sound)
            return ResultInvalidParam;
        *sound = nullptr;
        if (!path)
            return ResultInvalidParam;
        if (!m_state->initialized)
            return ResultUninitialized;

        // OpenAL places only mono buffers in space, so the decoder is told whether the sound is
        // 3D.
        const bool positional = (mode & Mode3D) != 0;
        DecodedSound decoded;
        if (const Result r = DecodeSoundFile(path, positional, &decoded); r != ResultOk)
            return r;

        m_state->MakeCurrent();
        // OpenAL holds an error until it is read. Clearing an old one keeps it from being taken
        // for a failure of the calls below.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR)
            return ResultMemory;
        // The size is in bytes: 1000 samples of 16 bits give 2000. OpenAL copies the data, so the
        // decoded samples may go when this method returns.
        alBufferData(buffer, decoded.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, decoded.samples.data(),
                     static_cast<ALsizei>(decoded.samples.size() * sizeof(int16_t)), decoded.sampleRate);
        if (alGetError() != AL_NO_ERROR)
        {
            alDeleteBuffers(1, &buffer);
            return ResultMemory;
        }
        // Without a 3D bit the sound is 2D, and without a loop bit it plays once.
        const Mode kept = (mode & (ModeLoopNormal | Mode3D)) | (positional ? 0 : Mode2D) |
                          ((mode & ModeLoopNormal) ? 0 : ModeLoopOff);
        *sound = new Sound(this, kept, buffer);
        m_state->sounds.insert(*sound);
        return ResultOk;
    }

    // Claims a slot, resets it and returns a handle. The handle is cleared first, so a failed call
    // does not leave an old channel in it. The sound must belong to this system, as its buffer is
    // used here.
    Result System::playSound(int32_t channelIndex, Sound* sound, bool paused, Channel* channel)
    {
        if (channel)
            *channel = Channel();
        if (!channel || !sound || sound->m_system != this || channelIndex != ChannelFree)
            return ResultInvalidParam;
        if (!m_state->initialized)
            return ResultUninitialized;
        SystemState& s = *m_state;
        s.MakeCurrent();

        // A free slot, or one whose sound has ended, searched from where the last search stopped.
        ChannelSlot* slot = nullptr;
        for (size_t i = 0; i < s.slots.size() && !slot; ++i)
        {
            // With 4 slots and nextSlot 3 the order is 3, 0, 1, 2. nextSlot may equal the slot
            // count after the last slot was taken; the remainder brings it back to 0.
            const size_t index = (s.nextSlot + i) % s.slots.size();
            ChannelSlot& candidate = s.slots[index];
            if (candidate.allocated)
            {
                if (!HasEnded(candidate))
                    continue;
                // Also moves the generation on, so handles to the ended sound do not reach the new
                // one.
                FreeSlot(candidate);
            }
            slot = &candidate;
            s.nextSlot = index + 1;
        }
        if (!slot)
            return ResultChannelAlloc;

        alGetError();
        if (slot->source == 0)
        {
            alGenSources(1, &slot->source);
            if (alGetError() != AL_NO_ERROR)
            {
                // The slot is not yet marked allocated, so resetting the source is enough for a
                // later call to try again.
                slot->source = 0;
                return ResultChannelAlloc;
            }
        }
        slot->allocated = true;
        slot->paused = paused;
        slot->sound = sound;
        // Group, volume and placement start afresh; otherwise a reused slot would pass on the
        // settings of its last sound.
        slot->group = nullptr;
        slot->volume = 1.0f;
        slot->position = Vector{};
        slot->velocity = Vector{};
        alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(sound->m_buffer));
        // Written for both cases, because a kept source remembers the looping flag of the sound
        // before.
        alSourcei(slot->source, AL_LOOPING, (sound->m_mode & ModeLoopNormal) ? AL_TRUE : AL_FALSE);
        // Placement and gain are set before the source starts, so its first samples are already
        // heard at the right place and level. Both read the slot fields filled in above.
        ApplyPlacement(*slot);
        ApplyGain(*slot);
        if (!paused)
            alSourcePlay(slot->source);

        // The handle carries an index rather than a pointer, so it can be checked against the slot
        // count.
        const uint32_t index = static_cast<uint32_t>(slot - s.slots.data());
        *channel = Channel(s.serial, index, slot->generation);
        return ResultOk;
    }

    // A null pointer leaves that attribute as it is. All checks come before the first change, so a
    // refused call alters nothing.
    Result System::set3DListenerAttributes(int32_t listener, const Vector* position, const Vector* velocity,
                                           const Vector* forward, const Vector* up)
    {
        if (listener != 0)
            return ResultInvalidParam;
        if (!m_state->initialized)
            return ResultUninitialized;
        if ((position && !Finite(*position)) || (velocity && !Finite(*velocity)) || (forward && !Finite(*forward)) ||
            (up && !Finite(*up)))
            return ResultInvalidVector;
        m_state->MakeCurrent();
        if (forward || up)
        {
            // OpenAL sets both axes in one call, so an axis that was not given is read back and
            // sent again.
            ALfloat current[6];
            alGetListenerfv(AL_ORIENTATION, current);
            const Vector f = forward ? *forward : Vector{current[0], current[1], current[2]};
            const Vector u = up ? *up : Vector{current[3], current[4], current[5]};
            // The axes need not be unit or exactly perpendicular, but they must span a plane.
            const float ff = Dot(f, f), uu = Dot(u, u);
            const Vector c = Cross(f, u);
            // The squared cross product is ff * uu * sin², so the test wants a sine above about
            // 1e-6 at any axis length. Forward (0, 0, -2) and up (0, 1, 0) give 4 against 4e-12
            // and pass; parallel axes give 0 and fail.
            if (!(ff > 0) || !(uu > 0) || !(Dot(c, c) > 1e-12f * ff * uu))
                return ResultInvalidVector;
            const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
            alListenerfv(AL_ORIENTATION, orientation);
        }
        if (position)
            alListener3f(AL_POSITION, position->x, position->y, position->z);
        if (velocity)
            alListener3f(AL_VELOCITY, velocity->x, velocity->y, velocity->z);
        return ResultOk;
    }

    Result System::update()
    {
        SystemState& s = *m_state;
        if (!s.initialized)
            return ResultUninitialized;
        s.MakeCurrent();
        // A real device mixes by itself; the loopback device moves forward only when it is asked
        // to render.
        if (s.loopback)
        {
            const auto now = std::chrono::steady_clock::now();
            const double seconds = std::min(std::chrono::duration<double>(now - s.lastUpdate).count(), MaxRenderSeconds);
            // Moved to now even when the span was capped, so skipped time is not made up later.
            s.lastUpdate = now;
            const double frames = seconds * s.sampleRate + s.frameCarry;
            const int32_t whole = static_cast<int32_t>(frames);
            // Keeps the fraction of a frame, so short updates do not drift. At 48000 Hz, 0.01001 s
            // is 480.48 frames: 480 are rendered and 0.48 is carried, the next update has 480.96,
            // and the third reaches 481.44 and renders 481.
            s.frameCarry = frames - whole;
            renderNoOutput(whole, nullptr);
        }
        // After rendering, so a sound that ended within this span frees its slot in the same
        // update.
        ReapEnded();
        return ResultOk;
    }

    // Advances the loopback output by a number of frames. Given a buffer, which must hold two
    // floats per frame, it fills it; without one the samples are thrown away, but the sources
    // still move on.
    Result System::renderNoOutput(int32_t frames, float* out)
    {
        SystemState& s = *m_state;
        if (!s.initialized)
            return ResultUninitialized;
        if (!s.loopback)
            return ResultUnsupported;
        if (frames < 0)
            return ResultInvalidParam;
        s.MakeCurrent();
        if (out)
        {
            s.renderSamples(s.device, out, frames);
            return ResultOk;
        }
        s.scratch.resize(static_cast<size_t>(RenderChunkFrames) * 2);
        // 10000 frames are rendered as 4096, 4096 and 1808.
        for (int32_t left = frames; left > 0; left -= RenderChunkFrames)
            s.renderSamples(s.device, s.scratch.data(), std::min(left, RenderChunkFrames));
        return ResultOk;
    }

    // The configured rate, 48000 unless setSoftwareFormat changed it; the device is not asked.
    int32_t System::getOutputRate() const
    {
        return m_state->sampleRate;
    }

    // Tears down in dependency order: sources, buffers, context, device. Sounds and groups still
    // registered are deleted too, so pointers to them die with the system.
    Result System::release()
    {
        SystemState& s = *m_state;
        s.MakeCurrent();
        for (ChannelSlot& slot : s.slots)
        {
            // Detaches the buffer, since OpenAL refuses to delete one that a source still uses.
            if (slot.allocated)
                FreeSlot(slot);
            if (slot.source)
                alDeleteSources(1, &slot.source);
        }
        s.slots.clear();
        for (Sound* sound : s.sounds)
        {
            if (s.context)
                alDeleteBuffers(1, &sound->m_buffer);
            delete sound;
        }
        s.sounds.clear();
        for (ChannelGroup* group : s.groups)
            delete group;
        s.groups.clear();
        if (s.context)
        {
            // A context must not be current when it is destroyed. Another system's context is left
            // in place.
            if (alcGetCurrentContext() == s.context)
                alcMakeContextCurrent(nullptr);
            alcDestroyContext(s.context);
        }
        if (s.device)
            alcCloseDevice(s.device);
        if (s.probeDevice)
            alcCloseDevice(s.probeDevice);
        delete this;
        return ResultOk;
    }

    // Turns a handle into its slot, or null when it is stale. A handle with generation 5 stops
    // matching once its slot is freed and moves to 6. The lookup may itself free the slot, so it
    // is not a pure query.
    ChannelSlot* System::FindSlot(const Channel& channel) const
    {
        SystemState& s = *m_state;
        if (channel.isNull() || channel.m_system != s.serial || channel.m_slot >= s.slots.size())
            return nullptr;
        ChannelSlot& slot = s.slots[channel.m_slot];
        if (!slot.allocated || slot.generation != channel.m_generation)
            return nullptr;
        s.MakeCurrent();
        if (HasEnded(slot))
        {
            // Its sound has ended: the slot is free from now on and the handle stale.
            const_cast<System*>(this)->FreeSlot(slot);
            return nullptr;
        }
        return &slot;
    }

    // The source must be stopped first, because OpenAL does not change the buffer of a playing
    // one. The source itself is kept for the next sound.
    void System::FreeSlot(ChannelSlot& slot)
    {
        alSourceStop(slot.source);
        alSourcei(slot.source, AL_BUFFER, 0);
        slot.allocated = false;
        slot.paused = false;
        slot.sound = nullptr;
        slot.group = nullptr;
        // Retires the handles given out for this use of the slot; 0 is skipped on wrap.
        if (++slot.generation == 0)
            slot.generation = 1;
    }

    // Channel and group volumes multiply: 0.5 and 0.5 give a gain of 0.25. The product is stored
    // in the source, so it must be applied again when either factor changes.
    void System::ApplyGain(ChannelSlot& slot)
    {
        const float group = slot.group ? slot.group->m_volume : 1.0f;
        alSourcef(slot.source, AL_GAIN, slot.volume * group);
    }

    // The slot must have a sound, whose mode picks the branch. Both branches set the relative
    // flag, position, velocity and rolloff, since a reused source may come from the other kind.
    void System::ApplyPlacement(ChannelSlot& slot)
    {
        if (slot.sound->m_mode & Mode3D)
        {
            alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(slot.source, AL_POSITION, slot.position.x, slot.position.y, slot.position.z);
            alSource3f(slot.source, AL_VELOCITY, slot.velocity.x, slot.velocity.y, slot.velocity.z);
            alSourcef(slot.source, AL_REFERENCE_DISTANCE, slot.sound->m_minDistance);
            alSourcef(slot.source, AL_MAX_DISTANCE, slot.sound->m_maxDistance);
            alSourcef(slot.source, AL_ROLLOFF_FACTOR, m_state->rolloffScale);
        }
        else
        {
            // At the listener's place, wherever the listener goes, at full gain.
            alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(slot.source, AL_POSITION, 0, 0, 0);
            alSource3f(slot.source, AL_VELOCITY, 0, 0, 0);
            // Rolloff 0 switches distance attenuation off for this source.
            alSourcef(slot.source, AL_ROLLOFF_FACTOR, 0);
        }
    }

    void System::ReapEnded()
    {
        for (ChannelSlot& slot : m_state->slots)
        {
            if (slot.allocated && HasEnded(slot))
                FreeSlot(slot);
        }
    }

    // Channels in the group play on at their own volume: one at 0.5 in a group at 0.2 goes from
    // 0.1 to 0.5. The group object is not deleted here.
    void System::Forget(ChannelGroup* group)
    {
        m_state->MakeCurrent();
        for (ChannelSlot& slot : m_state->slots)
        {
            if (slot.allocated && slot.group == group)
            {
                slot.group = nullptr;
                ApplyGain(slot);
            }
        }
        m_state->groups.erase(group);
    }

    // Frees the channels playing the sound before its buffer, which cannot be deleted while
    // attached. The Sound object itself is left to the caller.
    void System::Forget(Sound* sound)
    {
        m_state->MakeCurrent();
        for (ChannelSlot& slot : m_state->slots)
        {
            if (slot.allocated && slot.sound == sound)
                FreeSlot(slot);
        }
        if (m_state->context)
            alDeleteBuffers(1, &sound->m_buffer);
        m_state->sounds.erase(sound);
    }
}
