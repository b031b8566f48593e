#pragma once
// A fuzz target: a function that hands bytes to one of the game's readers through the entry
// point the game itself uses, and returns 0. The libFuzzer executables (one per target) and the
// replay test (every kept input, under the normal build) reach the targets by name.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Fuzz
{
    using Target = int (*)(const uint8_t* data, size_t size);

    std::map<std::string, Target>& Targets();

    struct Registration
    {
        Registration(const char* name, Target target) { Targets()[name] = target; }
    };
}

#define FUZZ_TARGET(name)                                                                   \
    static int FuzzTarget_##name(const uint8_t* data, size_t size);                         \
    static const Fuzz::Registration FuzzRegistration_##name(#name, FuzzTarget_##name);      \
    static int FuzzTarget_##name(const uint8_t* data, size_t size)
