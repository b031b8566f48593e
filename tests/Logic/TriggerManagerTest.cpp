/*
 * Checks a store of integers keyed by id: reading an unknown id gives zero and adds an entry for
 * it, and registering an id leaves a value already stored there alone.
 */
#include "Logic/TriggerManager.h"

#include <gtest/gtest.h>

TEST(TriggerManager, GetOfAnUnknownIdReadsZeroAndFilesIt)
{
    TriggerManager triggers;
    EXPECT_EQ(triggers.Get(42), 0);
    EXPECT_EQ(triggers.Size(), 1u);
}

TEST(TriggerManager, SetStoresEachValueInTurn)
{
    TriggerManager triggers;
    // The run goes up, down to zero and up again, so a store that kept the first or the largest
    // value would fail.
    for (int32_t value : {1, 2, 0, 2})
    {
        triggers.Set(7, value);
        EXPECT_EQ(triggers.Get(7), value);
    }
}

TEST(TriggerManager, ClearForgetsEverything)
{
    TriggerManager triggers;
    triggers.Set(1, 1);
    triggers.Set(2, 2);
    triggers.Clear();
    // The size is read before the values, because each Get below files its id again.
    EXPECT_EQ(triggers.Size(), 0u);
    EXPECT_EQ(triggers.Get(1), 0);
    EXPECT_EQ(triggers.Get(2), 0);
}

TEST(TriggerManager, RegisterKeepsAValueAlreadySet)
{
    TriggerManager triggers;
    triggers.Set(5, 1);
    triggers.Register(5);
    EXPECT_EQ(triggers.Get(5), 1);
    triggers.Register(6);
    EXPECT_EQ(triggers.Get(6), 0);
}
