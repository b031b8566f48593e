#pragma once
// What game logic asks of the user interface (Logic/Services.h): a change to the win or the lose
// screen. Header-only on purpose: only the engine object, which links both, includes it and
// installs it, so the user-interface library does not link game logic.

#include "UI/UIManager.h"

#include "Logic/Services.h"

namespace GUI
{
    class LogicScreenService : public Logic::IScreenService
    {
    public:
        void ChangeScreen(Logic::ScreenId screen) override
        {
            if (UIManager* ui = GetUserInterface())
                ui->ChangeScreen(static_cast<ScreenId>(static_cast<int>(screen)));
        }
    };
}
