// The entry point: one engine object, frames until it is told to quit.

#include "Engine/Engine.h"

int main(int, char**)
{
    auto* engine = new Engine::CEngine();
    engine->Init();
    while (!engine->ShouldQuit())
        engine->Frame();
    engine->Shutdown();
    delete engine;
    return 0;
}
