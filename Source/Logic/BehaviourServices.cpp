#include "Logic/BehaviourServices.h"

namespace Logic
{
    namespace
    {
        BehaviourServices g_behaviourServices;
    }

    BehaviourServices& GetBehaviourServices() { return g_behaviourServices; }

    BodyFacts ReadBody(const Engine::Object& object)
    {
        if (IBodyService* bodies = g_behaviourServices.bodies)
            return bodies->Read(object);
        return BodyFacts{};
    }
}
