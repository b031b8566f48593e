/*
 * Drives single bodies through mass changes, integration, reset and matrix updates, and checks
 * what passes between a body and its owner. The owner supplies position, velocity, spin, force and
 * scale, and the body hands its axes back. Most tests call the body directly on a Thing from
 * MakeThing; the gravity test registers its bodies with the system first.
 */
#include "PhysicsWorld.h"

#include "Physics/ForceGenerators.h"

#include <cmath>
#include <limits>

using namespace PhysicsTest;

struct MassCase
{
    float mass;
    bool kinematic;
    float inverseMass;
};

class BodyMass : public ::testing::TestWithParam<MassCase>
{
};

// The body starts with mass 1, so the kinematic cases must also clear an inverse mass that was
// set. NaN fails every ordered comparison, so it is not above zero and counts as kinematic.
TEST_P(BodyMass, AboveZeroIsDynamicAnythingElseKinematic)
{
    auto t = MakeThing("Thing", {0, 0, 0}, 1.0f);
    t->body->SetMass(GetParam().mass);
    EXPECT_EQ(t->body->m_kinematic, GetParam().kinematic);
    EXPECT_EQ(t->body->m_inverseMass, GetParam().inverseMass);
}

INSTANTIATE_TEST_SUITE_P(Masses, BodyMass,
                         ::testing::Values(MassCase{50.0f, false, 0.02f}, MassCase{100.0f, false, 0.01f}, MassCase{0.0f, true, 0.0f},
                                           MassCase{-1.0f, true, 0.0f}, MassCase{std::numeric_limits<float>::quiet_NaN(), true, 0.0f}));

TEST(Body, OneStepUnderGravityAcceleratesButDoesNotMoveYet)
{
    auto t = MakeThing("Faller", {0, 100, 0}, 100.0f);
    t->body->m_force = D3DXVECTOR3(0, -15000, 0); // what gravity adds for mass 100
    t->body->Integrate(1.0f / 60.0f);
    // -15000 / 100 is -150, and a sixtieth of that is -2.5. The expected speed is about 2% lower,
    // so damping acts within the same step.
    EXPECT_NEAR(t->body->m_velocity.y, -2.45034f, 1e-5f);
    // The step moves the body by the velocity it had before, which was zero.
    EXPECT_EQ(t->body->m_position.y, 100.0f);
    EXPECT_EQ(t->body->m_acceleration.y, -150.0f);
    // A dynamic body's force is spent, its owner's too.
    EXPECT_EQ(t->body->m_force.y, 0.0f);
}

TEST(Body, AKinematicBodyMovesOnlyByItsOwnersVelocityAndKeepsItsForce)
{
    auto t = MakeThing("Platform", {0, 0, 0}, -1.0f);
    t->object->m_velocity = D3DXVECTOR3(60, 0, 0);
    t->object->m_force = D3DXVECTOR3(0, 5, 0);
    t->body->Integrate(1.0f / 60.0f);
    // 60 units a second for a sixtieth of a second is 1 unit.
    EXPECT_NEAR(t->body->m_position.x, 1.0f, 1e-6f);
    EXPECT_EQ(t->body->m_velocity.x, 60.0f);
    EXPECT_EQ(t->body->m_force.y, 5.0f);
    EXPECT_EQ(t->object->m_force.y, 5.0f);
}

TEST(Body, SpinAboutYTurnsTheBodyTheD3DXWay)
{
    auto t = MakeThing("Turntable", {0, 0, 0}, 0.0f);
    t->object->m_spin = D3DXVECTOR3(0, 1, 0);
    t->body->Integrate(1.0f / 60.0f);
    // A positive turn about y takes +x toward -z (row vectors): the rotation's first row.
    const float angle = std::atan2(-t->body->m_rotation._13, t->body->m_rotation._11);
    EXPECT_NEAR(angle, 1.0f / 60.0f, 1e-4f);
    // A quaternion stores the sine of half the angle along its axis.
    EXPECT_NEAR(t->body->m_orientation.y, std::sin(angle / 2), 1e-5f);
}

TEST(Body, ADynamicBodyWritesItsAxesIntoItsOwner)
{
    auto t = MakeThing("Car", {0, 0, 0}, 10.0f);
    t->body->m_rotations[0] = {{0, 1, 0}, 1.5707964f};
    // Needed after editing the rotation list, which does not change the orientation by itself.
    t->body->SetOrientation();
    t->body->Integrate(1.0f / 60.0f);
    EXPECT_NEAR(t->object->m_right.x, 0.0f, 1e-5f);
    EXPECT_NEAR(t->object->m_right.z, -1.0f, 1e-5f);
    EXPECT_NEAR(t->object->m_up.y, 1.0f, 1e-5f);
}

TEST(Body, ResetTakesPositionAndVelocityButKeepsTheOrientation)
{
    auto t = MakeThing("Crate", {1, 2, 3}, 10.0f);
    t->body->m_rotations[0] = {{0, 1, 0}, 0.5f};
    t->body->SetOrientation();
    const D3DXQUATERNION turned = t->body->m_orientation;
    // Differs from the owner's position, so the 4 and 6 below can come from the owner alone.
    t->body->m_position = D3DXVECTOR3(9, 9, 9);
    t->object->m_position = D3DXVECTOR3(4, 5, 6);
    t->object->m_velocity = D3DXVECTOR3(0, 1, 0);
    t->body->Reset();
    EXPECT_EQ(t->body->m_position.x, 4.0f);
    EXPECT_EQ(t->body->m_previousPosition.z, 6.0f);
    EXPECT_EQ(t->body->m_velocity.y, 1.0f);
    EXPECT_NEAR(t->body->m_orientation.y, turned.y, 1e-6f);
    EXPECT_EQ(t->body->m_world._41, 4.0f);
}

TEST(Body, TheWorldMatrixCarriesTheOwnersScaleAndTheRotationMatrixDoesNot)
{
    auto t = MakeThing("Crate", {1, 2, 3}, 10.0f);
    t->object->m_scale = D3DXVECTOR3(2, 3, 4);
    t->body->UpdateMatrix();
    EXPECT_EQ(t->body->m_world._11, 2.0f);
    EXPECT_EQ(t->body->m_world._33, 4.0f);
    // The position stays 3 although the z scale is 4: scaling comes before the translation.
    EXPECT_EQ(t->body->m_world._43, 3.0f);
    EXPECT_EQ(t->body->m_rotation._11, 1.0f);
    EXPECT_EQ(t->body->m_rotation._43, 0.0f);
}

TEST(Body, TheFirstPrimitiveNeedsACount)
{
    auto t = MakeThing("Crate", {0, 0, 0}, 10.0f);
    EXPECT_EQ(t->body->GetFirstPrimitive(), nullptr);
    Physics::Primitive* box = Attach(*t, Shape<Physics::Box>({1, 1, 1}, Physics::ActorRole, true));
    EXPECT_EQ(t->body->GetFirstPrimitive(), box);
}

using Forces = World;

TEST_F(Forces, GravityPullsDynamicBodiesByTheirMass)
{
    Thing& heavy = Add("Heavy", {0, 0, 0}, 100.0f);
    Thing& fixed = Add("Fixed", {0, 0, 0}, 0.0f);
    // Gravity finds its bodies through the system, so an unregistered one would get no force.
    Register(heavy);
    Register(fixed);
    Physics::Gravity gravity({0, -150, 0}, system);
    gravity.UpdateForce(1.0f / 60.0f);
    // Mass 100 times -150. The time step plays no part, because this is a force and not a velocity
    // change.
    EXPECT_EQ(heavy.body->m_force.y, -15000.0f);
    EXPECT_EQ(fixed.body->m_force.y, 0.0f);
}
