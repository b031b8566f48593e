/*
 * Holds the one process-wide table of service pointers, all null until a system writes its field
 * through GetServices(). The three asserting getters share one check and look the pointer up again
 * on each call, so a service installed later is seen at once.
 */
#include "Logic/Services.h"

#include "Engine/Globals.h"

#include "Platform/Assert.h"

namespace Logic
{
    namespace
    {
        Services g_services;

        template <class T>
        T* Checked(T* service, const char* message, int line)
        {
            if (!service)
                Platform::ReportAssertion(message, "Engine", line);
            return service;
        }
    }

    Services& GetServices() { return g_services; }

    IRendererService* GetRendererService()
    {
        return Checked(g_services.renderer, Engine::AccessorMessage::Graphics, Engine::AccessorLine::Graphics);
    }

    IParticleService* GetParticleService()
    {
        return Checked(g_services.particles, Engine::AccessorMessage::Particles, Engine::AccessorLine::Particles);
    }

    IAudioService* GetAudioService()
    {
        return Checked(g_services.audio, Engine::AccessorMessage::Audio, Engine::AccessorLine::Audio);
    }
}
