// The channel, channel group and sound calls: each finds its slot or buffer in its system.
#include "Platform/SoundState.h"

#include <cmath>

namespace Platform::Sound
{
    namespace
    {
        float ClampUnit(float v)
        {
            if (!(v > 0.0f))        // NaN too
                return 0.0f;
            return v > 1.0f ? 1.0f : v;
        }
    }

    // Resolves a channel handle to its system and live slot, or answers ResultInvalidHandle.
#define THISTLEWICK_CHANNEL_SLOT(systemVar, slotVar)                                   \
    System* systemVar = System::FromSerial(m_system);                                  \
    ChannelSlot* slotVar = systemVar ? systemVar->FindSlot(*this) : nullptr;          \
    if (!slotVar)                                                                      \
        return ResultInvalidHandle;

    // The output is zeroed before the handle is resolved, so a stale channel leaves 0 and not an
    // old value. A stale handle is reported ahead of a null pointer; getPaused, isPlaying and
    // getChannelGroup keep the same order.
    Result Channel::getVolume(float* volume) const
    {
        if (volume)
            *volume = 0.0f;
        THISTLEWICK_CHANNEL_SLOT(system, slot)
        if (!volume)
            return ResultInvalidParam;
        *volume = slot->volume;
        return ResultOk;
    }

    Result Channel::setVolume(float volume)
    {
        THISTLEWICK_CHANNEL_SLOT(system, slot)
        slot->volume = ClampUnit(volume);
        // The slot keeps the channel's own volume; the gain heard also depends on the group, so it
        // is worked out again here.
        system->ApplyGain(*slot);
        return ResultOk;
    }

    Result Channel::getPaused(bool* paused) const
    {
        if (paused)
            *paused = false;
        THISTLEWICK_CHANNEL_SLOT(system, slot)
        if (!paused)
            return ResultInvalidParam;
        *paused = slot->paused;
        return ResultOk;
    }

    // A call that changes nothing returns early, since alSourcePlay on a source already playing
    // would restart it from the beginning.
    Result Channel::setPaused(bool paused)
    {
        THISTLEWICK_CHANNEL_SLOT(system, slot)
        if (paused == slot->paused)
            return ResultOk;
        slot->paused = paused;
        if (paused)
            alSourcePause(slot->source);
        else
            alSourcePlay(slot->source); // resumes a paused source, starts one never started
        return ResultOk;
    }

    Result Channel::stop()
    {
        THISTLEWICK_CHANNEL_SLOT(system, slot)
        system->FreeSlot(*slot);
        return ResultOk;
    }

    Result Channel::isPlaying(bool* playing) const
    {
        if (playing)
            *playing = false;
        THISTLEWICK_CHANNEL_SLOT(system, slot)
        if (!playing)
            return ResultInvalidParam;
        *playing = true;
        return ResultOk;
    }

    // Both vectors are checked before either is stored, so a bad velocity cannot leave a half-made
    // change with the new position already in place.
    Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
    {
        THISTLEWICK_CHANNEL_SLOT(system, slot)
        if ((position && !Finite(*position)) || (velocity && !Finite(*velocity)))
            return ResultInvalidParam;
        if (position)
            slot->position = *position;
        if (velocity)
            slot->velocity = *velocity;
        // A 2D channel keeps the values and stays at the listener.
        if (slot->sound->m_mode & Mode3D)
            system->ApplyPlacement(*slot);
        return ResultOk;
    }

    // Either pointer may be null. On a stale handle both outputs stay as the caller left them,
    // unlike in getVolume.
    Result Channel::get3DAttributes(Vector* position, Vector* velocity) const
    {
        THISTLEWICK_CHANNEL_SLOT(system, slot)
        if (position)
            *position = slot->position;
        if (velocity)
            *velocity = slot->velocity;
        return ResultOk;
    }

    // The slot keeps a group pointer it does not own, so a group of another system, which could be
    // freed without this system's slots being told, is refused.
    Result Channel::setChannelGroup(ChannelGroup* group)
    {
        THISTLEWICK_CHANNEL_SLOT(system, slot)
        if (group && group->m_system != system)
            return ResultInvalidParam;
        slot->group = group;
        system->ApplyGain(*slot);
        return ResultOk;
    }

    Result Channel::getChannelGroup(ChannelGroup** group) const
    {
        if (group)
            *group = nullptr;
        THISTLEWICK_CHANNEL_SLOT(system, slot)
        if (!group)
            return ResultInvalidParam;
        *group = slot->group;
        return ResultOk;
    }

#undef THISTLEWICK_CHANNEL_SLOT

    // Each channel's own volume stays in its slot, so a group change can be undone: a channel at
    // 0.5 plays at 0.2 under a group at 0.4, and at 0.5 again under a group at 1.
    Result ChannelGroup::setVolume(float volume)
    {
        m_volume = ClampUnit(volume);
        // OpenAL source calls act on the current context, so this system's is selected before the
        // gains are touched.
        m_system->m_state->MakeCurrent();
        for (ChannelSlot& slot : m_system->m_state->slots)
        {
            if (slot.allocated && slot.group == this)
                m_system->ApplyGain(slot);
        }
        return ResultOk;
    }

    Result ChannelGroup::getVolume(float* volume) const
    {
        if (!volume)
            return ResultInvalidParam;
        *volume = m_volume;
        return ResultOk;
    }

    Result ChannelGroup::release()
    {
        // The slots must let go of the group before it is deleted, or a later gain update would
        // read freed memory.
        m_system->Forget(this);
        delete this;
        return ResultOk;
    }

    Result Sound::set3DMinMaxDistance(float minDistance, float maxDistance)
    {
        // Written as negated comparisons so that NaN fails them too. An infinite minimum is
        // refused through the maximum, which would have to be infinite as well.
        if (!(minDistance > 0) || !(maxDistance >= minDistance) || !std::isfinite(maxDistance))
            return ResultInvalidParam;
        m_minDistance = minDistance;
        m_maxDistance = maxDistance;
        return ResultOk;
    }

    Result Sound::get3DMinMaxDistance(float* minDistance, float* maxDistance) const
    {
        if (minDistance)
            *minDistance = m_minDistance;
        if (maxDistance)
            *maxDistance = m_maxDistance;
        return ResultOk;
    }

    Result Sound::getMode(Mode* mode) const
    {
        if (!mode)
            return ResultInvalidParam;
        *mode = m_mode;
        return ResultOk;
    }

    Result Sound::release()
    {
        // Channels playing this sound have to go first: a slot left behind would keep a pointer to
        // the deleted sound, which set3DAttributes dereferences.
        m_system->Forget(this);
        delete this;
        return ResultOk;
    }
}
