/*
 * Checks that a failed assertion reports its text, file label and line and then returns to the
 * caller, and that one that holds reports nothing.
 */
#include "Platform/Assert.h"
#include "support/RecordingAsserts.h"

#include <gtest/gtest.h>

namespace
{
    int* Missing()
    {
        int* p = nullptr;
        // A string literal is never null, so p alone decides the condition and the literal only
        // adds a message to the reported text.
        CF_ASSERT_AT(p && "pointer is missing", "Sample", 12);
        return p; // the caller carries on with null
    }
}

TEST(Assert, ReportsTextFileAndLineAndReturns)
{
    TestSupport::RecordingAsserts asserts;
    EXPECT_EQ(Missing(), nullptr);
    ASSERT_EQ(asserts.Reports().size(), 1u);
    EXPECT_EQ(asserts.Reports()[0].text, "p && \"pointer is missing\"");
    EXPECT_EQ(asserts.Reports()[0].file, "Sample");
    EXPECT_EQ(asserts.Reports()[0].line, 12);

    CF_ASSERT(1 + 1 == 2);
    EXPECT_EQ(asserts.Reports().size(), 1u);
}
