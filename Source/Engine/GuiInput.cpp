/*
 * Cross-casts the user interface's system pointer; a null pointer stays null.
 */
#include "Engine/GuiInput.h"

#include "Engine/Globals.h"

namespace Engine
{
    IGuiInput* GetGuiInput() { return dynamic_cast<IGuiInput*>(g_userInterface); }
}
