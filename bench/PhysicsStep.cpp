// The cost of one fixed physics step (1/60 s), per step and as a fraction of a 16.67 ms frame.
//
// Scenes are built by hand (objects, bodies and shapes), registered with a real physics system
// and sized by a level load ("Level_State_Event" 2):
//   LevelBoxes/N  one player standing on a floor among N kinematic level boxes in a grid
//   Demo          one player, six dynamic enemies and three hundred level shapes (boxes, wedges
//                 and compound pieces), with a few trigger spheres
//   Crowd/N       N level shapes (a floor and a grid of boxes) with the player and 100 enemies
//                 walking the lanes between the rows, every one of them near boxes all the time;
//                 1,000 shows the bodies' own share, which does not grow with the level
//   Prototype     the game's own level loaded through the real engine object (needs an X
//                 server); only the physics step is timed
//   LevelClear/N  the Crowd level cleared as the factory clears one: every body unregistered in
//                 object-id order, then every body deleted; timed once per repetition
// Every case also reports the pair table's bytes and how many bodies the step passed over at the
// end (resting: kinematic level bodies that stood still).

#include "Physics/Body.h"
#include "Physics/CompoundShapes.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/Primitive.h"

#include "Engine/Communications.h"
#include "Engine/Engine.h"
#include "Engine/EngineEvents.h"
#include "Engine/Factory.h"
#include "Engine/Globals.h"
#include "Engine/LevelManager.h"
#include "Engine/Object.h"

#include "Platform/System.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr double FrameMs = 1000.0 / 60.0;

    // Game logic's place: every collision event has a listener.
    struct Sink
    {
        // The event is not looked at, so a listener adds little more than the dispatch to a step.
        bool On(Engine::BaseEvent*) { return true; }
    };

    class BenchScene
    {
    public:
        BenchScene()
        {
            Engine::Listen(&m_sink, &Sink::On, Engine::ActorEnvironmentCollision::Type);
            Engine::Listen(&m_sink, &Sink::On, Engine::PlayerTriggerEnvironment::Type);
            Engine::Listen(&m_sink, &Sink::On, Engine::TriggerCollision::Type);
            Engine::g_factory = new Engine::Factory();
            m_system = new Physics::System();
            Engine::g_physics = m_system;
            m_system->Initialize();
        }

        ~BenchScene()
        {
            Clear();
            m_things.clear();
            delete m_system;
            Engine::g_physics = nullptr;
            delete Engine::g_factory;
            Engine::g_factory = nullptr;
            Engine::EventManager::Destroy();
        }

        // Does not register the body: callers add its shapes first and hand it to the physics
        // system last. The returned pointer stays good as m_things grows, since the vector moves
        // pointers and not the objects or bodies.
        Physics::Body* Add(const std::string& name, const D3DXVECTOR3& position, float mass)
        {
            auto object = std::make_unique<Engine::Object>(name);
            object->m_position = position;
            object->m_scale = D3DXVECTOR3(1, 1, 1);
            object->m_right = D3DXVECTOR3(1, 0, 0);
            object->m_up = D3DXVECTOR3(0, 1, 0);
            auto* body = new Physics::Body(object.get());
            body->SetMass(mass);
            object->AddComponent(body);
            m_things.emplace_back(std::move(object), body);
            return body;
        }

        template <class T>
        static void Shape(Physics::Body* body, const D3DXVECTOR3& size, int32_t role, bool solid, const D3DXVECTOR3& offset = {})
        {
            T* p = new T();
            p->m_halfExtents = size;
            p->m_extentsRead[0] = size.x;
            p->m_role = role;
            p->m_solid = solid;
            p->m_geometry.localOffset = offset;
            body->AddPrimitive(p);
            ++body->m_primitiveCount;
        }

        // The number in the name is the count of things already in the scene, which keeps names
        // distinct: in LevelBoxes the floor is Box0 and the first grid box Box1.
        void LevelBox(const D3DXVECTOR3& at, const D3DXVECTOR3& size)
        {
            Physics::Body* b = Add("Box" + std::to_string(m_things.size()), at, 0.0f);
            Shape<Physics::AABox>(b, size, Physics::EnvironmentRole, true);
            m_system->AddComponent(b);
        }

        void Player(const D3DXVECTOR3& at)
        {
            Physics::Body* b = Add("Player", at, 100.0f);
            Shape<Physics::PlayerBox>(b, {5, 10, 5}, Physics::PlayerBoxRole, true, {0, 0, 2.5f});
            Shape<Physics::PlayerTriggerBox>(b, {6, 11, 6}, Physics::PlayerTriggerRole, false);
            b->m_isPlayer = true;
            b->m_playerState = new Physics::PlayerContactState();
            b->m_playerState->body = b;
            m_system->AddComponent(b);
            m_player = b;
        }

        void Enemy(const D3DXVECTOR3& at)
        {
            Physics::Body* b = Add("Enemy" + std::to_string(m_things.size()), at, 50.0f);
            Shape<Physics::Box>(b, {8, 8, 8}, Physics::ActorRole, true);
            m_system->AddComponent(b);
            m_enemies.push_back(b);
        }

        // The lookup result is dereferenced straight away, so the name must be one that
        // FindCompoundShape knows.
        void Compound(const char* name, const D3DXVECTOR3& at)
        {
            Physics::Body* b = Add(std::string(name) + std::to_string(m_things.size()), at, 0.0f);
            Physics::BuildCompound(*b, *Physics::FindCompoundShape(name));
            m_system->AddComponent(b);
        }

        void Trigger(const D3DXVECTOR3& at, float radius)
        {
            Physics::Body* b = Add("Trigger" + std::to_string(m_things.size()), at, 0.0f);
            Shape<Physics::Sphere>(b, {radius, radius, radius}, Physics::TriggerRole, false);
            m_system->AddComponent(b);
        }

        void Loaded(int settleSteps = 120)
        {
            Engine::Send<Engine::LevelState>(2);
            // Settle: the player lands and the contacts are open.
            for (int i = 0; i < settleSteps; ++i)
                m_system->Step(Physics::System::StepSeconds);
        }

        void Step() { m_system->Step(Physics::System::StepSeconds); }

        // Every body unregistered in object-id order (the factory's object map), then deleted.
        void Clear()
        {
            std::vector<Physics::Body*> bodies;
            for (auto& [object, body] : m_things)
                if (body)
                    bodies.push_back(body);
            std::sort(bodies.begin(), bodies.end(), [](const Physics::Body* a, const Physics::Body* b) {
                return a->GetOwner()->GetId() < b->GetOwner()->GetId();
            });
            for (Physics::Body* body : bodies)
                m_system->RemoveComponent(body);
            for (auto& [object, body] : m_things)
            {
                object->m_components.clear();
                delete body;
                body = nullptr;
            }
        }
        const Physics::System& System() const { return *m_system; }

        Physics::Body* m_player = nullptr;
        std::vector<Physics::Body*> m_enemies;

    private:
        Sink m_sink;
        Physics::System* m_system = nullptr;
        std::vector<std::pair<std::unique_ptr<Engine::Object>, Physics::Body*>> m_things;
    };

    void Report(benchmark::State& state, double seconds, const Physics::System& system)
    {
        const double msPerStep = seconds * 1000.0 / static_cast<double>(state.iterations());
        state.counters["ms_per_step"] = msPerStep;
        state.counters["frame_fraction"] = msPerStep / FrameMs;
        state.counters["pair_table_bytes"] = static_cast<double>(system.Pairs().Bytes());
        state.counters["resting_bodies"] = static_cast<double>(system.RestingCount());
    }

    template <class StepOnce>
    void Time(benchmark::State& state, const Physics::System& system, StepOnce&& stepOnce)
    {
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
            stepOnce();
        Report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), system);
    }

    template <class PerStep>
    void Run(benchmark::State& state, BenchScene& scene, PerStep&& perStep)
    {
        Time(state, scene.System(), [&] {
            perStep();
            scene.Step();
        });
    }

    void LevelBoxes(benchmark::State& state)
    {
        const int n = static_cast<int>(state.range(0));
        BenchScene scene;
        scene.LevelBox({0, 0, 0}, {200, 10, 200}); // the floor the player stands on
        for (int i = 0; i < n; ++i)
        {
            // A grid of boxes 60 units apart around the floor, some near the player.
            const float x = static_cast<float>((i % 32) - 16) * 60.0f;
            // Rows fill from z = -960 upwards, so the count decides how near the boxes come. Ten
            // boxes lie in the first row and a hundred reach z = -780; with a thousand, box 528
            // lands at (0, 40, 0), right above the player.
            const float z = static_cast<float>((i / 32) - 16) * 60.0f;
            scene.LevelBox({x, 40, z}, {10, 10, 10});
        }
        // The floor's top is at y = 10 and the player's half height is 10, so a centre at 21
        // leaves a drop of one unit for Loaded() to settle.
        scene.Player({5, 21, 5});
        scene.Loaded();
        Run(state, scene, [] {});
    }

    void Demo(benchmark::State& state)
    {
        BenchScene scene;
        static const char* const pieces[] = {"SewerPiece", "MiddlePipe", "SidePipe", "Road4", "Corner", "Gate"};
        scene.LevelBox({0, 0, 0}, {2000, 10, 2000});
        int shapes = 1;
        // A compound is counted as three shapes and a box as one, so every three turns add five.
        // From the floor's 1 the count reaches 300 after 179 turns: 60 compounds and 119 boxes.
        for (int i = 0; shapes < 300; ++i)
        {
            const float x = static_cast<float>((i % 16) - 8) * 220.0f;
            const float z = static_cast<float>((i / 16) - 8) * 220.0f;
            if (i % 3 == 0)
            {
                scene.Compound(pieces[i % 6], {x, 60, z});
                shapes += 3;
            }
            else
            {
                scene.LevelBox({x, 30, z}, {20, 20, 20});
                ++shapes;
            }
        }
        // A centre at 19 with half height 8 starts the enemies one unit above the floor, like the
        // player.
        for (int i = 0; i < 6; ++i)
            scene.Enemy({static_cast<float>(i) * 40.0f - 100.0f, 19, 120});
        for (int i = 0; i < 8; ++i)
            scene.Trigger({static_cast<float>(i) * 100.0f - 400.0f, 30, -120}, 30.0f);
        scene.Player({5, 21, 5});
        scene.Loaded();
        // The player runs back and forth over the floor.
        int frame = 0;
        // The velocity is set once every 120 steps and left to the physics in between. The
        // increment comes before the division: call 0 sees frame = 1 and sets +300, call 120 sees
        // 121 / 120 = 1 and sets -300, call 240 sets +300 again.
        Run(state, scene, [&] {
            if (frame++ % 120 == 0)
                scene.m_player->GetOwner()->m_velocity.x = (frame / 120) % 2 ? -300.0f : 300.0f;
        });
    }

    // The Crowd level: n level shapes with the player and 100 enemies in the lanes between them.
    void BuildCrowd(BenchScene& scene, int n)
    {
        constexpr float Spacing = 60.0f;
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n - 1))));
        const float corner = -0.5f * Spacing * static_cast<float>(side);
        scene.LevelBox({0, 0, 0}, {-corner + 100.0f, 10, -corner + 100.0f});
        for (int i = 0; i < n - 1; ++i)
        {
            const float x = corner + static_cast<float>(i % side) * Spacing;
            const float z = corner + static_cast<float>(i / side) * Spacing;
            scene.LevelBox({x, 20, z}, {10, 10, 14});
        }
        // Lanes run along x halfway between two rows of boxes, the bodies spread over them; the
        // enemies' bounds meet the boxes of both rows beside them without touching them.
        const int rows = (n - 1 + side - 1) / side;
        auto lane = [&](int k) { return corner + Spacing * (0.5f + static_cast<float>(k % std::max(rows - 1, 1))); };
        for (int k = 0; k < 100; ++k)
            scene.Enemy({corner + static_cast<float>((k * 37) % side) * Spacing, 18.5f, lane(k * 7)});
        scene.Player({0, 21, lane(rows / 2)});
    }

    void Crowd(benchmark::State& state)
    {
        BenchScene scene;
        BuildCrowd(scene, static_cast<int>(state.range(0)));
        scene.Loaded(30);
        int frame = 0;
        Run(state, scene, [&] {
            ++frame;
            for (size_t k = 0; k < scene.m_enemies.size(); ++k)
                scene.m_enemies[k]->GetOwner()->m_velocity.x = ((frame + static_cast<int>(k) * 13) / 240) % 2 ? -120.0f : 120.0f;
            scene.m_player->GetOwner()->m_velocity.x = (frame / 120) % 2 ? -300.0f : 300.0f;
        });
    }

    void LevelClear(benchmark::State& state)
    {
        for (auto _ : state)
        {
            state.PauseTiming();
            {
                BenchScene scene;
                BuildCrowd(scene, static_cast<int>(state.range(0)));
                scene.Loaded(2);
                state.ResumeTiming();
                scene.Clear();
                state.PauseTiming();
            }
            state.ResumeTiming();
        }
    }

    void Prototype(benchmark::State& state)
    {
        auto* engine = new Engine::CEngine();
        if (!engine->HasWindow())
        {
            state.SkipWithError("no window (is there an X server?)");
            delete engine;
            return;
        }
        // bin/ beside bench/, where the build lays out the game's Resources.
        Engine::SetProgramFolder((std::filesystem::path(Platform::ExecutablePath()).parent_path().parent_path() / "bin").string() + "/");
        engine->Init();
        Physics::System* physics = Physics::GetPhysics();
        if (!physics || !LoadLevel("Prototype.level", GetLevelInfo()))
        {
            state.SkipWithError("Prototype.level did not load");
        }
        else
        {
            for (int i = 0; i < 120; ++i)
                physics->Step(Physics::System::StepSeconds);
            Time(state, *physics, [physics] { physics->Step(Physics::System::StepSeconds); });
            state.counters["level_shapes"] = static_cast<double>(physics->Environment().size());
        }
        engine->Shutdown();
        delete engine;
    }
}

BENCHMARK(LevelBoxes)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Demo)->Unit(benchmark::kMicrosecond);
BENCHMARK(Crowd)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelClear)->Arg(10000)->Arg(30000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Prototype)->Unit(benchmark::kMicrosecond);
