// The libFuzzer entry: one executable serves every target, chosen by the environment variable
// THISTLEWICK_FUZZ_TARGET (scripts/fuzz.sh sets it). Without a known name it lists the targets.

#include "FuzzTarget.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    Fuzz::Target g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* name = std::getenv("THISTLEWICK_FUZZ_TARGET");
    const auto found = name ? Fuzz::Targets().find(name) : Fuzz::Targets().end();
    if (found == Fuzz::Targets().end())
    {
        std::printf("THISTLEWICK_FUZZ_TARGET must name one of:");
        for (const auto& [known, unused] : Fuzz::Targets())
            std::printf(" %s", known.c_str());
        std::printf("\n");
        std::exit(2);
    }
    g_target = found->second;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return g_target(data, size); }
