/*
 * Pins the hash function to fixed values and checks that HashString copies, compares and orders by
 * that hash. The values matter because a changed hash would change equality and map order alike.
 */
#include "Engine/HashString.h"

#include <gtest/gtest.h>

#include <map>

TEST(HashString, HashesOverSignedBytes)
{
    // The last case shows the sign extension: read as unsigned, the byte would give 0x000000E9
    // instead.
    struct Case { const char* text; uint32_t hash; } cases[] = {
        {"", 0u},
        {"abc", 0x3025F862u},
        {"ABC", 0x20440042u},
        {"\xE9", 0xFFFFFFE9u}, // 0xE9 counts as -23
    };
    for (const auto& c : cases)
    {
        Engine::HashString h(c.text);
        EXPECT_EQ(h.GetHash(), c.hash) << c.text;
        // The free function and the class must agree, so that either can produce a key.
        EXPECT_EQ(Engine::Hash(c.text), c.hash) << c.text;
    }
    EXPECT_EQ(Engine::HashString("").GetLength(), 0u);
}

TEST(HashString, CopiesKeepTextAndCompareByHashAlone)
{
    Engine::HashString a("Quit_Event");
    Engine::HashString b = a;
    EXPECT_STREQ(b.GetText(), "Quit_Event");
    EXPECT_EQ(b.GetLength(), 10u);
    EXPECT_EQ(a, b);

    // Ordering is by the unsigned hash: "ABC" (0x2044...) before "abc" (0x3025...).
    std::map<Engine::HashString, int> ordered{{Engine::HashString("abc"), 1}, {Engine::HashString("ABC"), 2}};
    EXPECT_EQ(ordered.begin()->second, 2);
}
