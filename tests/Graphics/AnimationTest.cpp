#include "Graphics/Animation.h"
#include "Graphics/Controller.h"
#include "Graphics/Quaternion.h"
#include "Graphics/Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    AnimationKey Key(float time, float x, D3DXQUATERNION rotation = D3DXQUATERNION(0, 0, 0, 1))
    {
        AnimationKey key;
        key.time = time;
        key.position = D3DXVECTOR3(x, 0, 0);
        key.rotation = rotation;
        return key;
    }

    // A new clip of one track (keys at 0, 1, 2 with x = 0, 10, 20) per bone; the caller owns one reference.
    Animation* MakeClip(size_t tracks, float duration)
    {
        Animation* clip = new Animation();
        clip->m_duration = duration;
        clip->m_tracks.assign(tracks, AnimationTrack{Key(0, 0), Key(1, 10), Key(2, 20)});
        return clip;
    }

    Skeleton* MakeSkeleton(std::vector<std::pair<const char*, int32_t>> bones)
    {
        Skeleton* skeleton = new Skeleton();
        for (auto& [name, parent] : bones)
        {
            Bone bone;
            bone.name = name;
            bone.parent = parent;
            skeleton->m_bones.push_back(bone);
        }
        skeleton->BuildHierarchy();
        return skeleton;
    }
}

TEST(Animation, SamplesKeysBlendsBetweenAndHoldsPastTheEnd)
{
    Animation* clip = MakeClip(1, 2);
    struct Case { float t; uint32_t keyIn; float x; uint32_t keyOut; } cases[] = {
        {1.0f, 0, 10.0f, 0},   // exactly on a key: that key (as the end of the span before it)
        {0.25f, 0, 2.5f, 0},
        {1.5f, 0, 15.0f, 1},   // moves forward from the cached key
        {0.5f, 1, 5.0f, 0},    // and back
        {5.0f, 0, 20.0f, 2},   // past the last key: the last key
        {-1.0f, 0, -10.0f, 0}, // before the first: extrapolated from the first two keys
        {1.5f, 9, 15.0f, 1},   // a cache index beyond the track starts from the last key
    };
    for (const Case& c : cases)
    {
        BonePose pose;
        uint32_t key = c.keyIn;
        clip->Sample(0, c.t, pose, key);
        EXPECT_FLOAT_EQ(pose.position.x, c.x) << c.t;
        EXPECT_EQ(key, c.keyOut) << c.t;
    }
    clip->Release();
}

TEST(Animation, KeysAtOneTimeDoNotDivideByZero)
{
    Animation clip;
    clip.m_tracks = {AnimationTrack{Key(1, 4), Key(1, 8), Key(2, 9)}};
    BonePose pose;
    uint32_t key = 0;
    clip.Sample(0, 1.0f, pose, key);
    EXPECT_EQ(pose.position.x, 4.0f);
    EXPECT_FALSE(std::isnan(pose.rotation.w));
}

TEST(Quaternion, BlendTakesTheShorterArcAndMatrixMatchesD3DX)
{
    const D3DXQUATERNION a(0, 0, 0, 1);
    const D3DXQUATERNION b(0, 0, 0, -1); // the same rotation, other hemisphere
    const D3DXQUATERNION mid = QuaternionBlend(a, b, 0.5f);
    EXPECT_FLOAT_EQ(mid.w, 1.0f); // not 0: q1 is taken negated

    D3DXQUATERNION q;
    const D3DXVECTOR3 axis(0.3f, -0.5f, 0.8f);
    D3DXQuaternionRotationAxis(&q, &axis, 1.1f);
    D3DXMATRIX ours, theirs;
    QuaternionToMatrix(q, ours);
    D3DXMatrixRotationQuaternion(&theirs, &q);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(ours.m[r][c], theirs.m[r][c], 1e-6f) << r << "," << c;
}

TEST(Skeleton, PosesChildrenUnderTheirParentsAndRecordsTheFeet)
{
    Skeleton* skeleton = MakeSkeleton({{"hips", -1}, {"l_foot", 0}, {"r_foot", 0}});
    Animation clip;
    clip.m_duration = 1;
    D3DXQUATERNION quarterTurn; // 90 degrees about y: x goes to -z
    const D3DXVECTOR3 y(0, 1, 0);
    D3DXQuaternionRotationAxis(&quarterTurn, &y, 1.5707964f);
    clip.m_tracks = {
        AnimationTrack{AnimationKey{0, D3DXVECTOR3(0, 5, 0), quarterTurn}},
        AnimationTrack{AnimationKey{0, D3DXVECTOR3(1, 0, 0), D3DXQUATERNION(0, 0, 0, 1)}},
        AnimationTrack{AnimationKey{0, D3DXVECTOR3(-1, 0, 0), D3DXQUATERNION(0, 0, 0, 1)}},
    };
    std::vector<D3DXMATRIX> posed;
    std::vector<BonePose> scratch;
    std::vector<uint32_t> keys;
    skeleton->Animate(0, clip, posed, scratch, keys);
    ASSERT_EQ(posed.size(), 3u);
    EXPECT_NEAR(skeleton->m_leftFoot.x, 0.0f, 1e-6f);
    EXPECT_NEAR(skeleton->m_leftFoot.y, 5.0f, 1e-6f);
    EXPECT_NEAR(skeleton->m_leftFoot.z, -1.0f, 1e-6f);
    EXPECT_NEAR(skeleton->m_rightFoot.z, 1.0f, 1e-6f);
    skeleton->Release();
}

class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Controller::s_jumpHold = false;
        m_skeleton = MakeSkeleton({{"hips", -1}});
    }
    void TearDown() override
    {
        m_skeleton->Release();
        Controller::s_jumpHold = false;
    }
    Skeleton* m_skeleton = nullptr;
};

TEST_F(ControllerTest, ClipRulesByName)
{
    struct Case { const char* name; float start; float durationGrowth; } cases[] = {
        {"\\models\\neon_jump.bin", 0.35f, 0.0f},
        {"\\models\\neon_grind.bin", 0.5f, 0.25f},
        {"\\models\\neon_run.bin", 0.53f, 0.0f},
        {"\\models\\box.bin", 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Animation* clip = MakeClip(1, 2.0f);
        Controller controller(c.name);
        controller.SetSkeleton(m_skeleton);
        controller.AddClip(clip);
        EXPECT_FLOAT_EQ(controller.m_time, c.start) << c.name;
        EXPECT_FLOAT_EQ(clip->m_duration, 2.0f + c.durationGrowth) << c.name;
        EXPECT_EQ(clip->GetRefCount(), 2) << c.name;

        // A copy starts at its own offset and lengthens a grind clip once more.
        Controller copy(controller);
        EXPECT_FLOAT_EQ(copy.m_time, c.start) << c.name;
        EXPECT_FLOAT_EQ(clip->m_duration, 2.0f + 2 * c.durationGrowth) << c.name;
        EXPECT_EQ(copy.GetSkeleton(), m_skeleton);
        EXPECT_EQ(m_skeleton->GetRefCount(), 3);
        clip->Release();
    }
    EXPECT_EQ(m_skeleton->GetRefCount(), 1);
}

TEST_F(ControllerTest, LoopingClipsRestartAtTheirOffsetAndOthersHold)
{
    Animation* clip = MakeClip(1, 1.0f);
    Controller looping("neon_run.bin");
    looping.SetSkeleton(m_skeleton);
    looping.AddClip(clip);
    looping.Advance(0.6f); // 1.13 > 1: back to 0.53
    EXPECT_FLOAT_EQ(looping.m_time, 0.53f);
    EXPECT_TRUE(Controller::s_jumpHold);

    Controller once("crate.bin");
    once.SetSkeleton(m_skeleton);
    once.AddClip(clip);
    once.Advance(1.5f); // the restart leaves the time of a plain clip alone
    EXPECT_FLOAT_EQ(once.m_time, 1.5f);
    once.Update();
    EXPECT_FLOAT_EQ(once.GetPosedMatrices()[0]._41, 15.0f);
    clip->Release();
}

TEST_F(ControllerTest, JumpHoldsItsLastPoseOnceThenRestarts)
{
    Animation* clip = MakeClip(1, 1.0f);
    Controller jump("neon_jump.bin");
    jump.SetSkeleton(m_skeleton);
    jump.AddClip(clip);
    Controller::s_jumpHold = true;
    jump.Advance(0.7f); // 1.05 past the end with the flag set: hold and clear
    EXPECT_FLOAT_EQ(jump.m_time, 1.05f);
    EXPECT_FALSE(Controller::s_jumpHold);
    jump.Advance(0.1f); // past the end without the flag: restart and set it
    EXPECT_FLOAT_EQ(jump.m_time, 0.35f);
    EXPECT_TRUE(Controller::s_jumpHold);
    clip->Release();
}

TEST_F(ControllerTest, WithoutAClipNothingIsPosed)
{
    Controller controller("neon.bin");
    controller.SetSkeleton(m_skeleton);
    controller.Advance(5.0f);
    controller.Update();
    EXPECT_EQ(controller.GetPosedMatrices()[0]._44, 0.0f);
}
