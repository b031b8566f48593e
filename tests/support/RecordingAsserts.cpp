/*
 * Swaps in an assertion handler that stores each report, and puts the former one back on
 * destruction.
 */
#include "support/RecordingAsserts.h"

namespace TestSupport
{
    RecordingAsserts::RecordingAsserts()
    {
        // The handler keeps this object's address, so nested instances must end in the reverse
        // order of their creation.
        m_previous = Platform::SetAssertionHandler([this](const Platform::AssertionReport& r) { m_reports.push_back(r); });
    }

    RecordingAsserts::~RecordingAsserts() { Platform::SetAssertionHandler(m_previous); }

    std::vector<std::string> RecordingAsserts::Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& r : m_reports)
            texts.push_back(r.text);
        return texts;
    }

    bool RecordingAsserts::Saw(const std::string& fragment) const
    {
        for (const auto& r : m_reports)
            if (r.text.find(fragment) != std::string::npos)
                return true;
        return false;
    }
}
