// Damage past what 16-bit hit points can hold is lethal: it never wraps round into a gift.
#include "hero/hero_fixture.h"

namespace {

using namespace herotest;

class HeroWrapTest : public HeroTest {
  protected:
    void SetUp() override {
        HeroTest::SetUp();
        Keys({});
        pHero->Step(); // body box at (100, 80): 100..119 x 80..89
        pHero->nHp = 100;
        pHero->nDefence = 0;
    }
};

struct WRAPCASE {
    int nPower;
    int nHp; // after the hit
};

TEST_F(HeroWrapTest, AHitBeyondTheHitPointsKillsHoweverLarge) {
    // 100 - 32868 is the lowest value the hit points hold; anything more stays there.
    const WRAPCASE aCases[] = {
        {100, 0}, {32868, -32768}, {40000, -32768}, {65636, -32768}, {2000000, -32768}};
    for (const WRAPCASE& c : aCases) {
        SCOPED_TRACE(c.nPower);
        pHero->nHp = 100;
        pHero->bDying = 0;
        pHero->bStagger = 0;
        pHero->nState = 0;
        EXPECT_EQ(pHero->Hit({115, 82, 125, 86}, c.nPower, &table), 2);
        EXPECT_EQ(pHero->nHp, c.nHp);
        EXPECT_EQ(pHero->bDying, 1);
    }
}

TEST_F(HeroWrapTest, AGuardedHitBeyondTheHitPointsLeavesNoneWhateverItsPower) {
    Keys({DIK_LMENU});
    pHero->Step();
    ASSERT_EQ(pHero->nState, 17);
    // A guard takes an eighth: 400000 / 8 = 50000 against 100 hit points.
    EXPECT_EQ(pHero->Hit({119, 82, 130, 86}, 400000, &table), 1);
    EXPECT_EQ(pHero->nHp, -32768);
    EXPECT_EQ(pHero->Hit({119, 82, 130, 86}, 800, &table), 1);
    EXPECT_EQ(pHero->nHp, -32768) << "and no further hit turns it round";
}

TEST_F(HeroWrapTest, HitPointsAboveZeroAfterAHugeHitAreNeverReached) {
    pHero->nHp = 32767;
    EXPECT_EQ(pHero->Hit({115, 82, 125, 86}, 65535, &table), 2);
    EXPECT_EQ(pHero->nHp, -32768);
    EXPECT_EQ(pHero->bDying, 1);
}

} // namespace
