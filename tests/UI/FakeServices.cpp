/*
 * Logs each load request and, if a load is pending, acts it out to the end before the call
 * returns.
 */
#include "FakeServices.h"

#include "Engine/Communications.h"

namespace UITest
{
    void FakeServices::LoadLevel(const std::string& fileName)
    {
        loadsAsked.push_back(fileName);
        if (!loadPending)
            return;
        levelFile = fileName;
        for (int line = 0; line < levelLines; ++line)
            if (onLine)
                onLine();
        // Cleared before the send, so a listener that asks finds no load pending.
        loadPending = false;
        Engine::Send<Engine::LevelState>(2);
    }
}
