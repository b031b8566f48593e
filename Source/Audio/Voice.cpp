#include "Audio/Voice.h"

#include "Audio/AudioEngine.h"

#include "Engine/FileRW.h"
#include "Engine/HashString.h"
#include "Engine/Object.h"

#include "Platform/File.h"

#include <cstdio>

#include <string>

namespace Audio
{
    namespace
    {
        struct Kind
        {
            Platform::Sound::Mode mode;
            SoundClass soundClass;
        };

        // The type word decides, compared whole and case-sensitively: only these two spellings
        // of each word count, anything else is a one-shot effect.
        Kind KindOf(const std::string& type)
        {
            using namespace Platform::Sound;
            if (type == "ambient" || type == "Ambient")
                return {Mode3D | ModeLoopNormal, Ambient};
            if (type == "music" || type == "Music")
                return {Mode2D | ModeLoopNormal, Music};
            return {Mode3D | ModeLoopOff, Effects};
        }
    }

    uint32_t Voice::GetType() const
    {
        return Family.GetHash();
    }

    void Voice::Deserialize(ZReader& reader)
    {
        uint32_t count = 0;
        reader.Read(count);
        // Each sound takes at least its three string lengths, so a count beyond the entry's
        // bytes ends in the reader's overrun exception rather than a long loop.
        for (uint32_t i = 0; i < count; ++i)
        {
            std::string name, file, type;
            reader.ReadString(name);
            reader.ReadString(file);
            reader.ReadString(type);
            const Kind kind = KindOf(type);
            uint32_t key = Engine::HashString(file).GetHash();
            // A name of the sounds folder's files, never a path elsewhere: refused like a file
            // that does not load, so its key plays nothing.
            if (!Platform::IsPlainFileName(file))
                std::fprintf(stderr, "Voice of \"%s\": \"%s\" is not a file name of the sounds folder; it is not loaded\n",
                             m_owner ? m_owner->m_name.GetText() : "", file.c_str());
            else if (AudioEngine* engine = Engine::GetAudioEngine())
                key = engine->LoadSound(file, kind.mode, kind.soundClass);
            m_channels.emplace(key, Platform::Sound::Channel());
            if (kind.mode & Platform::Sound::ModeLoopNormal)
                m_loopingKeys.insert(key);
        }
    }

    void Voice::Play(uint32_t key)
    {
        Platform::Sound::Channel& channel = m_channels[key];
        if (!channel.isNull())
        {
            bool playing = false;
            channel.isPlaying(&playing);
            if (playing)
                return;
        }
        if (AudioEngine* engine = Engine::GetAudioEngine())
            engine->Play(key, this);
    }

    void Voice::SetVolume(float v)
    {
        for (auto& [key, channel] : m_channels)
        {
            if (!channel.isNull())
                channel.setVolume(v);
        }
    }

    void Voice::Shutdown()
    {
        // A removed object must not leave its loops playing where it stood; its one-shots end
        // on their own.
        for (auto& [key, channel] : m_channels)
        {
            if (!channel.isNull() && m_loopingKeys.count(key) != 0)
                channel.stop();
        }
    }
}
