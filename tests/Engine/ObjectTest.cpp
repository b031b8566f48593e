/*
 * Checks how Engine::Object starts out, and how it stores, orders and finds its components.
 * Components are keyed by the hash of their family name, which decides the order they run in and
 * allows one of each family. The two test components supply that hash through GetType; one of them
 * also logs its Initialize call, so the order can be read back.
 */
#include "Engine/Object.h"

#include "Engine/HashString.h"
#include "support/RecordingAsserts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    // Can stand for whichever family it is given. It keeps the name and log as plain pointers, so
    // both must outlive it; the tests pass literals or strings from the constant list below.
    class FamilyComponent : public Engine::IComponent
    {
    public:
        FamilyComponent(Engine::Object* owner, const char* family, std::vector<std::string>* log)
            : IComponent(owner), m_familyName(family), m_log(log) {}
        void Initialize() override { m_log->push_back(m_familyName); }
        uint32_t GetType() const override { return Engine::Hash(m_familyName); }

    private:
        const char* m_familyName;
        std::vector<std::string>* m_log;
    };

    // Shares a family name with the list but not a class with FamilyComponent, which lets a test
    // tell a wrong class from a missing family.
    class OtherComponent : public Engine::IComponent
    {
    public:
        using IComponent::IComponent;
        uint32_t GetType() const override { return Engine::Hash("Audio::Voice"); }
    };

    // Every family of the game, in the order of their unsigned hashes.
    const std::vector<std::string> kFamiliesInHashOrder = {
        "Particle", "AI:Player", "AI::Trigger", "Input::Component", "Audio::Voice",
        "AI::Movement", "AI::SoundGenerator", "Graphics::Component", "AI::Agent", "Physics::Body"};
}

TEST(Object, StartsInactiveWithIdentityMatrixAndNoMotion)
{
    Engine::Object object("Player");
    // The id is the hash of the name, so an object can be found by hashing its name again.
    EXPECT_EQ(object.GetId(), Engine::Hash("Player"));
    EXPECT_TRUE(object.m_inactive);
    EXPECT_FALSE(object.m_hasInput);
    EXPECT_FALSE(object.m_airborne);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(object.m_matrix.m[r][c], r == c ? 1.0f : 0.0f);
    EXPECT_EQ(object.m_force.x + object.m_force.y + object.m_force.z, 0.0f);
    EXPECT_EQ(object.m_spin.x + object.m_spin.y + object.m_spin.z, 0.0f);
}

TEST(Object, ComponentsRunInUnsignedFamilyHashOrder)
{
    // These are the two ends of the list. The second has its top bit set, so a signed comparison
    // would make it negative and put it first.
    EXPECT_EQ(Engine::Hash("Particle"), 0x0921FD46u);
    EXPECT_EQ(Engine::Hash("Physics::Body"), 0xE0091329u);
    std::vector<uint32_t> hashes;
    for (const auto& name : kFamiliesInHashOrder)
        hashes.push_back(Engine::Hash(name.c_str()));
    EXPECT_TRUE(std::is_sorted(hashes.begin(), hashes.end()));

    std::vector<std::string> log;
    Engine::Object object("Thing");
    std::vector<std::unique_ptr<FamilyComponent>> owned;
    // Added from last to first, so running them in the order of adding would give the reverse of
    // the expected log.
    for (auto it = kFamiliesInHashOrder.rbegin(); it != kFamiliesInHashOrder.rend(); ++it)
    {
        owned.push_back(std::make_unique<FamilyComponent>(&object, it->c_str(), &log));
        EXPECT_TRUE(object.AddComponent(owned.back().get()));
        // The family is set once the object has accepted the component.
        EXPECT_EQ(owned.back()->GetFamily(), Engine::Hash(it->c_str()));
    }
    object.Initialize();
    EXPECT_EQ(log, kFamiliesInHashOrder);
}

TEST(Object, ASecondComponentOfAFamilyIsRefused)
{
    // Catches the assert so that the refusal can be examined.
    TestSupport::RecordingAsserts asserts;
    std::vector<std::string> log;
    Engine::Object object("Car");
    FamilyComponent first(&object, "Graphics::Component", &log), second(&object, "Graphics::Component", &log);
    EXPECT_TRUE(object.AddComponent(&first));
    EXPECT_FALSE(object.AddComponent(&second));
    ASSERT_EQ(asserts.Reports().size(), 1u);
    EXPECT_EQ(asserts.Reports()[0].text, "0 && \"Component Already exists in object\"");
    EXPECT_EQ(asserts.Reports()[0].file, "Object");
    EXPECT_EQ(asserts.Reports()[0].line, 71);
    // The refused component must not replace the one already there.
    EXPECT_EQ(object.GetComponent(Engine::Hash("Graphics::Component")), &first);
    // Still zero, since the refusal comes before a family is assigned.
    EXPECT_EQ(second.GetFamily(), 0u);
}

TEST(Object, GetComponentAsYieldsNullForAMissingFamilyOrAnotherClass)
{
    std::vector<std::string> log;
    Engine::Object object("Car");
    OtherComponent voice(&object);
    object.AddComponent(&voice);
    // The lookup takes a HashString as well as a bare hash.
    EXPECT_EQ(object.GetComponentAs<OtherComponent>(Engine::HashString("Audio::Voice")), &voice);
    // The family is present here but the class differs, so the cast must yield null instead of a
    // pointer of the wrong type.
    EXPECT_EQ(object.GetComponentAs<FamilyComponent>(Engine::Hash("Audio::Voice")), nullptr);
    EXPECT_EQ(object.GetComponentAs<OtherComponent>(Engine::Hash("Physics::Body")), nullptr);
}
