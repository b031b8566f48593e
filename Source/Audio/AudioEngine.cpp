/*
 * Runs the game's sound on FMOD, from start-up to release. The constructor reads the volumes,
 * starts the system and files the voice container; Initialize then makes the three channel groups
 * that carry the class volumes. LoadSound files a sound under the hash of its name, and Play looks
 * that key up, starts a paused channel, puts it in its group, places it and lets it sound. Update
 * sends the listener and the voices' positions to FMOD once a frame. A missing system or voice
 * list turns the methods that need it into no-ops, so the game can run silent.
 */
#include "Audio/AudioEngine.h"

#include "Audio/AudioSettings.h"

#include "Engine/Communications.h"
#include "Engine/ComponentContainer.h"
#include "Engine/ComponentCreator.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/HashString.h"
#include "Engine/Object.h"

#include "Platform/Assert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace Audio
{
    namespace
    {
        using namespace Platform::Sound;

        constexpr uint32_t RequiredVersion = 0x43202;
        constexpr int32_t MaxChannels = 200;
        // Right-handed 3D, occlusion and HRTF low-pass filters, silent channels become virtual.
        constexpr uint32_t InitFlags = Init3DRightHanded | InitOcclusionLowpass | InitHrtfLowpass | InitVolume0BecomesVirtual;

        // Setter input of 1.5 becomes 1 and -0.2 becomes 0. Volumes from the settings file do not
        // pass through here.
        float ClampUnit(float v)
        {
            return std::clamp(v, 0.0f, 1.0f);
        }

        // The components go over unchanged, with no sign flip, because InitFlags selects
        // right-handed 3D.
        Vector ToVector(const D3DXVECTOR3& v)
        {
            return {v.x, v.y, v.z};
        }
    }

    // Reports and returns, without throwing. A caller that cannot go on after a failure has to
    // test the result itself, as LoadSound and Play do.
    void CheckResult(Result result)
    {
        if (result == ResultOk)
            return;
        std::cout << "FMOD error!" << static_cast<int32_t>(result) << ErrorString(result) << std::endl;
    }

    AudioEngine::AudioEngine(const std::string& settingsPath)
    {
        const AudioSettings settings = LoadAudioSettings(settingsPath);
        m_ambientVolume = settings.ambient;
        m_masterVolume = settings.master;
        m_musicVolume = settings.music;
        m_effectsVolume = settings.effects;

        CheckResult(SystemCreate(&m_system));
        if (m_system)
        {
            uint32_t version = 0;
            CheckResult(m_system->getVersion(&version));
            // An old library is only reported and start-up goes on. Both numbers print as eight
            // hex digits, so the required one reads 00043202.
            if (version < RequiredVersion)
            {
                char line[128];
                std::snprintf(line, sizeof line, "You are using an out of date version of FMOD %08x.  This program requires %08x\n",
                              version, RequiredVersion);
                std::cout << line << std::flush;
            }

            int32_t drivers = 0;
            CheckResult(m_system->getNumDrivers(&drivers));
            if (drivers == 0)
            {
                // With the no-sound output the rest of the engine runs as usual, so nothing else
                // has to ask whether a driver exists.
                CheckResult(m_system->setOutput(OutputNoSound));
                std::cout << "The user has no sound drivers! \n" << std::flush;
            }
            else
            {
                uint32_t caps = 0;
                SpeakerMode speakerMode = SpeakerModeStereo;
                CheckResult(m_system->getDriverCaps(0, &caps, &speakerMode));
                // Speaker mode, buffer size and software format have to be set before init; FMOD
                // refuses them on a running system.
                CheckResult(m_system->setSpeakerMode(speakerMode));
                // An emulated device gets a longer mix buffer against stutter, at the price of
                // delay: 10 blocks of 1024 samples are 10240 samples, about 213 ms at 48000 Hz.
                if (caps & CapsHardwareEmulated)
                    CheckResult(m_system->setDSPBufferSize(1024, 10));

                // Zero-filled, so the search below sees an empty string if the call writes no
                // name.
                char name[256] = {};
                CheckResult(m_system->getDriverInfo(0, name, sizeof name));
                if (std::strstr(name, "SigmaTel"))
                    CheckResult(m_system->setSoftwareFormat(48000, SampleFormatPcmFloat, 0, 0, ResamplerLinear));
            }
            CheckResult(m_system->init(MaxChannels, InitFlags));
        }

        Engine::Listen(this, &AudioEngine::OnClean, Engine::FactoryCleanEvent::Type);
        // Doppler scale 0 keeps the velocities passed to FMOD from bending the pitch. The distance
        // factor counts 20 world units to the metre, and the rolloff scale stays at 1.
        if (m_system)
            m_system->set3DSettings(0.0f, 20.0f, 1.0f);

        // The container writes m_voices at once.
        auto* container = new Engine::ComponentContainer<Voice, std::vector<Voice*>>(Engine::HashString("AudioContainer"), this, &m_voices);
        auto* creator = new Engine::ComponentCreator<Voice>(this, Engine::HashString("Voice"));
        // m_voices points into the container, so it is kept only if the factory takes the
        // container. With null, AddComponent refuses voices and the loops over voices are skipped.
        if (!Engine::AddToFactory(creator, container))
            m_voices = nullptr;
    }

    AudioEngine::~AudioEngine()
    {
        // Sounds and groups belong to the system, so they are released before it. Called from the
        // destructor, this runs this class's own Shutdown.
        Shutdown();
        if (m_system)
            m_system->release();
        m_system = nullptr;
    }

    void AudioEngine::Initialize()
    {
        if (!m_system)
            return;
        CheckResult(m_system->createChannelGroup("SFX", &m_sfxGroup));
        CheckResult(m_system->createChannelGroup("Ambient", &m_ambientGroup));
        CheckResult(m_system->createChannelGroup("Music", &m_musicGroup));
        // The class volumes live in the groups from the start, not only after a setter ran.
        ApplyVolumes();
    }

    void AudioEngine::Update(float)
    {
        if (!m_system)
            return;
        // Listener first, then voices, then FMOD's update, which works out the 3D mix: called
        // last, it uses this frame's positions rather than the previous frame's.
        m_system->set3DListenerAttributes(0, &m_listenerPosition, &m_listenerVelocity, &m_listenerForward, &m_listenerUp);
        UpdateVoicePositions();
        m_system->update();
    }

    void AudioEngine::Shutdown()
    {
        // Runs twice (the engine's shut-down, then the destructor): released groups are null.
        for (ChannelGroup** group : {&m_sfxGroup, &m_ambientGroup, &m_musicGroup})
        {
            if (*group)
                (*group)->release();
            *group = nullptr;
        }
        for (auto& [key, entry] : m_soundEntries)
            if (entry.m_sound)
                entry.m_sound->release();
        // Cleared so that no key can lead to a released sound.
        m_soundEntries.clear();
    }

    bool AudioEngine::AddComponent(Engine::IComponent* component)
    {
        auto* voice = dynamic_cast<Voice*>(component);
        CF_ASSERT(voice && "Only voices play through the audio engine");
        CF_ASSERT(m_voices && "The audio container is missing");
        // Repeats the asserted conditions, so a wrong component is still refused where an
        // assertion lets the program go on.
        if (!voice || !m_voices)
            return false;
        m_voices->push_back(voice);
        return true;
    }

    void AudioEngine::RemoveComponent(Engine::IComponent* component)
    {
        if (!m_voices)
            return;
        // Each Voice pointer is converted to its base for the comparison, so no cast is needed. A
        // component that is not listed is ignored.
        auto found = std::find(m_voices->begin(), m_voices->end(), component);
        if (found != m_voices->end())
            m_voices->erase(found);
    }

    void AudioEngine::SetMasterVolume(float volume)
    {
        m_masterVolume = ClampUnit(volume);
        ApplyVolumes();
    }

    void AudioEngine::SetMusicVolume(float volume)
    {
        m_musicVolume = ClampUnit(volume);
        ApplyVolumes();
    }

    void AudioEngine::SetEffectsVolume(float volume)
    {
        m_effectsVolume = ClampUnit(volume);
        ApplyVolumes();
    }

    // Effects at 0.5 with master at 0.8 gives the effects group 0.4. The null checks allow a
    // setter to run before Initialize or after Shutdown; the stored volumes are then picked up by
    // the next Initialize.
    void AudioEngine::ApplyVolumes()
    {
        // Each group clamps into [0, 1]: a settings file may hold more than 100 percent.
        if (m_sfxGroup)
            m_sfxGroup->setVolume(m_effectsVolume * m_masterVolume);
        if (m_ambientGroup)
            m_ambientGroup->setVolume(m_ambientVolume * m_masterVolume);
        if (m_musicGroup)
            m_musicGroup->setVolume(m_musicVolume * m_masterVolume);
    }

    // Worked out from the stored volumes rather than read back from a group, so it also answers
    // while no groups exist.
    float AudioEngine::GetClassVolume(int32_t soundClass) const
    {
        switch (soundClass)
        {
        case Effects: return m_effectsVolume * m_masterVolume;
        case Music: return m_musicVolume * m_masterVolume;
        case Ambient: return m_ambientVolume * m_masterVolume;
        default: return 0.0f;
        }
    }

    // Any number other than music or ambient lands in the effects group, whereas GetClassVolume
    // gives 0 for an unknown class. The result is null until Initialize has made the groups.
    ChannelGroup* AudioEngine::GetGroup(int32_t soundClass) const
    {
        switch (soundClass)
        {
        case Music: return m_musicGroup;
        case Ambient: return m_ambientGroup;
        default: return m_sfxGroup;
        }
    }

    void AudioEngine::SetChannelGroup(Channel& channel, int32_t soundClass)
    {
        channel.setChannelGroup(GetGroup(soundClass));
    }

    void AudioEngine::TogglePause()
    {
        // The flag flips even without a voice list. Only channels in the voices' tables are paused
        // or resumed; the shared channel without a voice is left as it is.
        m_paused = !m_paused;
        if (!m_voices)
            return;
        for (Voice* voice : *m_voices)
            for (auto& [key, channel] : voice->m_channels)
                channel.setPaused(m_paused);
    }

    void AudioEngine::StopAll()
    {
        if (m_voices)
        {
            // A voice's table holds null channels for sounds it has not played yet, hence the
            // check. Stopped handles stay in the table and count as ended.
            for (Voice* voice : *m_voices)
                for (auto& [key, channel] : voice->m_channels)
                    if (!channel.isNull())
                        channel.stop();
        }
        if (!m_noVoiceChannel.isNull())
            m_noVoiceChannel.stop();
    }

    // The first load of a name fixes its mode and class; a later call with other values gets the
    // same key and leaves the entry alone.
    uint32_t AudioEngine::LoadSound(const std::string& fileName, Mode mode, int32_t soundClass)
    {
        // Hashed from the name without the folder, the same way Voice::Deserialize does it, so
        // both arrive at the same key.
        const uint32_t key = Engine::HashString(fileName).GetHash();
        // Filed already (another voice, an earlier level): no second decode.
        if (m_soundEntries.count(key) || !m_system)
            return key;

        Sound* sound = nullptr;
        const Result created = m_system->createSound((Engine::GetSoundsFolder() + fileName).c_str(), mode, &sound);
        CheckResult(created);
        if (created != ResultOk || !sound)
            return key;   // not filed: playing the key does nothing, a later load tries again

        // Under FMOD's default rolloff the volume falls from the minimum distance to the maximum
        // and then holds. With 1 and 1 effects keep full volume at any distance but are still
        // panned, while ambient sounds fade out to 160. Music is loaded as 2D and needs no
        // distances.
        if (soundClass == Effects)
            CheckResult(sound->set3DMinMaxDistance(1.0f, 1.0f));
        else if (soundClass == Ambient)
            CheckResult(sound->set3DMinMaxDistance(1.0f, 160.0f));
        m_soundEntries[key] = SoundEntry{soundClass, sound};
        return key;
    }

    uint32_t AudioEngine::LoadMusic(const std::string& fileName)
    {
        return LoadSound(fileName, Mode2D | ModeLoopNormal, Music);
    }

    void AudioEngine::UnloadSound(uint32_t key)
    {
        auto found = m_soundEntries.find(key);
        if (found == m_soundEntries.end())
            return;
        if (found->second.m_sound)
            found->second.m_sound->release();   // stops a channel still playing it
        // Once erased, the key plays nothing until LoadSound files the name again.
        m_soundEntries.erase(found);
    }

    const SoundEntry* AudioEngine::FindSound(uint32_t key) const
    {
        auto found = m_soundEntries.find(key);
        // The pointer leads into the map: it survives other loads, but not the unloading of this
        // entry or Shutdown.
        return found == m_soundEntries.end() ? nullptr : &found->second;
    }

    void AudioEngine::Play(uint32_t key, Voice* voice)
    {
        const SoundEntry* entry = FindSound(key);
        if (!entry || !m_system)
            return;

        Channel channel;
        // The true starts the channel paused, so group, position and velocity are in place before
        // the first sample is heard.
        const Result started = m_system->playSound(ChannelFree, entry->m_sound, true, &channel);
        CheckResult(started);
        if (started != ResultOk)
            return;
        // The class volume reaches the channel through its group alone; the group is set before
        // the channel is heard.
        SetChannelGroup(channel, entry->m_class);
        if (voice)
        {
            // Voice::Play does not get here while the stored channel still plays, so the handle
            // replaced is one that has ended or was never started.
            voice->m_channels[key] = channel;
            if (const Engine::Object* owner = voice->GetOwner())
            {
                // Placed at once, since UpdateVoicePositions would reach the new channel only at
                // the next Update.
                const Vector position = ToVector(owner->m_position);
                const Vector velocity = ToVector(owner->m_velocity);
                channel.set3DAttributes(&position, &velocity);
            }
            channel.setPaused(false);
        }
        else
        {
            m_noVoiceChannel = channel;
            m_noVoiceChannel.setPaused(false);
        }
    }

    void AudioEngine::UpdateVoicePositions()
    {
        if (!m_voices)
            return;
        for (Voice* voice : *m_voices)
        {
            const Engine::Object* owner = voice->GetOwner();
            if (!owner)
                continue;
            const Vector position = ToVector(owner->m_position);
            const Vector velocity = ToVector(owner->m_velocity);
            for (auto& [key, channel] : voice->m_channels)
            {
                // Ended one-shots keep their handles; moving them would only report an error each frame.
                bool playing = false;
                // Tested left to right: a null handle is never queried, and a handle that is no
                // longer valid fails isPlaying.
                if (channel.isNull() || channel.isPlaying(&playing) != ResultOk || !playing)
                    continue;
                CheckResult(channel.set3DAttributes(&position, &velocity));
            }
        }
    }

    bool AudioEngine::OnClean(Engine::BaseEvent*)
    {
        // Only playback stops; the sounds stay filed for the next level.
        StopAll();
        return true;
    }

    void AudioEngine::SetListener(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity, const D3DXVECTOR3& forward,
                                  const D3DXVECTOR3& up)
    {
        // Only stored here; the next Update hands the values to FMOD.
        m_listenerPosition = ToVector(position);
        m_listenerVelocity = ToVector(velocity);
        m_listenerForward = ToVector(forward);
        m_listenerUp = ToVector(up);
    }
}

namespace Engine
{
    Audio::AudioEngine* GetAudioEngine()
    {
        return CheckedGlobal<Audio::AudioEngine>(g_audioEngine, AccessorMessage::Audio, AccessorLine::Audio);
    }
}
