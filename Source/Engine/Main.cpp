// The entry point: one engine object, frames until it is told to quit.

#include "Engine/Engine.h"

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds of the game. The leak checker's tracking of dynamic thread-local storage trips
// over the blocks of libraries the GL driver loads (a crash at exit, depending on the memory
// layout), and those libraries and D-Bus leak on their own; neither is ours.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libLLVM\n"; }
#endif

int main(int, char**)
{
    auto* engine = new Engine::CEngine();
    if (!engine->HasWindow())
    {
        // The window system told why in a message box.
        delete engine;
        return 1;
    }
    engine->Init();
    while (!engine->ShouldQuit())
        engine->Frame();
    engine->Shutdown();
    delete engine;
    return 0;
}
