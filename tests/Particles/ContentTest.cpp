// The game's own particle content, built from content/ by the builder and read by the game.

#include "ParticleFixtures.h"

#include "Particles/Firework.h"
#include "Particles/LogicParticleService.h"
#include "Particles/SpriteParticleSystem.h"

#include "builder/BuildError.h"
#include "builder/ParticleContent.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

using namespace ParticleTest;

TEST(ParticleContent, EveryPresetTheGameNamesIsBuiltAndReads)
{
    const char* sourceDir = std::getenv("THISTLEWICK_SOURCE_DIR");
    ASSERT_NE(sourceDir, nullptr);
    // Records the asserts raised while building and loading, so the test can demand that there
    // were none.
    TestSupport::RecordingAsserts asserts;
    PresetFolder folder;
    Builder::BuildParticles(std::string(sourceDir) + "/content", folder.Folder().Path() + "/Resources");
    EXPECT_TRUE(std::filesystem::exists(folder.Folder().File("Resources/Textures/musicparticle.png")));

    // Capture begins after the build, so only what the loader prints counts. An entry the loader
    // complains about fails here even if the game never asks for it by name.
    testing::internal::CaptureStderr();
    Particles::LoadPresets();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(asserts.Reports().empty());
    std::vector<std::string> names{"rail_sparks", "falling_platform", "FireworkOneLaunch"};
    // The explosion names come from the game's own array, so a name added there is checked here
    // without a change to this test.
    names.insert(names.end(), std::begin(Particles::ExplosionPresets), std::end(Particles::ExplosionPresets));
    for (const std::string& name : names)
        EXPECT_NE(Particles::FindPreset(name), Particles::Presets().end()) << name;
    // The explosions end by themselves; the rest loop until their owner ends them.
    EXPECT_EQ(Particles::FindPreset("FireworkOneExplosionOne")->second.flags & Particles::Timed, uint32_t(Particles::Timed));
    // The mask picks out the one bit under test, so other flags set by the preset don't matter.
    EXPECT_EQ(Particles::FindPreset("rail_sparks")->second.flags & Particles::Looping, uint32_t(Particles::Looping));
}

// Each step writes over the same manifest or preset in one folder, so the steps depend on their
// order. The last one builds with the same manifest as the two before it, which shows that those
// refusals came from the preset's contents.
TEST(ParticleContent, TheBuilderRefusesAManifestThatNamesAMissingOrMisshapenFile)
{
    TestSupport::TempFolder content;
    TestSupport::TempFolder out;
    content.Write("Particles/presetmanifest.txt", "Preset: absent.txt\n");
    EXPECT_THROW(Builder::BuildParticles(content.Path(), out.Path()), Builder::BuildError);
    // A preset name that climbs out of its folder is refused.
    content.Write("Particles/presetmanifest.txt", "Preset: ../escape.txt\n");
    EXPECT_THROW(Builder::BuildParticles(content.Path(), out.Path()), Builder::BuildError);
    content.Write("Particles/presetmanifest.txt", "Preset: short.txt\n");
    // This preset has its first and last lines but none of the values between them.
    content.Write("Particles/Presets/short.txt", "Mode: 1\nEnd: POOP\n");
    EXPECT_THROW(Builder::BuildParticles(content.Path(), out.Path()), Builder::BuildError);
    PresetValues v;
    // Here all the values are present and only the closing word differs from the default, so the
    // closing word alone causes the refusal.
    v.closing = "DONE";
    content.Write("Particles/Presets/short.txt", v.Text());
    EXPECT_THROW(Builder::BuildParticles(content.Path(), out.Path()), Builder::BuildError);
    content.Write("Particles/Presets/short.txt", PresetValues{}.Text());
    EXPECT_NO_THROW(Builder::BuildParticles(content.Path(), out.Path()));
}

class LogicService : public ManagerFixture
{
};

TEST_F(LogicService, MakesPointSystemsAndIgnoresHandlesTheManagerNoLongerHas)
{
    Particles::LogicParticleService service;
    const D3DXVECTOR3 at(1, 2, 3);
    const D3DXVECTOR3 back(0, 0, -4);
    // The direction points along -z with length 4. Its yaw is pi, which is where the middle of the
    // yaw range must land below, while the vector passed in keeps its length.
    const Particles::SystemId aimedId = service.AddPointSystem(at, &back, Particles::Looping | Particles::InheritMotion, 23232, "rail_sparks");
    // A null direction and a null preset name are both accepted and still give a live system.
    const Particles::SystemId plain = service.AddPointSystem(at, nullptr, Particles::Looping, 0, nullptr);
    ASSERT_TRUE(manager->IsSystemAlive(aimedId));
    ASSERT_TRUE(manager->IsSystemAlive(plain));
    // The manager hands out the base type, so the cast also proves which kind was made. The
    // pointer is good only until the update that deletes the system; after that the test goes by
    // the id.
    auto* aimed = dynamic_cast<Particles::PointParticleSystem*>(manager->FindSystem(aimedId));
    ASSERT_NE(aimed, nullptr);
    EXPECT_EQ(back.z, -4.0f) << "the caller's vector is left as it was";
    EXPECT_EQ(aimed->m_duration, 23232u) << "defaults keep the constructor's duration";
    EXPECT_NEAR((aimed->m_yawMin + aimed->m_yawMax) / 2, D3DX_PI, 1e-5f);

    service.SetPosition(aimedId, D3DXVECTOR3(7, 8, 9));
    EXPECT_EQ(aimed->m_position, D3DXVECTOR3(7, 8, 9));
    // Kill only marks the system. The next update is what deletes it, so the handle reads dead
    // only after both steps.
    service.Kill(aimedId);
    manager->Update(0.016f); // hidden (the camera looks elsewhere) with no live particles: deleted
    ASSERT_FALSE(manager->IsSystemAlive(aimedId));
    service.SetPosition(aimedId, D3DXVECTOR3(0, 0, 0)); // a stale handle: nothing is touched
    service.SetDirection(aimedId, D3DXVECTOR3(1, 0, 0));
    service.Kill(aimedId);
    EXPECT_TRUE(manager->IsSystemAlive(plain));
}

namespace
{
    // A sprite system from a one-place arena: the next one made after a delete takes the address
    // of the one deleted, as the heap soon does in play (the sanitizers' heap would not, here).
    struct ReusedPlaceSprite : Particles::SpriteParticleSystem
    {
        using SpriteParticleSystem::SpriteParticleSystem;
        // Only one object fits at a time. A second one made before the first is deleted fails the
        // check on the taken mark, since both would lie in the same bytes.
        static void* operator new(size_t size)
        {
            EXPECT_LE(size, sizeof(place));
            EXPECT_FALSE(taken);
            taken = true;
            return place;
        }
        // A delete through a base pointer arrives here by way of the virtual destructor. Nothing
        // is freed; the place is only marked as open for the next object.
        static void operator delete(void*) { taken = false; }
        // The size is taken from the base because the struct's own size isn't known inside its
        // definition. The 64 spare bytes leave room for growth, and operator new checks that the
        // object fits.
        alignas(std::max_align_t) static inline unsigned char place[sizeof(SpriteParticleSystem) + 64];
        static inline bool taken = false;
    };
}

TEST_F(LogicService, AHandleKeptPastItsSystemNeverReachesTheNextSystemAtItsAddress)
{
    Particles::LogicParticleService service;
    const D3DXVECTOR3 far(0, 0, -20000); // hidden: a killed system goes in the update
    auto* first = new ReusedPlaceSprite(far, 0, nullptr);
    manager->AddSystem(first);
    const Particles::SystemId stale = first->m_id;
    // The address is kept as a number because the object is gone by the time it is compared.
    const auto firstAddress = reinterpret_cast<uintptr_t>(first);
    service.Kill(stale);
    manager->Update(0.016f);
    ASSERT_FALSE(manager->IsSystemAlive(stale));

    auto* next = new ReusedPlaceSprite(far, 0, nullptr);
    // Without this the rest would prove nothing: a stale handle can only reach the wrong system if
    // the address really is reused.
    ASSERT_EQ(reinterpret_cast<uintptr_t>(next), firstAddress) << "the new system took the old address";
    manager->AddSystem(next);
    // Ids are not reused along with the address, and that is what tells the two systems apart.
    EXPECT_NE(next->m_id, stale);
    EXPECT_TRUE(manager->IsSystemAlive(next->m_id));
    EXPECT_FALSE(manager->IsSystemAlive(stale)) << "the stale handle reads dead";
    EXPECT_EQ(manager->FindSystem(stale), nullptr);

    service.SetPosition(stale, D3DXVECTOR3(5, 5, 5));
    service.Kill(stale);
    EXPECT_EQ(next->m_position, far) << "the stale handle moved nothing";
    EXPECT_EQ(next->m_flags & Particles::Kill, 0u) << "and killed nothing";
    // The new system is ended through its own flag, and the update deletes it. That leaves the one
    // place open again, which matters because the mark is static and outlives the test.
    next->m_flags |= Particles::Kill;
    manager->Update(0.016f);
}
