#pragma once
// A level of a test's own objects, written by the builder into a program folder's Resources/Level
// and loaded through the level loader as the loading screen loads one.

#include "builder/LevelBuilder.h"
#include "builder/RecordRegistry.h"

#include "Engine/LevelManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport
{
    // Writes "<name>.level" with these records and loads it; a failed load fails the test.
    inline void LoadTestLevel(const std::string& programFolder, std::vector<Builder::ObjectSource> objects,
                              const Builder::RecordRegistry& records, const std::string& name = "Test")
    {
        Builder::LevelSource level;
        level.name = name;
        level.objects = std::move(objects);
        const std::string dir = programFolder + "/Resources/Level";
        std::filesystem::create_directories(dir);
        Builder::WriteLevels({level}, records, dir);
        GetLevelInfo()->m_loadPending = true;
        ASSERT_TRUE(LoadLevel(name + ".level", GetLevelInfo()));
    }
}
