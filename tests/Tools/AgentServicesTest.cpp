// The behaviours' services as the engine object installs them: the falling platform's dust is a
// real quad system of the particle manager, and the light effects reach the renderer.

#include "Engine/Engine.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/LevelManager.h"
#include "Engine/Object.h"

#include "Graphics/Graphics.h"
#include "Logic/Agent.h"
#include "Logic/FallingPlatform.h"
#include "Logic/Services.h"
#include "Particles/ParticleManager.h"

#include "support/ContentGame.h"

#include <gtest/gtest.h>

// The order matters: the content is built before the engine starts on that folder, and the level
// is loaded and run for one frame before its objects are looked at.
TEST(AgentServices, TheEngineObjectConnectsTheBehavioursToParticlesAndTheRenderer)
{
    TestSupport::TempFolder folder;
    ASSERT_TRUE(TestSupport::BuildContent(folder));
    auto* engine = TestSupport::StartEngine(folder);
    // Held by reference, so the checks after shutdown look at the same services and see them
    // cleared.
    Logic::Services& services = Logic::GetServices();
    ASSERT_NE(services.quads, nullptr);
    ASSERT_NE(services.lights, nullptr);
    ASSERT_TRUE(LoadLevel("Prototype.level", GetLevelInfo()));
    engine->Frame();

    Engine::Object* ledge = Engine::GetFactory()->GetObject(Engine::Hash("Platform_Fall1"));
    ASSERT_NE(ledge, nullptr);
    auto* agent = ledge->GetComponentAs<Logic::Agent>(Logic::Agent::Family);
    // A missing agent also gives null here, so the one assertion below covers both a missing
    // component and a behaviour of another type.
    auto* platform = agent ? dynamic_cast<Logic::FallingPlatform*>(agent->GetBehaviour()) : nullptr;
    ASSERT_NE(platform, nullptr);
    ASSERT_NE(platform->m_particles, Particles::kNoSystem);
    EXPECT_TRUE(services.quads->IsAlive(platform->m_particles)) << "handed to the particle manager";

    auto* renderer = dynamic_cast<GraphicsEngine*>(Engine::g_graphicsEngine);
    ASSERT_NE(renderer, nullptr);
    // Sets the flag through the service and reads it from the renderer, in both directions, so a
    // flag that was already set can't pass for a working connection.
    services.lights->SetDarkenLevel(true);
    EXPECT_TRUE(renderer->darkenLevel);
    services.lights->SetDarkenLevel(false);
    EXPECT_FALSE(renderer->darkenLevel);

    engine->Shutdown();
    delete engine;
    // Once the engine is gone, the pointers must be null again and not refer to destroyed objects.
    EXPECT_EQ(services.quads, nullptr);
    EXPECT_EQ(services.lights, nullptr);
}
