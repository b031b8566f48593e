/*
 * Drives a clip's time and hands it to the skeleton for posing. Advance moves the time and applies
 * the end-of-clip rules, then Update turns the time into bone matrices that callers read. Name
 * tests choose the rules, from the most specific word to the plain "neon".
 */
#include "Graphics/Controller.h"

bool Controller::s_jumpHold = false;

namespace
{
    bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }
}

Controller::Controller(std::string name) : m_name(std::move(name)) {}

Controller::Controller(const Controller& source) : m_name(source.m_name)
{
    // Both calls take their own references, so the copy and the source can be destroyed in either
    // order.
    SetSkeleton(source.m_skeleton);
    for (const auto& entry : source.m_clips)
        AddClip(entry.second);
}

Controller::~Controller()
{
    if (m_skeleton)
        m_skeleton->Release();
    for (auto& entry : m_clips)
        entry.second->Release();
}

void Controller::SetSkeleton(Skeleton* skeleton)
{
    // Taking the new reference before dropping the old one keeps the skeleton alive when the same
    // one is set again.
    if (skeleton)
        skeleton->AddRef();
    if (m_skeleton)
        m_skeleton->Release();
    m_skeleton = skeleton;
    const size_t bones = skeleton ? skeleton->m_bones.size() : 0;
    m_posed.assign(bones, D3DXMATRIX());
    m_keyCache.assign(bones, 0);
}

void Controller::AddClip(Animation* clip)
{
    if (!clip)
        return;
    if (Contains(m_name, "neon_jump"))
        m_time += 0.35f;
    else if (Contains(m_name, "neon_grind"))
    {
        m_time += 0.5f;
        clip->m_duration += 0.25f;
    }
    else if (Contains(m_name, "neon"))
        m_time += 0.53f;

    clip->AddRef();
    Animation*& slot = m_clips[m_name];
    if (slot)
        slot->Release();
    slot = clip;
    m_currentClip = clip;
}

void Controller::Advance(float dt)
{
    m_time += m_speed * dt;
    if (!m_currentClip || !(m_time > m_currentClip->m_duration))
        return;
    // With the flag clear, a jump clip passing its end goes back to 0.35 and sets the flag. The
    // next time it passes the end, this branch leaves the time there; one frame later the flag is
    // clear and it restarts.
    if (Contains(m_name, "neon_jump") && s_jumpHold)
    {
        s_jumpHold = false;
        return;
    }
    // For a name without "neon" the time is left past the end, so this runs again each frame.
    Restart();
    s_jumpHold = true;
}

void Controller::Restart()
{
    if (Contains(m_name, "neon_jump"))
        m_time = 0.35f;
    else if (Contains(m_name, "neon_grind"))
        m_time = 0.5f;
    else if (Contains(m_name, "neon"))
        m_time = 0.53f;
    for (uint32_t& key : m_keyCache)
        key = 0;
}

void Controller::Update()
{
    // Zeroed first, so a controller that cannot pose leaves zero matrices instead of an old pose.
    for (D3DXMATRIX& m : m_posed)
        for (auto& row : m.m)
            for (float& value : row)
                value = 0.0f;
    // A record without a skeleton or a clip has nothing to pose (the loader refuses such files).
    if (!m_skeleton || !m_currentClip)
        return;
    m_skeleton->Animate(m_time, *m_currentClip, m_posed, m_scratch, m_keyCache);
}
