#pragma once
// The behaviours by the kind names of the agent record.
//
//   "Track" TrackTraverser          "Falling Platform" FallingPlatform   "Rail" Rail
//   "Mute" Mute                     "Rideable Wall" RideableWall         "Collectible" Collectible
//   "LightEffect" LightEffect       "CheckPoint" CheckPoint              "Car" Car
//   "Traffic Controller" TrafficController                               "Particle Elevator" ParticleElevator

#include "Logic/AIB.h"

#include <memory>
#include <string>

namespace Logic
{
    // A new behaviour of the kind, in its start state; null for a name that is no kind.
    std::unique_ptr<AIB> MakeBehaviour(const std::string& kind);
}
