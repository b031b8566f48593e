/*
 * Holds one process-wide assertion handler, which SetAssertionHandler swaps and ReportAssertion
 * calls; it starts as a printer to standard error.
 */
#include "Platform/Assert.h"

#include <cstdio>
#include <utility>

namespace Platform
{
    namespace
    {
        void PrintAssertion(const AssertionReport& report)
        {
            std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", report.text.c_str(), report.file.c_str(), report.line);
        }

        AssertionHandler& CurrentHandler()
        {
            // Built on first use, so an assertion raised during another file's static
            // initialisation still finds a handler.
            static AssertionHandler handler = PrintAssertion;
            return handler;
        }
    }

    AssertionHandler SetAssertionHandler(AssertionHandler handler)
    {
        if (!handler)
            handler = PrintAssertion;
        return std::exchange(CurrentHandler(), std::move(handler));
    }

    void ReportAssertion(const char* text, const char* file, int line)
    {
        CurrentHandler()(AssertionReport{text, file, line});
    }
}
