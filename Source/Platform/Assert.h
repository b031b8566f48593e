#pragma once
// Assertions that report and return.
//
// The game keeps its internal checks in the shipped program, and callers are written to carry on
// after a failed check (an accessor returns null, a loader skips the entry). So a failed assertion
// never aborts: it hands its condition text, source file and line to the installed handler, which
// by default prints one line to standard error. Tests install a recording handler and read the texts.
//
//   CF_ASSERT(ptr && "No event Manager");        // reports with this file and line
//   CF_ASSERT_AT(0 && "msg", "Engine", 282);     // where the game fixes the reported place

#include <functional>
#include <string>

namespace Platform
{
    struct AssertionReport
    {
        std::string text; // the condition as written, e.g. 0 && "buffer is too small"
        std::string file;
        int line = 0;
    };

    using AssertionHandler = std::function<void(const AssertionReport&)>;

    // Installs a handler and returns the previous one; an empty handler restores the default.
    AssertionHandler SetAssertionHandler(AssertionHandler handler);

    void ReportAssertion(const char* text, const char* file, int line);
}

#define CF_ASSERT_AT(expr, file, line) \
    do { if (!(expr)) ::Platform::ReportAssertion(#expr, (file), (line)); } while (0)

#define CF_ASSERT(expr) CF_ASSERT_AT(expr, __FILE__, __LINE__)
