// Damage past what 16-bit hit points can hold is lethal: it never wraps round into a gift; and
// a box that meets the body only at its edge still hits, and the fall ends below the field.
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
    // 100 - 32868 is the lowest value the hit points hold; anything more (one more, 100 - 32869,
    // included) stays there.
    const WRAPCASE aCases[] = {{100, 0},        {32868, -32768}, {32869, -32768},
                               {40000, -32768}, {65636, -32768}, {2000000, -32768}};
    for (const WRAPCASE& c : aCases) {
        SCOPED_TRACE(c.nPower);
        pHero->nHp = 100;
        pHero->bDying = 0;
        pHero->bStagger = 0;
        pHero->nState = POSE_LEVEL;
        EXPECT_EQ(pHero->Hit({115, 82, 125, 86}, c.nPower, &table), HIT_STRUCK);
        EXPECT_EQ(pHero->nHp, c.nHp);
        EXPECT_EQ(pHero->bDying, 1);
    }
}

TEST_F(HeroWrapTest, AGuardedHitBeyondTheHitPointsLeavesNoneWhateverItsPower) {
    Keys({DIK_LMENU});
    pHero->Step();
    ASSERT_EQ(pHero->nState, POSE_GUARD);
    // A guard takes an eighth: 400000 / 8 = 50000 against 100 hit points.
    EXPECT_EQ(pHero->Hit({119, 82, 130, 86}, 400000, &table), HIT_ABSORBED);
    EXPECT_EQ(pHero->nHp, -32768);
    EXPECT_EQ(pHero->Hit({119, 82, 130, 86}, 800, &table), HIT_ABSORBED);
    EXPECT_EQ(pHero->nHp, -32768) << "and no further hit turns it round";
}

TEST_F(HeroWrapTest, HitPointsAboveZeroAfterAHugeHitAreNeverReached) {
    pHero->nHp = 32767;
    EXPECT_EQ(pHero->Hit({115, 82, 125, 86}, 65535, &table), HIT_STRUCK);
    EXPECT_EQ(pHero->nHp, -32768);
    EXPECT_EQ(pHero->bDying, 1);
}

// Edges are inclusive: a box sharing one row or column with the body (100..119 x 80..89) hits.
TEST_F(HeroWrapTest, ABoxMeetingTheBodyAtAnEdgeHits) {
    const HITBOX aTouching[] = {
        {90, 70, 100, 80}, {119, 89, 130, 95}, {90, 89, 100, 99}, {119, 70, 125, 80}};
    const HITBOX aApart[] = {
        {90, 70, 99, 85}, {120, 82, 125, 86}, {105, 90, 110, 95}, {105, 70, 110, 79}};
    for (const HITBOX& b : aTouching) {
        SCOPED_TRACE(b.left * 1000 + b.top);
        pHero->bStagger = 0;
        pHero->nState = POSE_LEVEL;
        pHero->SetPos(100, 80);
        pHero->nHp = 100;
        EXPECT_EQ(pHero->Hit(b, 10, &table), HIT_STRUCK);
        EXPECT_EQ(pHero->nHp, 90);
    }
    for (const HITBOX& b : aApart) {
        SCOPED_TRACE(b.left * 1000 + b.top);
        pHero->SetPos(100, 80);
        EXPECT_EQ(pHero->Hit(b, 10, &table), HIT_NONE);
    }
}

// The fall ends once the hero is below row 200, not on it.
TEST_F(HeroWrapTest, TheFallEndsBelowTheLastRow) {
    const struct {
        int nY;
        int nDrawn, nYAfter;
    } aCases[] = {{199, 1, 200}, {200, 0, 201}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.nY);
        pHero->bDying = 1;
        pHero->nFall = 1;
        pHero->apAni[POSE_DEATH]->Rewind();
        pHero->nY = static_cast<short>(c.nY);
        EXPECT_EQ(pHero->Draw(&bmp, &tintA), c.nDrawn);
        EXPECT_EQ(pHero->nY, c.nYAfter);
    }
}

// A guard takes boxes ahead of the body (100..119 x 80..89) that share even one row with it.
TEST_F(HeroWrapTest, AGuardCoversTheRowsOfTheBodyEdgesIncluded) {
    Keys({DIK_LMENU});
    pHero->Step();
    ASSERT_EQ(pHero->nState, POSE_GUARD);
    const struct {
        HITBOX box;
        int r;
    } aCases[] = {
        {{119, 70, 130, 80}, HIT_ABSORBED}, {{119, 89, 130, 95}, HIT_ABSORBED},
        {{139, 82, 150, 86}, HIT_ABSORBED}, {{119, 70, 130, 79}, HIT_NONE},
        {{119, 90, 130, 95}, HIT_NONE},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.box.top * 1000 + c.box.left);
        pHero->nState = POSE_GUARD;
        pHero->bStagger = 0;
        EXPECT_EQ(pHero->Hit(c.box, 80, &table), c.r);
    }
}

} // namespace
