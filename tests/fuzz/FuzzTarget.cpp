/*
 * Keeps the table of targets, made on first call so that static registrations in other files can
 * fill it in any order.
 */
#include "FuzzTarget.h"

namespace Fuzz
{
    std::map<std::string, Target>& Targets()
    {
        static std::map<std::string, Target> targets;
        return targets;
    }
}
