/*
 * Sets up the game's systems once per process and plays single objects or whole levels through
 * them. The first use of World builds the systems and stores them in the engine's globals. Each
 * load then seeds the random numbers, holds the fireworks, loads, plays three frames and unloads
 * through the factory. The same systems serve all inputs, so that closing unload is what separates
 * one input from the next.
 */
#include "FuzzWorld.h"

#include "FuzzFolder.h"

#include "Logic/FakeServices.h"

#include "Audio/AudioEngine.h"

#include "Engine/Communications.h"
#include "Engine/ComponentContainer.h"
#include "Engine/ComponentCreator.h"
#include "Engine/EngineEvents.h"
#include "Engine/Globals.h"
#include "Engine/LevelManager.h"

#include "Graphics/GraphicsComponent.h"
#include "Graphics/Model.h"

#include "Input/Input.h"

#include "Logic/GameLogic.h"

#include "Particles/Firework.h"
#include "Particles/ParticleManager.h"

#include "Physics/PhysicsSystem.h"

#include "Platform/Assert.h"
#include "Platform/Random.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Fuzz
{
    namespace
    {
        constexpr float kDt = 1.0f / 60.0f;

        // The fireworks show is no input's doing: left to run across inputs it piles up rockets
        // and bursts whose pools every unload clears, which costs more than the input itself.
        void HoldFireworks()
        {
            // Only slots that are not launched get the longest possible countdown; a rocket
            // already in flight is left to finish. The hold is repeated before each load, so a
            // slot that is unlaunched again by then is held too.
            for (Particles::FireworkBank& bank : Particles::FireworkBanks())
                for (Particles::Firework& slot : bank)
                    if (!slot.launched)
                        slot.startCountdown = INT_MAX;
        }

        // Keeps the graphics components as the renderer would list them; loads nothing.
        class ModelHolder : public Engine::ISystem
        {
        public:
            using List = std::vector<GraphicsComponent*>;
            void Initialize() override {}
            void Update(float) override {}
            // Reports success without listing anything: the container made in Systems keeps the
            // list.
            bool AddComponent(Engine::IComponent*) override { return true; }
            void RemoveComponent(Engine::IComponent*) override {}
            // Hands out the address of the pointer, not of the list, so a caller has to read the
            // result as a List**.
            void* GetContainer() override { return &components; }
            List* components = nullptr; // the container's list
        };

        // Builds the systems in the order of the constructor body, which matters because later
        // ones rely on globals and folders set earlier. As a member, fakes exists before the body
        // runs. Each global is set before its system's Initialize, so that code run from there can
        // already reach it.
        struct Systems
        {
            Systems()
            {
                Platform::SetAssertionHandler([](const Platform::AssertionReport&) {});
                // Has to precede the audio engine, as OpenAL Soft reads the variable when it
                // starts up. The final 0 keeps a value that was already set outside.
                setenv("ALSOFT_DRIVERS", "null", 0);
                // Sets the program folder, from which the path of the audio settings is made
                // further down.
                ProgramFolder();

                factory = std::make_unique<Engine::Factory>();
                Engine::g_factory = factory.get();

                // Both creators below are given this one container, so plain graphics components
                // and models end up in the same list. The holder's own pointer is passed in for
                // the container to connect to that list.
                auto* container = new Engine::ComponentContainer<GraphicsComponent, ModelHolder::List>("GraphicsContainer", &models,
                                                                                                      &models.components);
                factory->AddComponentCreator(new Engine::ComponentCreator<GraphicsComponent>(&models, "GraphicsComponent"), container);
                factory->AddComponentCreator(new Engine::ComponentCreator<Model>(&models, "Model"), container);

                physics = std::make_unique<Physics::System>();
                Engine::g_physics = physics.get();
                physics->Initialize();

                // Only constructed: it is neither initialized here nor updated in Frames.
                input = std::make_unique<Engine::nInput::Input>(nullptr);
                Engine::g_input = input.get();

                audio = std::make_unique<Audio::AudioEngine>(Engine::GetConfigsFolder() + "AudioEngineSettings.txt");
                Engine::g_audioEngine = audio.get();
                audio->Initialize();

                particles = std::make_unique<Particles::ParticleManager>();
                Engine::g_particleManager = particles.get();
                particles->Initialize();
                // Comes after the particle manager's own setup, so that the setup cannot overwrite
                // the countdowns.
                HoldFireworks();

                logic = std::make_unique<Logic::GameLogic>();
                Engine::g_gameLogic = logic.get();
                logic->Initialize();
            }

            // Kept for the process's life: the fuzzer ends it with exit().
            LogicTest::InstalledFakes fakes;
            ModelHolder models;
            std::unique_ptr<Engine::Factory> factory;
            std::unique_ptr<Physics::System> physics;
            std::unique_ptr<Engine::nInput::Input> input;
            std::unique_ptr<Audio::AudioEngine> audio;
            std::unique_ptr<Particles::ParticleManager> particles;
            std::unique_ptr<Logic::GameLogic> logic;
        };

        Systems& TheSystems()
        {
            static Systems* systems = new Systems(); // never destroyed: see above
            return *systems;
        }
    }

    World& World::Get()
    {
        static World world;
        return world;
    }

    // A World has no data of its own. Making one forces the systems to be built, so whoever gets
    // hold of it can use the factory at once.
    World::World() { TheSystems(); }

    Engine::Factory& World::Factory() { return *TheSystems().factory; }

    void World::Frames(int count)
    {
        Systems& s = TheSystems();
        for (int i = 0; i < count; ++i)
        {
            // The factory goes first, so that loads and unloads waiting for it are carried out
            // before the other systems step. Input is not updated.
            s.factory->Update();
            s.physics->Update(kDt);
            s.audio->Update(kDt);
            s.logic->Update(kDt);
            s.particles->Update(kDt);
        }
    }

    // The game's own unload: a level load of no level, carried out by the factory's next update
    // (game logic starts over, every object goes, and the systems hear that the level is gone).
    void World::Clear()
    {
        Engine::FactoryCleanEvent unload("", 2);
        TheSystems().factory->OnClean(&unload);
        // OnClean only files the request. One frame is enough because the factory updates first in
        // it, and the other systems then step once without the unloaded objects.
        Frames(1);
    }

    void World::LoadEntry(const std::string& archivePath, const std::string& name)
    {
        Platform::SeedRand(1); // the same input plays the same way
        HoldFireworks();
        Engine::Factory& factory = Factory();
        // The path has to be set before the archive is opened, and the archive has to be open
        // while the object loads. It is closed before the frames run, so the next input can write
        // the file anew.
        factory.SetArchivePath(archivePath);
        factory.OpenArchive();
        factory.LoadObject(name);
        factory.CloseArchive();
        // Three frames of 1/60 second play 0.05 seconds, enough for the new object to be updated
        // several times before it is cleared.
        Frames(3);
        Clear();
    }

    void World::LoadLevelFile(const std::string& name)
    {
        // Seeded before the load, so that random numbers drawn while loading repeat as well as
        // those drawn in the frames.
        Platform::SeedRand(1);
        HoldFireworks();
        GetLevelInfo()->m_loadPending = true;
        LoadLevel(name, GetLevelInfo());
        Frames(3);
        Clear();
    }
}
