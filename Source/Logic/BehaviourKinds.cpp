/*
 * Turns a kind name from an agent's record into a new behaviour by searching a fixed table of
 * names and maker functions. A new kind needs one row there and its header.
 */
#include "Logic/BehaviourKinds.h"

#include "Logic/Car.h"
#include "Logic/CheckPoint.h"
#include "Logic/Collectible.h"
#include "Logic/FallingPlatform.h"
#include "Logic/LightEffect.h"
#include "Logic/Mute.h"
#include "Logic/ParticleElevator.h"
#include "Logic/Rail.h"
#include "Logic/RideableWall.h"
#include "Logic/TrackTraverser.h"
#include "Logic/TrafficController.h"

namespace Logic
{
    namespace
    {
        // Returning the base pointer gives every kind the same signature, so the makers fit one
        // function pointer type.
        template <class T>
        std::unique_ptr<AIB> Make() { return std::make_unique<T>(); }

        struct Kind
        {
            const char* name;
            std::unique_ptr<AIB> (*make)();
        };

        const Kind kKinds[] = {
            {"Track", Make<TrackTraverser>},
            {"Falling Platform", Make<FallingPlatform>},
            {"Rail", Make<Rail>},
            {"Mute", Make<Mute>},
            {"Rideable Wall", Make<RideableWall>},
            {"Collectible", Make<Collectible>},
            {"LightEffect", Make<LightEffect>},
            {"CheckPoint", Make<CheckPoint>},
            {"Car", Make<Car>},
            {"Traffic Controller", Make<TrafficController>},
            {"Particle Elevator", Make<ParticleElevator>},
        };
    }

    std::unique_ptr<AIB> MakeBehaviour(const std::string& kind)
    {
        // The match is exact, including case and spaces: "Rail" is found, while "rail" gives null,
        // which Agent::Deserialize takes as no new behaviour.
        for (const Kind& k : kKinds)
            if (kind == k.name)
                return k.make();
        return nullptr;
    }
}
