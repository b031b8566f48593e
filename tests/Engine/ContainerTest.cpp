/*
 * Checks how component lists reach a system and how the engine's globals answer. A container
 * writes the address of its current list into a pointer held by the system, and a creator then
 * adds and removes components through that system. The remaining tests cover the checked access to
 * a global system and the folder names built from the program folder.
 */
#include "Engine/ComponentContainer.h"
#include "Engine/ComponentCreator.h"
#include "Engine/Globals.h"
#include "support/RecordingAsserts.h"

#include <gtest/gtest.h>

#include <list>

namespace
{
    class Piece : public Engine::IComponent
    {
    public:
        using IComponent::IComponent;
        uint32_t GetType() const override { return Engine::Hash("Piece"); }
    };

    class PieceSystem : public Engine::ISystem
    {
    public:
        void Update(float) override {}
        bool AddComponent(Engine::IComponent* c) override
        {
            m_pieces->push_back(static_cast<Piece*>(c));
            return true;
        }
        void RemoveComponent(Engine::IComponent* c) override { m_pieces->remove(static_cast<Piece*>(c)); }
        void* GetContainer() override { return &m_pieces; }

        // Null until a ComponentContainer is given the address of this member, so AddComponent and
        // RemoveComponent need the container first. The list belongs to the container and holds
        // plain pointers.
        std::list<Piece*>* m_pieces = nullptr;
    };
}

TEST(ComponentContainer, WritesItsCurrentSequenceIntoTheSystem)
{
    PieceSystem system;
    // Takes the address of the member, not its value, so that each Swap can point the system at
    // the other list.
    Engine::ComponentContainer<Piece, std::list<Piece*>> container(Engine::HashString("PieceContainer"), &system, &system.m_pieces);
    ASSERT_NE(system.m_pieces, nullptr);
    EXPECT_EQ(system.m_pieces, &container.Current());
    EXPECT_EQ(container.GetNameHash(), Engine::Hash("PieceContainer"));

    Engine::ComponentCreator<Piece> creator(&system, Engine::HashString("Piece"));
    Engine::IComponent* piece = creator.Create(nullptr);
    EXPECT_TRUE(creator.Register(piece));
    EXPECT_EQ(container.Current().size(), 1u);

    // Swap publishes the other sequence; removing a component that is not listed is harmless.
    container.Swap();
    EXPECT_TRUE(system.m_pieces->empty());
    // The piece sits in the list that was just swapped out, so this call finds nothing to remove.
    // After the second Swap its list is current again: the next call takes it out, and the last
    // one meets an empty list.
    creator.Unregister(piece);
    container.Swap();
    creator.Unregister(piece);
    creator.Unregister(piece);
    EXPECT_TRUE(system.m_pieces->empty());
    // Neither the lists nor the creator free what Create returned. The test does.
    delete piece;
}

TEST(Globals, AccessorsAssertWithTheirTextAndReturnNull)
{
    TestSupport::RecordingAsserts asserts;
    PieceSystem* missing = Engine::CheckedGlobal<PieceSystem>(static_cast<Engine::ISystem*>(nullptr),
                                                               Engine::AccessorMessage::Audio, Engine::AccessorLine::Audio);
    EXPECT_EQ(missing, nullptr);
    ASSERT_EQ(asserts.Reports().size(), 1u);
    // The recorded text is the whole asserted expression, quotes included, and the file and line
    // are fixed values, not the place of the call.
    EXPECT_EQ(asserts.Reports()[0].text, "0 && \"Audio engine is currently not available\"");
    EXPECT_EQ(asserts.Reports()[0].file, "Engine");
    EXPECT_EQ(asserts.Reports()[0].line, 321);

    // A system of another class is null without an assertion.
    PieceSystem present;
    Engine::ISystem* asSystem = &present;
    EXPECT_EQ(Engine::CheckedGlobal<PieceSystem>(asSystem, Engine::AccessorMessage::Audio, 321), &present);
}

TEST(Globals, DataFoldersKeepTheDoubledSeparator)
{
    // The program folder is shared by the whole process, so it is put back for the tests that run
    // after this one.
    const std::string saved = Engine::GetProgramFolder();
    Engine::SetProgramFolder("/opt/game/");
    EXPECT_EQ(Engine::GetSoundsFolder(), "/opt/game/\\Resources\\Sounds\\");
    EXPECT_EQ(Engine::GetModelsFolder(), "/opt/game/\\Resources\\Models\\");
    EXPECT_EQ(Engine::GetLevelFolder(), "/opt/game/\\Resources\\Level\\");
    EXPECT_EQ(Engine::GetTexturesFolder(), "/opt/game/\\Resources\\Textures\\");
    EXPECT_EQ(Engine::GetParticlesFolder(), "/opt/game/\\Resources\\Particles\\");
    EXPECT_EQ(Engine::GetShadersFolder(), "/opt/game/\\Resources\\Shaders\\");
    EXPECT_EQ(Engine::GetConfigsFolder(), "/opt/game/\\Resources\\Configs\\");
    Engine::SetProgramFolder(saved);
}
