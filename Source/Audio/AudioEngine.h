#pragma once
// The audio engine: the system that plays every sound of the game on the sound system
// (Platform/Sound.h).
//
// Sounds are filed once, by the hash of their file name (the sound key), with their class:
// effects, music or ambient. Each class plays through its own channel group, whose volume is the
// class volume times the master volume (each clamped into [0, 1] by the group), so every volume
// reaches a channel exactly once. Voices (Audio::Voice) play their sounds positionally and this
// engine moves their channels with their objects every frame; the menu music plays on one shared
// channel without a voice. Game logic writes the listener from the player every frame (SetListener).
//
// Volumes: read once from "AudioEngineSettings.txt" (percent, see AudioSettings.h), changed by the
// settings screen's setters, never written back. Sounds stay filed across level changes; only
// Shutdown and UnloadSound release them.
//
// Lifetime: the engine object creates it after the renderer (the constructor sets up the sound
// system and files the "Voice" creator and the "AudioContainer" with the factory), calls
// Initialize (the groups), Update every frame (with 0 while paused), Shutdown, then deletes it.
// Main thread only.

#include "Audio/Voice.h"

#include "Engine/System.h"

#include "Platform/Math.h"
#include "Platform/Sound.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Engine
{
    class BaseEvent;
}

namespace Audio
{
    enum SoundClass : int32_t
    {
        Effects = 0,
        Music = 1,
        Ambient = 2,
    };

    struct SoundEntry
    {
        int32_t m_class;
        Platform::Sound::Sound* m_sound;
    };

    // "FMOD error!" with the result's number and text on standard output, for a failed call.
    void CheckResult(Platform::Sound::Result result);

    class AudioEngine : public Engine::ISystem
    {
    public:
        explicit AudioEngine(const std::string& settingsPath);
        ~AudioEngine() override;
        AudioEngine(const AudioEngine&) = delete;
        AudioEngine& operator=(const AudioEngine&) = delete;

        void Initialize() override;
        void Update(float dt) override;   // dt is not used
        void Shutdown() override;         // may run twice: the engine's shut-down and the destructor
        bool AddComponent(Engine::IComponent* component) override;
        void RemoveComponent(Engine::IComponent* component) override;
        void* GetContainer() override { return &m_voices; }

        // The settings screen: each clamps into [0, 1] and applies the volumes at once.
        void SetMasterVolume(float volume);
        void SetMusicVolume(float volume);
        void SetEffectsVolume(float volume);
        void ApplyVolumes();
        float GetMasterVolume() const { return m_masterVolume; }
        float GetMusicVolume() const { return m_musicVolume; }
        float GetEffectsVolume() const { return m_effectsVolume; }
        float GetAmbientVolume() const { return m_ambientVolume; }

        // Class volume times master: effects 0, music 1, ambient 2; 0 for any other class.
        float GetClassVolume(int32_t soundClass) const;

        void TogglePause();
        bool IsPaused() const { return m_paused; }
        void StopAll();

        // File name without folder (it is looked for in the sounds folder) -> sound key. A name
        // filed already is not loaded again; a file that fails to load is reported and not filed.
        uint32_t LoadSound(const std::string& fileName, Platform::Sound::Mode mode, int32_t soundClass);
        uint32_t LoadMusic(const std::string& fileName);   // 2D, looping, music class
        void UnloadSound(uint32_t key);
        // Starts the sound: on the voice (positional, its channel kept in the voice's table), or
        // without a voice on the shared channel. A key never filed plays nothing.
        void Play(uint32_t key, Voice* voice);

        bool OnClean(Engine::BaseEvent* event);

        // Game logic, every running frame: the player's position, velocity, the axis the
        // listener faces along and its up axis.
        void SetListener(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity, const D3DXVECTOR3& forward,
                         const D3DXVECTOR3& up);

        // For tests and the settings screen's display.
        const SoundEntry* FindSound(uint32_t key) const;
        size_t GetSoundCount() const { return m_soundEntries.size(); }
        Platform::Sound::ChannelGroup* GetGroup(int32_t soundClass) const;
        Platform::Sound::Channel GetNoVoiceChannel() const { return m_noVoiceChannel; }
        Platform::Sound::System* GetSoundSystem() const { return m_system; }
        const std::vector<Voice*>* GetVoices() const { return m_voices; }

    private:
        void SetChannelGroup(Platform::Sound::Channel& channel, int32_t soundClass);
        void UpdateVoicePositions();

        float m_masterVolume = 1.0f;
        float m_musicVolume = 1.0f;
        float m_effectsVolume = 1.0f;
        float m_ambientVolume = 1.0f;
        bool m_paused = false;
        Platform::Sound::System* m_system = nullptr;
        std::vector<Voice*>* m_voices = nullptr;     // written by the "AudioContainer"
        std::map<uint32_t, SoundEntry> m_soundEntries;
        Platform::Sound::Channel m_noVoiceChannel;
        Platform::Sound::ChannelGroup* m_sfxGroup = nullptr;
        Platform::Sound::ChannelGroup* m_musicGroup = nullptr;
        Platform::Sound::ChannelGroup* m_ambientGroup = nullptr;
        Platform::Sound::Vector m_listenerPosition{0, 0, 0};
        Platform::Sound::Vector m_listenerVelocity{0, 0, 0};
        Platform::Sound::Vector m_listenerForward{0, 0, 1};
        Platform::Sound::Vector m_listenerUp{0, 1, 0};
    };
}

namespace Engine
{
    // The audio engine, or null with the assertion "Audio engine is currently not available".
    Audio::AudioEngine* GetAudioEngine();
}
