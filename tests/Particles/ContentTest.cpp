// The game's own particle content, built from content/ by the builder and read by the game.

#include "ParticleFixtures.h"

#include "Particles/Firework.h"
#include "Particles/LogicParticleService.h"

#include "builder/BuildError.h"
#include "builder/ParticleContent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace ParticleTest;

TEST(ParticleContent, EveryPresetTheGameNamesIsBuiltAndReads)
{
    const char* sourceDir = std::getenv("THISTLEWICK_SOURCE_DIR");
    ASSERT_NE(sourceDir, nullptr);
    TestSupport::RecordingAsserts asserts;
    PresetFolder folder;
    Builder::BuildParticles(std::string(sourceDir) + "/content", folder.Folder().Path() + "/Resources");
    EXPECT_TRUE(std::filesystem::exists(folder.Folder().File("Resources/Textures/musicparticle.png")));

    testing::internal::CaptureStderr();
    Particles::LoadPresets();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(asserts.Reports().empty());
    std::vector<std::string> names{"rail_sparks", "falling_platform", "FireworkOneLaunch"};
    names.insert(names.end(), std::begin(Particles::ExplosionPresets), std::end(Particles::ExplosionPresets));
    for (const std::string& name : names)
        EXPECT_NE(Particles::FindPreset(name), Particles::Presets().end()) << name;
    // The explosions end by themselves; the rest loop until their owner ends them.
    EXPECT_EQ(Particles::FindPreset("FireworkOneExplosionOne")->second.flags & Particles::Timed, uint32_t(Particles::Timed));
    EXPECT_EQ(Particles::FindPreset("rail_sparks")->second.flags & Particles::Looping, uint32_t(Particles::Looping));
}

TEST(ParticleContent, TheBuilderRefusesAManifestThatNamesAMissingOrMisshapenFile)
{
    TestSupport::TempFolder content;
    TestSupport::TempFolder out;
    content.Write("Particles/presetmanifest.txt", "Preset: absent.txt\n");
    EXPECT_THROW(Builder::BuildParticles(content.Path(), out.Path()), Builder::BuildError);
    content.Write("Particles/presetmanifest.txt", "Preset: ../escape.txt\n");
    EXPECT_THROW(Builder::BuildParticles(content.Path(), out.Path()), Builder::BuildError);
    content.Write("Particles/presetmanifest.txt", "Preset: short.txt\n");
    content.Write("Particles/Presets/short.txt", "Mode: 1\nEnd: POOP\n");
    EXPECT_THROW(Builder::BuildParticles(content.Path(), out.Path()), Builder::BuildError);
    PresetValues v;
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
    Particles::PointParticleSystem* aimed = service.AddPointSystem(at, &back, Particles::Looping | Particles::InheritMotion, 23232, "rail_sparks");
    Particles::PointParticleSystem* plain = service.AddPointSystem(at, nullptr, Particles::Looping, 0, nullptr);
    ASSERT_TRUE(manager->IsSystemAlive(aimed));
    ASSERT_TRUE(manager->IsSystemAlive(plain));
    EXPECT_EQ(back.z, -4.0f) << "the caller's vector is left as it was";
    EXPECT_EQ(aimed->m_duration, 23232u) << "defaults keep the constructor's duration";
    EXPECT_NEAR((aimed->m_yawMin + aimed->m_yawMax) / 2, D3DX_PI, 1e-5f);

    service.SetPosition(aimed, D3DXVECTOR3(7, 8, 9));
    EXPECT_EQ(aimed->m_position, D3DXVECTOR3(7, 8, 9));
    service.Kill(aimed);
    manager->Update(0.016f); // hidden (the camera looks elsewhere) with no live particles: deleted
    ASSERT_FALSE(manager->IsSystemAlive(aimed));
    service.SetPosition(aimed, D3DXVECTOR3(0, 0, 0)); // a stale handle: nothing is touched
    service.SetDirection(aimed, D3DXVECTOR3(1, 0, 0));
    service.Kill(aimed);
    EXPECT_TRUE(manager->IsSystemAlive(plain));
}
