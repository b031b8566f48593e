/*
 * Takes particle emitters from their written records to running systems. JSON fields go through
 * the builder's record writer, the component reads the bytes into its children, and registering it
 * with the manager spawns one system per child. Later updates move those systems with the owner,
 * and a reset, restart or removal ends them. The first fixture builds components by hand, the
 * second sends a whole level through the archive and the factory. Order matters throughout: a
 * reset acts only at the next update, and a killed system stays in the manager until then.
 */
#include "ParticleFixtures.h"

#include "Particles/ParticleComponent.h"
#include "Particles/PointParticleSystem.h"
#include "Particles/QuadParticleSystem.h"

#include "builder/LevelBuilder.h"
#include "builder/RecordWriter.h"
#include "records/Records.h"

#include "support/TestLevel.h"

#include "Engine/Factory.h"
#include "Engine/FileRW.h"
#include "Engine/LevelManager.h"
#include "Engine/Object.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ParticleTest;
using namespace Particles;

namespace
{
    std::unique_ptr<ZReader> ReaderOver(const std::vector<uint8_t>& bytes)
    {
        auto* data = new unsigned char[bytes.size() + 1];
        // An empty vector may hand out a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty())
            std::memcpy(data, bytes.data(), bytes.size());
        return std::make_unique<ZReader>(data, int32_t(bytes.size()));
    }

    // Uses the builder's own writer, so the bytes have the layout a built level has. The records
    // must be registered before the lookup, because its result is called straight away.
    std::vector<uint8_t> EmitterRecord(const nlohmann::json& fields)
    {
        Builder::RecordRegistry records;
        Builder::RegisterAllRecords(records);
        Builder::RecordWriter w;
        (*records.Find("BasicParticleEmitter"))(w, fields, "Test/BasicParticleEmitter");
        return w.Bytes();
    }

    // Gives a minimal emitter of one type. The fields in extra are merged last and win, so
    // {"preset", "puff.txt"} replaces glow.txt and a new key such as offset is added.
    nlohmann::json Emitter(const char* type, nlohmann::json extra = nlohmann::json::object())
    {
        nlohmann::json e = {{"type", type}, {"preset", "glow.txt"}};
        e.update(extra);
        return e;
    }

    // A hand-written child record, for what the builder refuses to write.
    std::vector<uint8_t> RawChild(const std::string& typeName, uint32_t floatSize = 4)
    {
        // The layout is written out by hand and must follow the order in which the component
        // reads: three floats, a child count of one, the type name, six sized values, an integer
        // and the preset name.
        Builder::RecordWriter w;
        for (int i = 0; i < 3; ++i)
            w.Float(0);
        w.Int(1);
        w.String(typeName);
        for (int i = 0; i < 6; ++i)
        {
            // Each value is preceded by its size in bytes, and the reader compares that size with
            // what it expects. Passing 8 here makes the check fail while the rest of the record
            // stays well formed.
            w.U32(floatSize);
            w.U32(0);
        }
        w.Int(0);
        w.String("glow.txt");
        return w.Bytes();
    }

    class Components : public ManagerFixture
    {
    protected:
        // Two presets cover both modes: glow keeps the default, which loops, and puff is timed
        // with a duration of 3. The follow count of a child is taken from that 3.
        void LoadPresets() override
        {
            PresetValues loop;
            PresetValues timed;
            timed.mode = 0;
            timed.duration = 3;
            presets.Preset("glow.txt", loop.Text());
            presets.Preset("puff.txt", timed.Text());
            presets.Manifest("a: glow.txt\nb: puff.txt\n");
        }

        // Builds a component from JSON by way of its record and keeps it in the list. It is not
        // registered with the manager, so no system exists until a test calls AddComponent.
        IParticleComponent* Make(const nlohmann::json& fields)
        {
            auto* c = new IParticleComponent(&owner);
            auto reader = ReaderOver(EmitterRecord(fields));
            c->Deserialize(*reader);
            made.emplace_back(c);
            return c;
        }

        // Declared before the components, which hold its address, so it is destroyed after them.
        Engine::Object owner{"Lamp"};
        std::vector<std::unique_ptr<IParticleComponent>> made;
    };
}

TEST_F(Components, TheRecordReadsEveryChild)
{
    IParticleComponent* c = Make({{"offset", {1, 2, 3}},
                                  {"emitters",
                                   {Emitter("PointParticles", {{"offset", {4, 5, 6}}, {"inheritMotion", true}, {"preset", "sparks"}}),
                                    Emitter("QuadParticles", {{"direction", {0, -10, 0}}, {"preset", "a.b.c"}}),
                                    Emitter("SpriteParticles", {{"texture", "musicparticle.png"}})}}});
    EXPECT_EQ(c->m_offset, D3DXVECTOR3(1, 2, 3));
    ASSERT_EQ(c->m_children.size(), 3u);
    EXPECT_EQ(c->m_children[0].type, int(PointType));
    EXPECT_EQ(c->m_children[0].offset, D3DXVECTOR3(4, 5, 6));
    // A field that is left out gives no flag: this child has only the one it asked for, and the
    // quad below has 0.
    EXPECT_EQ(c->m_children[0].flags, uint32_t(InheritMotion));
    EXPECT_EQ(c->m_children[0].presetName, "sparks") << "a name without a full stop is used whole";
    EXPECT_EQ(c->m_children[1].type, int(QuadType));
    EXPECT_EQ(c->m_children[1].direction, D3DXVECTOR3(0, -10, 0));
    // The name is cut at the first full stop, not the last: "a.b.c" gives "a", and "glow.txt"
    // gives "glow".
    EXPECT_EQ(c->m_children[1].presetName, "a");
    EXPECT_EQ(c->m_children[1].flags, 0u);
    EXPECT_EQ(c->m_children[2].type, int(SpriteType));
    EXPECT_EQ(c->m_children[2].textureName, "musicparticle.png");
    EXPECT_EQ(c->m_children[2].presetName, "glow");
    // The type is the hash of "Particle", not of the record's name.
    EXPECT_EQ(c->GetType(), Engine::Hash("Particle"));
    EXPECT_FALSE(c->m_respawn);
    // A reset only raises a flag. The children are replaced at the manager's next update.
    c->Reset();
    EXPECT_TRUE(c->m_respawn);
}

TEST_F(Components, TypeNamesAreComparedExactly)
{
    // One name each for wrong case, extra letters at the end, a space inside and no name at all.
    // Comparing without case, by prefix or after dropping spaces would let one of them through.
    for (const char* name : {"quadparticles", "QuadParticlesX", "Quad Particles", ""})
    {
        // A new component for each name, so nothing left by a failed read carries over to the next
        // one.
        IParticleComponent c(&owner);
        auto reader = ReaderOver(RawChild(name));
        try
        {
            c.Deserialize(*reader);
            // Reached only when nothing was thrown. It reports the name and lets the loop go on to
            // the next.
            ADD_FAILURE() << "\"" << name << "\" was accepted";
        }
        catch (const Engine::Exception& e)
        {
            // Message, file and line belong to the error a caller can see, so all three are held
            // fixed.
            EXPECT_EQ(e.GetMessage(), "Not a valid particle system");
            EXPECT_EQ(e.GetFile(), "IParticleComponent");
            EXPECT_EQ(e.GetLine(), 88);
        }
    }
    IParticleComponent c(&owner);
    // The type name is a good one here, so the size of 8 is the only cause left for the refusal.
    auto reader = ReaderOver(RawChild("QuadParticles", 8));
    try
    {
        c.Deserialize(*reader);
        ADD_FAILURE() << "a typed value of size 8 was accepted";
    }
    catch (const Engine::Exception& e)
    {
        EXPECT_EQ(e.GetMessage(), "Size mismatch when reading variable");
    }
}

TEST_F(Components, ARegisteredChildSpawnsAtOwnerPlusBothOffsets)
{
    owner.m_position = D3DXVECTOR3(5, 0, 5);
    IParticleComponent* c = Make({{"offset", {0, 10, 0}}, {"emitters", {Emitter("QuadParticles", {{"offset", {1, 0, 0}}})}}});
    EXPECT_TRUE(manager->AddComponent(c));
    ParticleSystem* s = c->m_children[0].pSystem;
    // The system exists as soon as the component is added, with no update in between.
    ASSERT_NE(s, nullptr);
    // Owner (5, 0, 5) plus component offset (0, 10, 0) plus child offset (1, 0, 0) gives (6, 10,
    // 5).
    EXPECT_EQ(s->m_position, D3DXVECTOR3(6, 10, 5));
    // The component's offset is added into the child's own field at registration, so later moves
    // need only the owner's position and this one sum.
    EXPECT_EQ(c->m_children[0].offset, D3DXVECTOR3(1, 10, 0));
    EXPECT_NE(s->m_flags & ComponentOwned, 0u);
    EXPECT_EQ(c->m_children[0].modeBits, uint32_t(Looping));
    ASSERT_EQ(manager->GetComponents()->size(), 1u);
    EXPECT_TRUE(asserts.Reports().empty());
}

TEST_F(Components, AZeroDirectionBuildsTheSystemWithoutOne)
{
    // No preset is loaded under this name, so both systems keep the constructor's angles and only
    // the direction can make them differ.
    IParticleComponent* c = Make({{"emitters",
                                   {Emitter("QuadParticles", {{"preset", "none.txt"}}),
                                    Emitter("QuadParticles", {{"preset", "none.txt"}, {"direction", {0, 0, 0.5}}})}}});
    manager->AddComponent(c);
    // Defaults: yaw 0 to 2 pi, pitch pi/4 to pi/2; a direction re-centres them.
    const ParticleSystem* plain = c->m_children[0].pSystem;
    const ParticleSystem* aimed = c->m_children[1].pSystem;
    EXPECT_FLOAT_EQ(plain->m_yawMin, 0.0f);
    EXPECT_FLOAT_EQ(plain->m_pitchMin, D3DX_PI / 4);
    // The direction (0, 0, 0.5) has yaw 0 and pitch 0, so both ranges are moved to have their
    // middle at 0.
    EXPECT_NEAR((aimed->m_yawMin + aimed->m_yawMax) / 2, 0.0f, 1e-6f);
    EXPECT_NEAR((aimed->m_pitchMin + aimed->m_pitchMax) / 2, 0.0f, 1e-6f);
    EXPECT_NEAR(c->m_children[1].direction.z, 1.0f, 0.01f) << "the child's direction is normalised in place";
}

TEST_F(Components, TimedChildrenFollowForTheirDurationAndLoopingOnesForEver)
{
    // Points the camera at the systems, so they run instead of being passed over as hidden.
    LookAlongZ();
    IParticleComponent* c = Make({{"emitters", {Emitter("PointParticles", {{"preset", "puff.txt"}}), Emitter("PointParticles")}}});
    manager->AddComponent(c);
    ParticleSystem* timed = c->m_children[0].pSystem;
    ParticleSystem* looping = c->m_children[1].pSystem;
    EXPECT_EQ(c->m_children[0].followCount, 3u);
    EXPECT_EQ(c->m_children[0].modeBits, uint32_t(Timed));

    // One running update, then two paused ones: the follow count counts all three.
    owner.m_position = D3DXVECTOR3(1, 0, 0);
    manager->Update(0.016f);
    Engine::Send<Engine::PauseEvent>();
    owner.m_position = D3DXVECTOR3(2, 0, 0);
    manager->Update(0.0f);
    owner.m_position = D3DXVECTOR3(3, 0, 0);
    manager->Update(0.0f);
    EXPECT_EQ(timed->m_position.x, 3.0f);
    owner.m_position = D3DXVECTOR3(4, 0, 0);
    manager->Update(0.0f);
    EXPECT_EQ(timed->m_position.x, 3.0f) << "it stopped following after 3 updates";
    // A looping child doesn't use the count, so it still reaches x = 4, even while paused.
    EXPECT_EQ(looping->m_position.x, 4.0f);
    EXPECT_TRUE(manager->IsSystemAlive(timed->m_id)) << "paused, its own duration did not run down";
}

TEST_F(Components, AResetRespawnsTheChildrenAndEndsTheOldOnes)
{
    IParticleComponent* c = Make({{"emitters", {Emitter("PointParticles")}}});
    manager->AddComponent(c);
    // The id is kept and not the pointer, because the update below deletes the system.
    const SystemId old = c->m_children[0].pSystem->m_id;
    c->Reset();
    // One update does the whole exchange: the old system is marked, a new one takes its place in
    // the child, and the old one is removed. The count of 1 below shows that none is left over.
    manager->Update(0.016f);
    EXPECT_FALSE(manager->IsSystemAlive(old)) << "killed with no live particles: gone in the same update";
    ASSERT_NE(c->m_children[0].pSystem, nullptr);
    EXPECT_TRUE(manager->IsSystemAlive(c->m_children[0].pSystem->m_id));
    EXPECT_FALSE(c->m_respawn);
    EXPECT_EQ(manager->GetSystems(PointType).size(), 1u);
}

TEST_F(Components, ARestartDeletesAtOnceAndTheNextUpdateRespawnsWithoutKilling)
{
    IParticleComponent* c = Make({{"emitters", {Emitter("PointParticles"), Emitter("PointParticles", {{"preset", "puff.txt"}})}}});
    manager->AddComponent(c);
    const SystemId old = c->m_children[0].pSystem->m_id;
    // The systems are deleted inside this call, with no update needed.
    Engine::Send<Engine::LevelState>(3);
    EXPECT_FALSE(manager->IsSystemAlive(old));
    EXPECT_EQ(manager->GetSystems(PointType).size(), 0u);
    // The respawn that follows would otherwise mark a deleted system through the old pointer.
    EXPECT_EQ(c->m_children[0].pSystem, nullptr) << "no handle outlives its system";
    c->Reset();
    manager->Update(0.016f);
    EXPECT_EQ(manager->GetSystems(PointType).size(), 2u);
    // The follow count starts again from the preset's 3 with each respawn.
    EXPECT_EQ(c->m_children[1].followCount, 3u);
    EXPECT_TRUE(asserts.Reports().empty());
}

TEST_F(Components, RemovalEndsTheRunningSystemsAndAComebackAddsTheOffsetOnce)
{
    LookAlongZ();
    IParticleComponent* c = Make({{"offset", {0, 10, 0}}, {"emitters", {Emitter("PointParticles")}}});
    manager->AddComponent(c);
    ParticleSystem* first = c->m_children[0].pSystem;
    const SystemId firstId = first->m_id;
    manager->RemoveComponent(c);
    EXPECT_EQ(manager->GetComponents()->size(), 0u);
    // The pointer can still be read here: removal only marks the system, and the update after it
    // does the deleting.
    EXPECT_NE(first->m_flags & Kill, 0u);
    manager->Update(0.016f);
    EXPECT_FALSE(manager->IsSystemAlive(firstId));
    manager->RemoveComponent(c); // not listed: ignored

    // A removed object comes back on a level restart: registered again, reset, updated.
    manager->AddComponent(c);
    c->Reset();
    manager->Update(0.016f);
    // Had the second registration added the component's offset again, this would read (0, 20, 0).
    EXPECT_EQ(c->m_children[0].offset, D3DXVECTOR3(0, 10, 0));
    // Both adding the component and its reset lead to a spawn, so this also shows that the first
    // of the two systems was ended.
    EXPECT_EQ(manager->GetSystems(PointType).size(), 1u) << "one system per child, none left over";
    EXPECT_TRUE(asserts.Reports().empty());
}

TEST_F(Components, AfterShutdownARemovalTouchesNoSystem)
{
    IParticleComponent* c = Make({{"emitters", {Emitter("PointParticles")}}});
    manager->AddComponent(c);
    // Shutdown deletes the systems while the component is still alive, so the removal below must
    // not go through the children's old pointers.
    manager->Shutdown();
    manager->RemoveComponent(c); // the factory clears the level after the systems shut down
    EXPECT_TRUE(c->m_children.empty());
    // Leaves the manager running again, as the test received it.
    manager->Initialize();
}

// The emitter through the builder, the archive and the factory, as a level has it.
class EmitterLevel : public ::testing::Test
{
protected:
    // The globals are set before the manager starts, and the device source returns null, so no
    // drawing resources are needed. The empty manifest means that no preset is found by name.
    void SetUp() override
    {
        presets.Manifest("");
        Particles::SetDeviceSource([] { return static_cast<IDirect3DDevice9*>(nullptr); });
        factory = new Engine::Factory();
        Engine::g_factory = factory;
        cameraMan.Initialize();
        Engine::g_cameraMan = &cameraMan;
        manager = std::make_unique<ParticleManager>();
        Engine::g_particleManager = manager.get();
        manager->Initialize();
    }

    // The manager shuts down first, then the factory clears the objects, whose components still
    // ask the manager to remove them. For that reason the manager object itself is destroyed only
    // after the factory.
    void TearDown() override
    {
        manager->Shutdown();
        factory->ClearAll();
        delete factory;
        Engine::g_factory = nullptr;
        manager.reset();
        Engine::g_particleManager = nullptr;
        Engine::g_cameraMan = nullptr;
        cameraMan.Shutdown();
        FreeLevelInfo();
        Engine::EventManager::Destroy();
        Particles::SetDeviceSource({});
    }

    // Registers every record type and loads the objects as one level, which creates them and their
    // components. The fixture's factory must already be in place.
    void Load(std::vector<Builder::ObjectSource> objects)
    {
        Builder::RecordRegistry records;
        Builder::RegisterAllRecords(records);
        TestSupport::LoadTestLevel(presets.Folder().Path(), std::move(objects), records);
    }

    SharedReset shared;
    TestSupport::RecordingAsserts asserts;
    PresetFolder presets;
    CameraMan cameraMan;
    // A plain pointer, because the factory has to be deleted at a fixed point in the middle of
    // TearDown and not with the other members.
    Engine::Factory* factory = nullptr;
    std::unique_ptr<ParticleManager> manager;
};

TEST_F(EmitterLevel, AnObjectsEmittersAreBuiltRegisteredAndRespawnedOnRestart)
{
    // The creator is found by the record's name and the container by its own, and both must be
    // registered before a level can hold an emitter.
    EXPECT_NE(factory->GetCreator(Engine::Hash("BasicParticleEmitter")), nullptr);
    EXPECT_NE(factory->GetContainer(Engine::Hash("ParticleComponentContainer")), nullptr);

    Builder::ObjectSource lamp;
    lamp.name = "Lamp";
    lamp.transform.position = {5, 0, 5};
    lamp.components = {{"BasicParticleEmitter",
                        {{"offset", {0, 10, 0}}, {"emitters", {{{"type", "QuadParticles"}, {"offset", {1, 0, 0}}, {"preset", "x.txt"}}}}}}};
    Load({lamp});
    ASSERT_EQ(manager->GetComponents()->size(), 1u);
    IParticleComponent* c = manager->GetComponents()->front();
    ASSERT_EQ(manager->GetSystems(QuadType).size(), 1u);
    // The same sum as for a component made by hand: (5, 0, 5) + (0, 10, 0) + (1, 0, 0).
    EXPECT_EQ(c->m_children[0].pSystem->m_position, D3DXVECTOR3(6, 10, 5));

    // The event asks for the restart, and the factory's update carries it out.
    Engine::Send<Engine::FactoryCleanEvent>(std::string(), 0);
    factory->Update(); // restart: component systems deleted, every object reset
    EXPECT_EQ(manager->GetSystems(QuadType).size(), 0u);
    manager->Update(0.016f); // the fireworks may add rockets to the quad list too
    ASSERT_NE(c->m_children[0].pSystem, nullptr);
    EXPECT_TRUE(manager->IsSystemAlive(c->m_children[0].pSystem->m_id));
    EXPECT_EQ(c->m_children[0].pSystem->m_position, D3DXVECTOR3(6, 10, 5));
    // Rockets lack the ComponentOwned flag, so counting by flag gives the emitter's systems alone.
    int owned = 0;
    for (const ParticleSystem* s : manager->GetSystems(QuadType))
        owned += (s->m_flags & ComponentOwned) ? 1 : 0;
    EXPECT_EQ(owned, 1);
}
