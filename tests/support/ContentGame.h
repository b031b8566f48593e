#pragma once
// The game as it starts, for tests that run the real engine object: content/ of the source tree
// built into a temporary program folder (as the build makes Resources/ beside the executable),
// and the engine object initialised on it. The test loads the level and ends the engine itself.

#include "support/TempFolder.h"

#include "builder/Resources.h"
#include "records/Records.h"

#include "Engine/Engine.h"
#include "Engine/Globals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace TestSupport
{
    // The source tree's content folder; empty, with a test failure, when the build named no tree.
    inline std::string ContentFolder()
    {
        const char* sourceDir = std::getenv("THISTLEWICK_SOURCE_DIR");
        if (!sourceDir)
        {
            ADD_FAILURE() << "THISTLEWICK_SOURCE_DIR is not set";
            return std::string();
        }
        return std::string(sourceDir) + "/content";
    }

    // Builds the folder's Resources/ from content/; false when there is no content folder.
    inline bool BuildContent(const TempFolder& folder)
    {
        const std::string content = ContentFolder();
        if (content.empty())
            return false;
        Builder::RecordRegistry records;
        Builder::RegisterAllRecords(records);
        Builder::BuildResources(content, folder.Path() + "/Resources", records);
        return true;
    }

    // A new engine object, initialised with the folder as its program folder; the caller deletes it.
    inline Engine::CEngine* StartEngine(const TempFolder& folder)
    {
        auto* engine = new Engine::CEngine();
        Engine::SetProgramFolder(folder.Path() + "/");
        engine->Init();
        return engine;
    }
}
