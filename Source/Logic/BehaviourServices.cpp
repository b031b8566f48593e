/*
 * Holds the single process-wide service table, whose pointers start out null.
 */
#include "Logic/BehaviourServices.h"

namespace Logic
{
    namespace
    {
        BehaviourServices g_behaviourServices;
    }

    BehaviourServices& GetBehaviourServices() { return g_behaviourServices; }
}
