#pragma once
// The process-wide pointers every part of the game reaches without holding a reference.
//
// The engine object sets each system's pointer once, as Engine::ISystem*, before the system's
// Initialize; users reach the concrete class with SystemAs, a run-time type cast that yields null
// on a mismatch. An accessor of a missing system raises an assertion naming it and returns null,
// and the caller carries on. Each subsystem defines its typed accessor beside its class
// (GetGraphicsEngine in Graphics, GetFactory in Factory, ...) on top of SystemAs, with the
// message and line below, so that the engine core never links the subsystems above it.

#include "Engine/System.h"

#include "Platform/Assert.h"

#include <string>
#include <type_traits>

class Timer;
struct LevelInfo;

namespace Engine
{
    class Factory;
    class Window;

    extern ISystem* g_graphicsEngine;
    extern ISystem* g_cameraMan;
    extern ISystem* g_particleManager;
    extern ISystem* g_gameLogic;
    extern ISystem* g_audioEngine;
    extern ISystem* g_editor;
    extern ISystem* g_physics;
    extern ISystem* g_input;
    extern ISystem* g_userInterface;
    extern Factory* g_factory;
    extern Window* g_window;
    extern Timer* g_timer;
    extern LevelInfo* g_levelInfo;

    // Assertion texts and the lines they report (source "Engine"), one per accessor.
    namespace AccessorMessage
    {
        inline constexpr const char* Graphics = "0 && \"Graphics engine is currently not available\"";
        inline constexpr const char* Camera = "0 && \"Camera man isn't on the set right now (CameraMan is current unavailable\"";
        inline constexpr const char* Particles = "0 && \"Particle Manager is currently unavailable\"";
        inline constexpr const char* GameLogic = "0 && \"AI engine is currently not available\"";
        inline constexpr const char* Audio = "0 && \"Audio engine is currently not available\"";
        inline constexpr const char* Factory = "0 && \"Factory engine is currently not available\"";
        inline constexpr const char* Window = "0 && \"window engine is currently not available\"";
        inline constexpr const char* Editor = "0 && \"Editor engine is currently not available\"";
    }
    namespace AccessorLine
    {
        inline constexpr int Graphics = 282, Camera = 292, Particles = 302, GameLogic = 312, Audio = 321,
                             Factory = 347, Window = 365, Editor = 375;
    }

    // The pointer as T, or null; a null pointer raises the accessor's assertion.
    template <class T, class P>
    T* CheckedGlobal(P* pointer, const char* message, int line)
    {
        if (!pointer)
        {
            ::Platform::ReportAssertion(message, "Engine", line);
            return nullptr;
        }
        if constexpr (std::is_same_v<T, P>)
            return pointer;
        else
            return dynamic_cast<T*>(pointer);
    }

    // The program folder: the executable's path up to and including its last separator.
    const std::string& GetProgramFolder();
    void SetProgramFolder(const std::string& folder); // the engine object at start-up; tests

    // Data folders: the program folder plus a fixed Windows-style suffix, used unchanged
    // (the file-opening function maps the separators).
    std::string GetSoundsFolder();
    std::string GetModelsFolder();
    std::string GetLevelFolder();
    std::string GetTexturesFolder();
    std::string GetParticlesFolder();
    std::string GetShadersFolder();
    std::string GetConfigsFolder();
}
