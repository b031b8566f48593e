#pragma once
// A random level stepped for a few hundred steps, and everything each step leaves behind as exact
// bits: for comparing two ways of stepping that must agree bit for bit.
//
// The level has every kind of shape, some far, huge or moving, with the player, enemies and
// triggers, made from the shared random sequence (the same seed makes the same level). While it
// runs, the actors are steered, level shapes join and leave, the level restarts, and game logic's
// kinds of changes reach level bodies that have stood still for a while: objects moved, set going
// and stopped, turned, scaled, spun, pushed, reset; bodies given mass, a new shape, listed twice.

#include "PhysicsWorld.h"

#include "Physics/CompoundShapes.h"

#include "Platform/Random.h"

#include <cstring>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace PhysicsTest
{
    inline float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Platform::Rand()) / Platform::kRandMax; }
    inline int Pick(int n) { return Platform::Rand() % n; }

    inline uint32_t Bits(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }

    inline void Put(std::ostringstream& out, const float* v, int n)
    {
        out << std::hex;
        for (int i = 0; i < n; ++i)
            out << Bits(v[i]) << ',';
        out << ' ';
    }
    inline void Put(std::ostringstream& out, const D3DXVECTOR3& v) { Put(out, &v.x, 3); }

    struct StepWay
    {
        Physics::PairSearch search = Physics::PairSearch::Grid;
        bool skipResting = true;
    };

    class RandomLevel : public World
    {
    protected:
        void Build(uint32_t seed)
        {
            Platform::SeedRand(seed);
            log.Listen();
            LevelBox("Floor", {0, -10, 0}, {700, 10, 700});
            Thing& plane = Add("Plane", {0, -200, 0}, 0.0f);
            Attach(plane, Shape<Physics::Plane>({100000, 0, 100000}, Physics::EnvironmentRole, true));
            Register(plane);
            static const char* const pieces[] = {"Road4", "Corner", "Gate", "MiddlePipe", "SidePipe"};
            for (int i = 0; i < 260; ++i)
            {
                const D3DXVECTOR3 at(Uniform(-650, 650), Uniform(5, 60), Uniform(-650, 650));
                const D3DXVECTOR3 size(Uniform(2, 60), Uniform(2, 30), Uniform(2, 60));
                const int kind = Pick(10);
                Thing& t = Add("Level" + std::to_string(i), at, 0.0f);
                if (kind == 0)
                    Physics::BuildCompound(*t.body, *Physics::FindCompoundShape(pieces[Pick(5)]));
                else if (kind == 1)
                    Attach(t, Shape<Physics::Wedge>(size, Physics::EnvironmentRole, true));
                else if (kind == 2)
                    Attach(t, Shape<Physics::Sphere>(size, Physics::EnvironmentRole, false));
                else if (kind <= 4)
                    Attach(t, Shape<Physics::Box>(size, Physics::EnvironmentRole, true));
                else
                    Attach(t, Shape<Physics::AABox>(size, Physics::EnvironmentRole, true));
                if (kind <= 4)
                {
                    t.body->m_rotations[0] = {{0, 1, 0}, Uniform(-3, 3)};
                    t.body->m_rotations[1] = {{1, 0, 0}, Uniform(-0.5f, 0.5f)};
                    t.body->SetOrientation();
                }
                // A few level shapes move, as cars and platforms do; some turn as well.
                if (Pick(12) == 0)
                {
                    t.object->m_velocity = D3DXVECTOR3(Uniform(-300, 300), 0, Uniform(-300, 300));
                    if (Pick(2) == 0)
                        t.object->m_spin = D3DXVECTOR3(0, Uniform(-2, 2), 0);
                }
                else if (kind != 0 && kind != 2 && still.size() < 16)
                {
                    still.push_back(things.size() - 1);
                }
                Register(t);
            }
            LevelBox("FarAway", {3.0e6f, 0, 0}, {10, 10, 10});
            LevelBox("Long", {0, 30, 0}, {5000, 5, 8});
            Player("Player", {0, 30, 0}, {5, 10, 5}, {6, 11, 6});
            for (int i = 0; i < 10; ++i)
                ActorBox("Enemy" + std::to_string(i), {Uniform(-600, 600), Uniform(20, 80), Uniform(-600, 600)}, {Uniform(3, 12), 8, Uniform(3, 12)}, 50.0f);
            enemy = things.size() - 1;
            for (int i = 0; i < 6; ++i)
                TriggerSphere("Trigger" + std::to_string(i), {Uniform(-600, 600), 20, Uniform(-600, 600)}, Uniform(10, 60));
            for (const auto& t : things)
                start.push_back({t->object->m_position, t->object->m_right, t->object->m_up, t->object->m_velocity});
            LevelState(2);
        }

        // The level body still standing at this place of the list (it stood still from the start).
        Thing& Still(size_t k) { return *things[still[k]]; }

        // Steers the actors now and then, adds and removes level shapes, restarts once, and changes
        // level bodies that have long stood still the ways game logic and the factory do.
        void Play(int step)
        {
            if (step % 25 == 0)
            {
                for (auto& t : things)
                {
                    if (!t->body || t->body->m_kinematic)
                        continue;
                    // Up to 15 units a step for the player, so it crosses cells and meets shapes at speed.
                    const float speed = t->body->m_isPlayer ? 900.0f : 250.0f;
                    t->object->m_velocity.x = Uniform(-speed, speed);
                    t->object->m_velocity.z = Uniform(-speed, speed);
                }
            }
            if (step == 90)
                LevelBox("Late", things[5]->object->m_position, {30, 30, 30}); // no pair-table entry: never tested
            if (step == 140)
                system->RemoveComponent(things[7]->body);
            if (step == 200)
                Restart();

            auto wakes = [&](size_t k, auto&& change) {
                if (system->SkipsResting())
                    restedBeforeChange += Still(k).body->m_listing.resting;
                change(Still(k));
            };
            switch (step)
            {
            case 60: // set going, then stopped, as a car at a light
                wakes(0, [](Thing& t) { t.object->m_velocity = D3DXVECTOR3(40, 0, -25); });
                break;
            case 100:
                Still(0).object->m_velocity = D3DXVECTOR3(0, 0, 0);
                break;
            case 64: // put somewhere else, as a car at the start of its road
                wakes(1, [](Thing& t) { t.object->m_position.x += 37.5f; });
                break;
            case 68: // turned toward its next road point
                wakes(2, [](Thing& t) {
                    t.body->m_rotations[0] = {{0, 1, 0}, 1.25f};
                    t.body->m_rotations[1] = {{0, 0, 0}, 0};
                    t.body->m_rotations[2] = {{0, 0, 0}, 0};
                    t.body->SetOrientation();
                });
                break;
            case 72:
                wakes(3, [](Thing& t) { t.object->m_scale = D3DXVECTOR3(2, 1, 0.5f); });
                break;
            case 76: // given mass: it falls onto the floor
                wakes(4, [](Thing& t) { t.body->SetMass(40.0f); });
                break;
            case 80: // spun, as a collectible turns
                wakes(5, [](Thing& t) { t.object->m_spin = D3DXVECTOR3(0, 3, 0); });
                break;
            case 84: // pushed: a kinematic body keeps the force it is given
                wakes(6, [](Thing& t) { t.object->m_force = D3DXVECTOR3(0, 500, 0); });
                break;
            case 86:
                Still(6).object->m_force = D3DXVECTOR3(0, 0, 0);
                break;
            case 88:
                wakes(7, [](Thing& t) { t.object->m_right = D3DXVECTOR3(0, 0, 1); });
                break;
            case 92: // the object's matrix overwritten: the next write-back restores it
                wakes(8, [](Thing& t) { t.object->m_matrix = Engine::IdentityMatrix(); });
                break;
            case 96: // reset from the object, as the factory does on a restart or respawn
                wakes(9, [](Thing& t) {
                    t.object->m_position.y += 4.0f;
                    t.object->m_matrix = Engine::IdentityMatrix();
                    t.body->Reset();
                });
                break;
            case 104: // a new shape, never filed: only the body's state may differ
                wakes(10, [](Thing& t) { Attach(t, Shape<Physics::Box>({3, 3, 3}, Physics::EnvironmentRole, true)); });
                break;
            case 108: // an enemy walks into a still body
                wakes(11, [&](Thing& t) {
                    Engine::Object& walker = *things[enemy]->object;
                    walker.m_position = t.object->m_position;
                    walker.m_position.z += 80.0f;
                    walker.m_velocity = D3DXVECTOR3(0, 0, -250);
                });
                break;
            case 120: // it leaves, and comes back later with new shape indices
                wakes(12, [&](Thing& t) { system->RemoveComponent(t.body); });
                break;
            case 130:
                Register(Still(12));
                break;
            case 150: // listed twice: then every body is stepped twice, as listed
                wakes(13, [&](Thing& t) { Register(t); });
                break;
            case 170:
                system->RemoveComponent(Still(13).body);
                break;
            case 240: // one leaves for good while resting
                wakes(14, [&](Thing& t) {
                    t.object->m_components.clear();
                    delete t.body;
                    t.body = nullptr;
                });
                break;
            default:
                break;
            }
        }

        // Every object back at its start and every body reset, as the factory restarts a level.
        void Restart()
        {
            LevelState(3);
            for (size_t i = 0; i < start.size(); ++i)
            {
                Engine::Object& o = *things[i]->object;
                o.m_matrix = Engine::IdentityMatrix();
                o.m_force = o.m_spin = D3DXVECTOR3(0, 0, 0);
                o.m_position = start[i].position;
                o.m_right = start[i].right;
                o.m_up = start[i].up;
                o.m_velocity = start[i].velocity;
                if (things[i]->body)
                    things[i]->body->Reset();
            }
        }

        // Everything a step leaves behind that the rest of the game can see, as exact bits.
        std::string Snapshot()
        {
            std::ostringstream out;
            std::unordered_map<const Physics::Body*, size_t> index;
            for (size_t i = 0; i < things.size(); ++i)
                index[things[i]->body] = i;
            const Physics::CollisionData& c = system->Collisions();
            out << "contacts " << c.contactCount << ": ";
            for (uint32_t i = 0; i < std::min(c.contactCount, Physics::CollisionData::MaxContacts); ++i)
            {
                out << std::dec << index[c.contacts[i].first] << '/' << index[c.contacts[i].second] << ' ';
                Put(out, c.contacts[i].normal);
                out << std::hex << Bits(c.contacts[i].penetration) << "; ";
            }
            out << "\nevents: ";
            for (const EventLog::Seen& e : log.Take())
            {
                out << e.type << ' ' << std::hex << e.id << ' ' << e.otherId << ' ' << e.began << ' ';
                Put(out, e.vector);
            }
            out << "\nbodies: ";
            for (const auto& t : things)
            {
                const Engine::Object& o = *t->object;
                Put(out, o.m_position);
                Put(out, o.m_velocity);
                Put(out, o.m_right);
                Put(out, o.m_up);
                Put(out, o.m_force);
                Put(out, &o.m_matrix._11, 16);
                const Physics::Body* b = t->body;
                if (!b)
                    continue;
                Put(out, b->m_position);
                Put(out, b->m_previousPosition);
                Put(out, b->m_velocity);
                Put(out, b->m_force);
                Put(out, &b->m_orientation.x, 4);
                Put(out, &b->m_world._11, 16);
                Put(out, &b->m_rotation._11, 16);
                out << b->m_contact << b->m_previousContact << ' ';
                for (const Physics::Primitive* p : b->m_primitives)
                {
                    const Physics::ShapeGeometry& g = p->m_geometry;
                    const float bounds[4] = {g.minX, g.maxX, g.minZ, g.maxZ};
                    Put(out, bounds, 4);
                    Put(out, &g.vertices[0].x, 3 * Physics::ShapeGeometry::MaxVertices);
                }
            }
            out << "\npairs: ";
            auto rows = system->Actors();
            rows.insert(rows.end(), system->PlayerTriggers().begin(), system->PlayerTriggers().end());
            for (const Physics::Primitive* a : rows)
                for (const Physics::Primitive* b : system->Environment())
                    if (system->Pairs().Has(a->m_pairIndex, b->m_pairIndex))
                        Put(out, system->Pairs().Value(a->m_pairIndex, b->m_pairIndex));
            return out.str();
        }

        std::vector<std::string> Run(uint32_t seed, StepWay way, int steps)
        {
            Build(seed);
            system->SetPairSearch(way.search);
            system->SetRestingSkip(way.skipResting);
            std::vector<std::string> trace;
            for (int s = 0; s < steps; ++s)
            {
                Play(s);
                system->Step(Physics::System::StepSeconds);
                trace.push_back(Snapshot());
                restingSeen = std::max(restingSeen, system->RestingCount());
            }
            return trace;
        }

        // A fresh world for the next run.
        void Again()
        {
            TearDown();
            SetUp();
            still.clear();
            start.clear();
        }

        struct Start
        {
            D3DXVECTOR3 position, right, up, velocity;
        };

        EventLog log;
        std::vector<size_t> still;  // level bodies made standing still, by index in things
        std::vector<Start> start;   // every object's transform as built
        size_t enemy = 0;           // one of the enemies, by index in things
        size_t restedBeforeChange = 0; // changes in Play that met a resting body
        size_t restingSeen = 0;        // the most bodies resting after any step
    };
}
