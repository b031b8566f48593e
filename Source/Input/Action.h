#pragma once
// The actions the game asks its controls about, by index. The bindings are fixed in code:
//
//   0 jump (a pad's A is also a GUI click)   Space    A
//   1, 2, 3 buttons nobody asks about         F R G    Y X Back
//   4 movement stick                          arrows and W A S D    left thumbstick
//   5 look stick                              none: (0, 0)          right thumbstick
//   6 pause                                   Escape   Start
//   7 editor on                               F5 newly pressed with a Ctrl key held
//   8 editor off                              F5 newly pressed with no Ctrl key held

namespace Engine::nInput
{
    enum Action
    {
        Jump = 0,
        Button1 = 1,
        Button2 = 2,
        Button3 = 3,
        MoveStick = 4,
        LookStick = 5,
        Pause = 6,
        EditorOn = 7,
        EditorOff = 8,
    };
}
