/*
 * Maps each result code to a fixed English text through one switch; the texts are string literals,
 * so callers may keep the pointer and must not free it.
 */
#include "Platform/Sound.h"

namespace Platform::Sound
{
    const char* ErrorString(Result result)
    {
        switch (result)
        {
        case ResultOk: return "No errors.";
        case ResultInvalidParam: return "An invalid parameter was passed to this function.";
        case ResultInvalidHandle: return "An invalid channel handle was used: the channel was never started, has ended or was stopped.";
        case ResultInvalidVector: return "The listener's vectors are not finite, or its forward and up axes are zero or parallel.";
        case ResultFileNotFound: return "File not found.";
        case ResultFormat: return "The file could not be decoded, or holds no samples.";
        case ResultMemory: return "Not enough memory or resources.";
        case ResultInitialized: return "Cannot call this command after the system is initialised.";
        case ResultUninitialized: return "This command needs the system initialised first.";
        case ResultOutputInit: return "The output device could not be opened.";
        case ResultChannelAlloc: return "Every channel is in use.";
        case ResultUnsupported: return "The command is not available with this output.";
        // ResultCount is a count and not an outcome, so it shares the fallback text. Listing it in
        // place of a default label lets a compiler warn when a new code has no text.
        case ResultCount: break;
        }
        return "Unknown result.";
    }
}
