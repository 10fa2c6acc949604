#include "shell/random.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomTest, FollowsTheLinearCongruentialFormula) {
    GameSrand(12345);
    uint64_t s = 12345;
    for (int i = 0; i < 1000; ++i) {
        s = (s * 214013u + 2531011u) % 4294967296ull;
        ASSERT_EQ(GameRand(), static_cast<int>((s >> 16) & 0x7FFF)) << "draw " << i;
    }
}

TEST(RandomTest, SeedOneGivesTheClassicSequence) {
    GameSrand(1);
    EXPECT_EQ(GameRand(), 41);
    EXPECT_EQ(GameRand(), 18467);
    EXPECT_EQ(GameRand(), 6334);
    EXPECT_EQ(GameRand(), 26500);
}

TEST(RandomTest, StaysWithinFifteenBits) {
    GameSrand(0xFFFFFFFFu);
    for (int i = 0; i < 10000; ++i) {
        int n = GameRand();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 32767);
    }
}

} // namespace
