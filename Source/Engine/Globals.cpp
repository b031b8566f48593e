/*
 * Defines the shared system pointers and builds the data folder paths from one stored program
 * folder. Each path is put together anew on every call, so it follows a later SetProgramFolder.
 */
#include "Engine/Globals.h"

namespace Engine
{
    // Constant initialisers make these null before any constructor of a global object runs.
    ISystem* g_graphicsEngine = nullptr;
    ISystem* g_cameraMan = nullptr;
    ISystem* g_particleManager = nullptr;
    ISystem* g_gameLogic = nullptr;
    ISystem* g_audioEngine = nullptr;
    ISystem* g_editor = nullptr;
    ISystem* g_physics = nullptr;
    ISystem* g_input = nullptr;
    ISystem* g_userInterface = nullptr;
    Factory* g_factory = nullptr;
    Window* g_window = nullptr;
    Timer* g_timer = nullptr;
    LevelInfo* g_levelInfo = nullptr;

    namespace
    {
        std::string g_programFolder;
    }

    const std::string& GetProgramFolder() { return g_programFolder; }
    void SetProgramFolder(const std::string& folder) { g_programFolder = folder; }

    // The suffix brings its own leading separator, so a program folder ending in one yields two in
    // a row; the trailing one lets a file name follow directly.
    std::string GetSoundsFolder() { return g_programFolder + "\\Resources\\Sounds\\"; }
    std::string GetModelsFolder() { return g_programFolder + "\\Resources\\Models\\"; }
    std::string GetLevelFolder() { return g_programFolder + "\\Resources\\Level\\"; }
    std::string GetTexturesFolder() { return g_programFolder + "\\Resources\\Textures\\"; }
    std::string GetParticlesFolder() { return g_programFolder + "\\Resources\\Particles\\"; }
    std::string GetShadersFolder() { return g_programFolder + "\\Resources\\Shaders\\"; }
    std::string GetConfigsFolder() { return g_programFolder + "\\Resources\\Configs\\"; }
}
