#include "Graphics/Model.h"

#include "builder/RecordWriter.h"

#include "Engine/FileRW.h"
#include "Engine/Globals.h"
#include "Engine/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    struct Entry
    {
        std::string file;
        std::string glow;
    };

    // A Model record of "animation" entries, read as the factory reads it.
    void Read(Model& model, const std::vector<Entry>& entries)
    {
        Builder::RecordWriter w;
        w.String("Crate");
        w.Int(static_cast<int32_t>(entries.size()));
        w.Int(0);
        w.String("");
        w.Int(0);
        for (const Entry& e : entries)
        {
            w.String("animation");
            w.String(e.file);
            w.String(e.glow);
        }
        auto* data = new unsigned char[w.Bytes().size()];
        std::copy(w.Bytes().begin(), w.Bytes().end(), data);
        ZReader reader(data, static_cast<int32_t>(w.Bytes().size()));
        model.Deserialize(reader);
    }

    // The record names files of the models and textures folders: a name that leads elsewhere
    // drops that model (or, for a glow, leaves it without one) and the record reads on.
    TEST(ModelRecord, NamesWithAFolderADriveOrASeparatorAreNotUsedAsPaths)
    {
        Engine::Object object("Crate");
        Model model(&object);
        Read(model, {{"..\\..\\Configs\\secret.bin", "NULL"},
                     {"/etc/crate.bin", "NULL"},
                     {"C:crate.bin", "NULL"},
                     {"crate.bin", "..\\crate_glow.png"},
                     {"box.bin", "box_glow.png"}});
        ASSERT_EQ(model.m_modelData.size(), 2u);
        EXPECT_EQ(model.m_modelData[0]->m_modelFile, Engine::GetModelsFolder() + "crate.bin");
        EXPECT_EQ(model.m_modelData[0]->m_glowPath, Engine::GetTexturesFolder() + "NULL");
        EXPECT_EQ(model.m_modelData[1]->m_modelFile, Engine::GetModelsFolder() + "box.bin");
        EXPECT_EQ(model.m_modelData[1]->m_glowPath, Engine::GetTexturesFolder() + "box_glow.png");
    }
}
