#pragma once
// The handle that owners outside the particle manager keep for a system they handed it: the id the
// manager gave it, never its address. The manager deletes systems in its own time and their
// addresses are soon reused by new systems; an id is given once and never again.

#include <cstdint>

namespace Particles
{
    using SystemId = uint64_t;
    inline constexpr SystemId kNoSystem = 0;
}
