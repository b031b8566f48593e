#pragma once
// Records every assertion raised while it lives, instead of printing it.

#include "Platform/Assert.h"

#include <string>
#include <vector>

namespace TestSupport
{
    class RecordingAsserts
    {
    public:
        RecordingAsserts();
        ~RecordingAsserts();
        RecordingAsserts(const RecordingAsserts&) = delete;
        RecordingAsserts& operator=(const RecordingAsserts&) = delete;

        const std::vector<Platform::AssertionReport>& Reports() const { return m_reports; }
        std::vector<std::string> Texts() const;
        // True when some recorded text contains the fragment.
        bool Saw(const std::string& fragment) const;
        void Clear() { m_reports.clear(); }

    private:
        std::vector<Platform::AssertionReport> m_reports;
        Platform::AssertionHandler m_previous;
    };
}
