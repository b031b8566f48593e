#pragma once
// Level loading.
//
// A level file (in the level folder) lists, one per line, the names of the object archive's
// entries that make up the level; the archive "Objects.zip" lies beside it. LoadLevel has the
// factory build each named object in line order and keeps the loading screen alive between
// lines; the whole load runs inside the one call. The lines are read first, so that the archive
// can inflate their entries ahead of the building (ZipReader::ReadAhead).
//
// LevelInfo is the one record of which level file was loaded last and whether a load may run.
// It is created on first use (GetLevelInfo) and freed by the engine's shut-down (FreeLevelInfo).
//
// The loading screen's refresh after each line (while the device is usable, give the GUI one
// second; on a line that presents, pump the window first and draw the GUI and present after)
// belongs to the systems above the engine core: the engine object installs it as the line hook.
// The GUI's second comes with every line, so the loading animation moves on per line as before; a
// picture is presented only once a frame's time (1/60 s) has passed since the last present, the
// first a frame's time after the load began, because presenting one per line made the load many
// times slower than reading its files. A load shorter than a frame presents nothing: the frame
// after it shows the loading screen.

#include <functional>
#include <string>

struct LevelInfo
{
    std::string m_levelFile;   // given to the last load that found its file; "" until then
    bool m_loadPending = true; // a load may run; cleared when one completes
};

// The record, created when missing (load pending set).
LevelInfo* GetLevelInfo();
void FreeLevelInfo();

// Loads the level file of that name when the record's load is pending; true when it did or there
// was nothing to do, false (and the load still pending) when the file cannot be opened.
bool LoadLevel(const std::string& name, LevelInfo* info);

namespace Engine
{
    // Called once after every line of a level file, empty lines included; present tells whether
    // this line's refresh presents a picture (see above).
    void SetLevelLineHook(std::function<void(bool present)> hook);
}
