#pragma once
// The sound system: a small object interface shaped like the sound library the audio engine was
// written against (a system, its sounds, its channels and channel groups, result codes with texts),
// carrying only what the audio engine calls. Output is OpenAL Soft, decoding is libsndfile.
//
// Ownership: SystemCreate makes a System; System::release closes the device and frees every sound
// and group still alive. Sounds and groups are owned by their system and freed by their own
// release; a released pointer must not be used again (the caller nulls it). Channels are plain
// values (system, slot, generation): a slot is reused once its sound has ended or was stopped, and
// then holds a new generation, so an old handle can never touch the new sound. Every call on a null
// or stale channel returns ResultInvalidHandle and changes nothing.
//
// Space: right-handed coordinates, as OpenAL's. A 3D sound is decoded to mono and attenuated by
// the inverse clamped roll-off, gain = min / (min + clamp(d, min, max) - min): it holds at full
// gain inside its minimum distance and at min / max beyond its maximum. A 2D sound plays at the
// listener with no roll-off. A channel's gain is its volume times its group's volume, each in [0, 1].
//
// No output: with OutputNoSound chosen before init (the engine does that when there is no sound
// device), the system runs on OpenAL Soft's loopback device. update renders the elapsed wall time
// and throws the samples away, so channels still start, end and answer isPlaying as they would on a
// device. renderNoOutput renders a chosen number of frames instead, which is how tests step time
// and listen to the result.
//
// All calls on the main thread.

#include <cstdint>
#include <memory>
#include <string>

namespace Platform::Sound
{
    enum Result : int32_t
    {
        ResultOk = 0,
        ResultInvalidParam,     // a bad argument: null pointer, unknown index, min above max
        ResultInvalidHandle,    // a null channel, or one whose sound has ended or was stopped
        ResultInvalidVector,    // listener axes of zero length or parallel to each other
        ResultFileNotFound,
        ResultFormat,           // the decoder cannot read the file, or it holds no samples
        ResultMemory,
        ResultInitialized,      // a set-up call after init
        ResultUninitialized,    // a call that needs init first
        ResultOutputInit,       // the output device could not be opened
        ResultChannelAlloc,     // every channel is in use
        ResultUnsupported,      // a call the no-output mode answers only (renderNoOutput on a device)
        ResultCount
    };

    // The text for a result, "Unknown result." for a value outside the table.
    const char* ErrorString(Result result);

    struct Vector
    {
        float x = 0, y = 0, z = 0;
    };

    // Sound modes, ORed.
    using Mode = uint32_t;
    inline constexpr Mode ModeDefault = 0x0;
    inline constexpr Mode ModeLoopOff = 0x1;
    inline constexpr Mode ModeLoopNormal = 0x2;
    inline constexpr Mode Mode2D = 0x8;
    inline constexpr Mode Mode3D = 0x10;

    enum OutputType : int32_t
    {
        OutputAutoDetect = 0,
        OutputNoSound = 2,
    };

    enum SpeakerMode : int32_t
    {
        SpeakerModeRaw = 0,
        SpeakerModeMono = 1,
        SpeakerModeStereo = 2,
    };

    // Driver capability bits.
    inline constexpr uint32_t CapsHardwareEmulated = 0x2;

    enum SampleFormat : int32_t
    {
        SampleFormatPcm16 = 2,
        SampleFormatPcmFloat = 5,
    };

    enum Resampler : int32_t
    {
        ResamplerNoInterp = 0,
        ResamplerLinear = 1,
    };

    // init flags. They are accepted and change nothing: the output is right-handed whatever they
    // say, OpenAL Soft filters nothing for occlusion or HRTF, and silent channels keep mixing.
    inline constexpr uint32_t InitNormal = 0x0;
    inline constexpr uint32_t Init3DRightHanded = 0x2;
    inline constexpr uint32_t InitOcclusionLowpass = 0x8;
    inline constexpr uint32_t InitHrtfLowpass = 0x10;
    inline constexpr uint32_t InitVolume0BecomesVirtual = 0x80;

    // The channel index that asks playSound for any free channel.
    inline constexpr int32_t ChannelFree = -1;

    // The version this system answers.
    inline constexpr uint32_t Version = 0x00043202;

    class System;
    class Sound;
    class ChannelGroup;

    class Channel
    {
    public:
        Channel() = default;

        bool isNull() const { return m_generation == 0; }
        bool operator==(const Channel& other) const = default;

        Result getVolume(float* volume) const;
        Result setVolume(float volume);         // clamped to [0, 1]
        Result getPaused(bool* paused) const;
        Result setPaused(bool paused);
        Result stop();                          // frees the channel: the handle is stale afterwards
        // True while the channel is allocated, paused included; a stale handle answers false and
        // ResultInvalidHandle.
        Result isPlaying(bool* playing) const;
        Result set3DAttributes(const Vector* position, const Vector* velocity); // null leaves a value
        Result get3DAttributes(Vector* position, Vector* velocity) const;
        Result setChannelGroup(ChannelGroup* group);  // null: no group (volume 1)
        Result getChannelGroup(ChannelGroup** group) const;

    private:
        friend class System;
        Channel(uint32_t system, uint32_t slot, uint32_t generation)
            : m_system(system), m_slot(slot), m_generation(generation) {}

        uint32_t m_system = 0;      // the serial number of the system that made it
        uint32_t m_slot = 0;
        uint32_t m_generation = 0;  // 0: the null channel
    };

    class ChannelGroup
    {
    public:
        Result setVolume(float volume);         // clamped to [0, 1]; reaches every channel in the group
        Result getVolume(float* volume) const;
        // Frees the group; its channels go on playing without a group.
        Result release();

    private:
        friend class System;
        friend class Channel;
        ChannelGroup(System* system, std::string name) : m_system(system), m_name(std::move(name)) {}
        ~ChannelGroup() = default;

        System* m_system;
        std::string m_name;
        float m_volume = 1.0f;
    };

    class Sound
    {
    public:
        Result set3DMinMaxDistance(float minDistance, float maxDistance); // 0 < min <= max
        Result get3DMinMaxDistance(float* minDistance, float* maxDistance) const;
        Result getMode(Mode* mode) const;
        // Frees the sound; channels playing it stop first.
        Result release();

    private:
        friend class System;
        friend class Channel;
        Sound(System* system, Mode mode, uint32_t buffer) : m_system(system), m_mode(mode), m_buffer(buffer) {}
        ~Sound() = default;

        System* m_system;
        Mode m_mode;
        uint32_t m_buffer;          // the OpenAL buffer name
        float m_minDistance = 1.0f;
        float m_maxDistance = 10000.0f;
    };

    struct SystemState;
    struct ChannelSlot;

    class System
    {
    public:
        // Set-up, before init.
        Result getVersion(uint32_t* version) const;
        // The playable output devices: 0 when the default device cannot be opened, or when it is
        // OpenAL Soft's own "No Output" device.
        Result getNumDrivers(int32_t* count);
        Result getDriverInfo(int32_t driver, char* name, int32_t nameLength);
        Result getDriverCaps(int32_t driver, uint32_t* caps, SpeakerMode* controlPanelSpeakerMode);
        Result setOutput(OutputType output);
        Result getOutput(OutputType* output) const;
        // Checked and accepted, and nothing more: OpenAL Soft picks the speaker layout and the
        // mixing buffers from the device.
        Result setSpeakerMode(SpeakerMode mode);
        Result setDSPBufferSize(uint32_t bufferLength, int32_t bufferCount);
        Result setSoftwareFormat(int32_t sampleRate, SampleFormat format, int32_t outputChannels,
                                 int32_t inputChannels, Resampler resampler);
        Result init(int32_t maxChannels, uint32_t flags);

        // Working, after init.
        Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
        Result createChannelGroup(const char* name, ChannelGroup** group);
        // Decodes the whole file (a game path, resolved by the file functions) into one buffer.
        Result createSound(const char* path, Mode mode, Sound** sound);
        Result playSound(int32_t channelIndex, Sound* sound, bool paused, Channel* channel);
        Result set3DListenerAttributes(int32_t listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up);
        // Frees the channels whose sounds have ended; without output, renders the time since the last update.
        Result update();
        // No output only: renders frames (interleaved stereo floats into out, or thrown away when out is null).
        Result renderNoOutput(int32_t frames, float* out);
        int32_t getOutputRate() const;

        // Closes the device and frees the system with every sound and group still alive.
        Result release();

    private:
        friend Result SystemCreate(System** system);
        friend class Channel;
        friend class ChannelGroup;
        friend class Sound;

        System();
        ~System();

        ChannelSlot* FindSlot(const Channel& channel) const;   // null when the handle is null or stale
        void FreeSlot(ChannelSlot& slot);
        void ApplyGain(ChannelSlot& slot);
        void ApplyPlacement(ChannelSlot& slot);
        void ReapEnded();
        void Forget(ChannelGroup* group);
        void Forget(Sound* sound);
        static System* FromSerial(uint32_t serial);

        std::unique_ptr<SystemState> m_state;
    };

    Result SystemCreate(System** system);
}
