/*
 * Checks what happens when a box or an enemy shot meets the hero: damage, push, stagger, guard,
 * flash and the death fall. Step() computes the body box from the position, Hit() and HitByShots()
 * test against that box, and Draw() plays the struck and death animations to their end. A test
 * that moves the hero therefore has to step again before the next hit. The last tests run the same
 * fall, and Escape, through the game's own frame.
 */
#include "hero/hero_fixture.h"
#include "support/script_fixture.h"

namespace {

using namespace herotest;

class HeroHitTest : public HeroTest {
  protected:
    void SetUp() override {
        HeroTest::SetUp();
        Keys({});
        pHero->Step(); // body box at (100, 80): 100..119 x 80..89
    }
    // The guard key stays held after the return, so later steps keep guarding until Keys() is
    // called again.
    void Guard() {
        Keys({DIK_LMENU});
        pHero->Step();
        ASSERT_EQ(pHero->nState, POSE_GUARD);
    }
    // FireShot() only returns a count, so the shot is found again by position, which it stores in
    // tenths of a pixel.
    CSHOT* EnemyShot(int x, int y, int nPower) {
        EXPECT_EQ(FireShot(apEnemyShot.data(), x, y, 6, 0, nPower, table.apAni[0], 1, 0, 0), 1);
        for (auto* p : apEnemyShot)
            if (p->bHits && p->nX10 == x * 10 && p->nY10 == y * 10)
                return p;
        return nullptr;
    }
};

struct HITCASE {
    const char* pszName;
    int nX;
    HITBOX box;
    int nPower, nDefence, nVis;
    int r, nHp, nXAfter;
    BYTE bStagger;
};
// Damage is power less defence, never below zero: 40 - 10 takes 100 HP to 70, while 8 against 10
// costs nothing but still staggers. The push is 10 pixels away from the box's centre. The body
// 100..119 has its centre at 109, so a box centred at 120 sends the hero to 90 and one at 95 sends
// him to 110. Below full visibility only the push remains.
const HITCASE kaHit[] = {
    {"power above defence", 100, {115, 82, 125, 86}, 40, 10, 100, HIT_STRUCK, 70, 90, 1},
    {"power below defence", 100, {115, 82, 125, 86}, 8, 10, 100, HIT_STRUCK, 100, 90, 1},
    {"from behind pushes forward", 100, {90, 82, 101, 86}, 40, 0, 100, HIT_STRUCK, 60, 110, 1},
    {"equal centres: no push", 100, {105, 82, 113, 86}, 40, 0, 100, HIT_STRUCK, 60, 100, 1},
    {"see-through: push only", 100, {115, 82, 125, 86}, 40, 0, 80, HIT_STRUCK, 100, 90, 0},
    {"no contact", 100, {120, 82, 125, 86}, 40, 0, 100, HIT_NONE, 100, 100, 0},
    {"below the body", 100, {100, 90, 119, 95}, 40, 0, 100, HIT_NONE, 100, 100, 0},
    {"at the left edge: no push back", 10, {25, 82, 35, 86}, 40, 0, 100, HIT_STRUCK, 60, 10, 1},
    {"at the right edge: no push on", 310, {300, 82, 315, 86}, 40, 0, 100, HIT_STRUCK, 60, 310, 1},
};

TEST_F(HeroHitTest, ContactPushesDamagesAndStaggers) {
    for (const HITCASE& c : kaHit) {
        SCOPED_TRACE(c.pszName);
        pHero->SetPos(c.nX, 80);
        pHero->nHp = 100;
        pHero->nDefence = static_cast<short>(c.nDefence);
        // A hero still staggered from the case before would be immune, and his step would hold the
        // struck pose.
        pHero->bStagger = 0;
        pHero->bFlash = 0;
        pHero->nState = POSE_LEVEL;
        pHero->Step();
        // Set right before the hit, after the step, so that Hit() reads exactly the value of the
        // case.
        pHero->nVis = static_cast<short>(c.nVis);
        EXPECT_EQ(pHero->Hit(c.box, c.nPower, &table), c.r);
        EXPECT_EQ(pHero->nHp, c.nHp);
        EXPECT_EQ(pHero->nX, c.nXAfter);
        EXPECT_EQ(pHero->bStagger, c.bStagger);
        EXPECT_EQ(pHero->nState, c.bStagger ? POSE_STRUCK : POSE_LEVEL);
        EXPECT_EQ(pHero->bFlash, c.bStagger ? 20 : 0);
        EXPECT_EQ(pHero->bDying, 0);
    }
}

struct GUARDCASE {
    const char* pszName;
    HITBOX box;
    int r, nHp, nState, nX;
};
// A guarded hit does an eighth of its power less defence: 80 / 8 - 5 = 5. From behind the full 80
// - 5 = 75 applies. The guard reaches 20 pixels past the body's right edge at 119, so a box
// starting at 139 is caught and one at 140 is not.
const GUARDCASE kaGuard[] = {
    {"in front", {119, 82, 130, 86}, HIT_ABSORBED, 95, POSE_GUARD_STRUCK, 90},
    {"up to 20 pixels ahead", {139, 82, 150, 86}, HIT_ABSORBED, 95, POSE_GUARD_STRUCK, 90},
    {"too far ahead", {140, 82, 150, 86}, HIT_NONE, 100, POSE_GUARD, 100},
    {"behind: struck", {95, 82, 110, 86}, HIT_STRUCK, 25, POSE_STRUCK, 110},
};

TEST_F(HeroHitTest, GuardAbsorbsFrontalHits) {
    for (const GUARDCASE& c : kaGuard) {
        SCOPED_TRACE(c.pszName);
        pHero->SetPos(100, 80);
        pHero->nHp = 100;
        pHero->nDefence = 5;
        pHero->bStagger = 0;
        pHero->nState = POSE_LEVEL;
        pHero->bMode = MODE_FREE;
        Guard();
        EXPECT_EQ(pHero->Hit(c.box, 80, &table), c.r);
        EXPECT_EQ(pHero->nHp, c.nHp);
        EXPECT_EQ(pHero->nState, c.nState);
        EXPECT_EQ(pHero->nX, c.nX);
        EXPECT_EQ(pHero->bStagger, c.r == HIT_STRUCK);
        // Nothing is drawn here to retire the effects, so they are cleared before they fill the
        // five slots.
        pHero->ClearFx();
    }
}

TEST_F(HeroHitTest, GuardStruckReturnsToGuardWhenItsAnimationEnds) {
    Guard();
    pHero->nDefence = 20; // 80 / 8 - 20: no damage
    EXPECT_EQ(pHero->Hit({119, 82, 130, 86}, 80, &table), HIT_ABSORBED);
    EXPECT_EQ(pHero->nHp, 100);
    // Even a hit absorbed without damage flashes, for half as long as a strike.
    EXPECT_EQ(pHero->bFlash, 10);
    EXPECT_EQ(LiveFx(), 1);
    // The effect sits midway between the two centres: 109 for the body and 124 for the box give
    // 116.
    EXPECT_EQ(pHero->anFxX[0], (109 + 124) >> 1);
    EXPECT_EQ(pHero->anFxY[0], (84 + 84) >> 1);
    std::vector<int> states;
    for (int i = 0; i < 4; ++i) {
        // The third draw ends the animation and the step after it returns to the guard, so the
        // order of draw and step decides which entry changes.
        pHero->Draw(&bmp, &tintB); // guard struck: three frames of one tick
        pHero->Step();
        states.push_back(pHero->nState);
    }
    EXPECT_EQ(states,
              (std::vector<int>{POSE_GUARD_STRUCK, POSE_GUARD_STRUCK, POSE_GUARD, POSE_GUARD}));
}

TEST_F(HeroHitTest, ShotsStrikeOnceAFrameAndAreSpentEvenWhenGuarded) {
    CSHOT* pFirst = EnemyShot(110, 82, 30);
    CSHOT* pSecond = EnemyShot(112, 84, 30);
    // One call spends one shot at most: the first takes 30 HP and the second stays live although
    // it also touches the body.
    EXPECT_EQ(pHero->HitByShots(apEnemyShot.data(), table.pHitTable, &table), 1);
    EXPECT_EQ(pHero->nHp, 70);
    EXPECT_EQ(pFirst->bHits, 0);
    EXPECT_EQ(pSecond->bHits, 1);
    EXPECT_EQ(LiveFx(), 1);
    EXPECT_EQ(pHero->anFxX[0], 110);
    EXPECT_EQ(pHero->anFxY[0], 82);
    // Staggered now: immune, nothing spent.
    EXPECT_EQ(pHero->HitByShots(apEnemyShot.data(), table.pHitTable, &table), 1);
    EXPECT_EQ(pSecond->bHits, 1);

    // The stagger is ended by hand and the push undone, since no draw runs here to finish the
    // animation.
    pHero->bStagger = 0;
    pHero->nState = POSE_LEVEL;
    pHero->ClearFx();
    pHero->SetPos(100, 80);
    Guard();
    pHero->nDefence = 0;
    CSHOT* pFront = EnemyShot(125, 82, 80);
    // Retires the shot left from the first part, so that only pFront can touch the hero.
    pSecond->Strike();
    // A guarded shot is spent and costs 80 / 8 = 10 HP, yet the result is 0. Frame() picks its
    // tint by this result, so a guarded hit draws with the second table.
    EXPECT_EQ(pHero->HitByShots(apEnemyShot.data(), table.pHitTable, &table), 0);
    EXPECT_EQ(pFront->bHits, 0);
    EXPECT_EQ(pHero->nHp, 60);
    EXPECT_EQ(pHero->anFxX[0], (109 + 126) >> 1); // the guard's effect, not the struck one

    EnemyShot(200, 20, 80);
    EXPECT_EQ(pHero->HitByShots(apEnemyShot.data(), table.pHitTable, &table), 0);
}

TEST_F(HeroHitTest, SpecialLetsShotsAndBodiesPass) {
    pHero->bMode = MODE_SPECIAL;
    CSHOT* pShot = EnemyShot(110, 82, 30);
    // The result is 1 here as in the stagger, although nothing was hit: an immune hero lets the
    // shot live on.
    EXPECT_EQ(pHero->HitByShots(apEnemyShot.data(), table.pHitTable, &table), 1);
    EXPECT_EQ(pShot->bHits, 1);
    EXPECT_EQ(pHero->Hit({100, 80, 119, 89}, 500, &table), HIT_ABSORBED);
    EXPECT_EQ(pHero->nHp, 100);
    EXPECT_EQ(pHero->bStagger, 0);
}

TEST_F(HeroHitTest, StaggerEndsWithItsAnimationAndStartsTheFade) {
    pHero->nCharge = 2;
    pHero->nChargeTime = 30;
    ASSERT_EQ(pHero->Hit({115, 82, 125, 86}, 40, &table), HIT_STRUCK);
    std::vector<int> stagger;
    // The struck animation has four frames of one tick. It is the fourth draw, not a step, that
    // clears the stagger and flash, frees the mode and sets the fade going.
    for (int i = 0; i < 4; ++i) {
        pHero->Draw(&bmp, &tintA);
        stagger.push_back(pHero->bStagger);
        EXPECT_EQ(pHero->nCharge, 0);
    }
    EXPECT_EQ(stagger, (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(pHero->nState, POSE_LEVEL);
    EXPECT_EQ(pHero->bMode, MODE_FREE);
    EXPECT_EQ(pHero->bFlash, 0);
    EXPECT_EQ(pHero->nVisTarget, 50);
    // In the fade unguarded hits only push.
    Keys({});
    // This frame moves the body box to the pushed position and takes visibility below 100. At x 90
    // the body's centre is 99, so the box centred at 100 pushes left again, to 80.
    Frame();
    EXPECT_EQ(pHero->Hit({95, 82, 105, 86}, 40, &table), HIT_STRUCK);
    EXPECT_EQ(pHero->nHp, 60);
    EXPECT_EQ(pHero->nX, 80); // pushed from 90 by the first hit, again by this one
    EXPECT_EQ(pHero->bStagger, 0);
}

TEST_F(HeroHitTest, FlashDrawsThroughTheTintOfTheFrame) {
    tintA.pTable[kBodyColour] = 7;
    tintB.pTable[kBodyColour] = 9;
    EnemyShot(110, 82, 30);
    Keys({});
    Frame(); // struck: the first table
    // The pixel lies inside the body whether he stands at x 100 or has been pushed to 90.
    EXPECT_EQ(bmp.ppLine[85][101], 7);
    pHero->bStagger = 0;
    pHero->nState = POSE_LEVEL;
    pHero->bMode = MODE_FREE;
    // Without clearing, pixels left from the frame before could be taken for this one's.
    bmp.Clear(kBackground);
    Frame(); // flash still running, no hit: the second table
    EXPECT_EQ(bmp.ppLine[85][101], 9);
    pHero->bFlash = 0;
    bmp.Clear(kBackground);
    Frame();
    EXPECT_EQ(bmp.ppLine[85][101], kBodyColour);
}

TEST_F(HeroHitTest, DeathFallDropsFasterUntilTheHeroLeavesTheField) {
    pHero->nHp = 30;
    ASSERT_EQ(pHero->Hit({115, 82, 125, 86}, 30, &table), HIT_STRUCK);
    EXPECT_EQ(pHero->nHp, 0);
    EXPECT_EQ(pHero->bDying, 1);
    FireShot(pHero->apShot, 50, 50, 6, 100, 5, pHero->apAni[PIC_SWING], 1, 0, 0);
    std::vector<int> ys;
    int nDrawn = 1;
    // Draw() returns 0 once the fall is over; the limit of 20 ends the loop should that never
    // happen.
    while (nDrawn && ys.size() < 20) {
        nDrawn = pHero->Draw(&bmp, &tintA);
        ys.push_back(pHero->nY);
    }
    // 90 + 1, 4, 9, 16, 25, 36: 171, then 220 ends play (before the death animation's 10 draws).
    EXPECT_EQ(ys, (std::vector<int>{81, 85, 94, 110, 135, 171, 220}));
    EXPECT_EQ(pHero->apShot[0]->nX10, 500); // the hero's shots are not moved while dying
}

TEST_F(HeroHitTest, DeathEndsWithTheDeathAnimationOrAtTheLeftEdge) {
    pHero->nHp = 1;
    ASSERT_EQ(pHero->Hit({115, 82, 125, 86}, 30, &table), HIT_STRUCK);
    // Nine falls only bring him to -15, so he is still above the bottom when the animation of five
    // frames of two ticks ends on the tenth draw, which adds no further fall.
    pHero->nY = -300; // high enough for the death animation's ten draws to end first
    int nDraws = 1;
    while (pHero->Draw(&bmp, &tintA) && nDraws < 20)
        ++nDraws;
    EXPECT_EQ(nDraws, 10);
    EXPECT_EQ(pHero->nY, -300 + 285); // nine falls: 1 + 4 + ... + 81
    EXPECT_EQ(pHero->apAni[POSE_DEATH]->bEnd, 1);
    CHERO hero;
    hero.bDying = 1;
    hero.nFall = 1;
    // Walking left from x 1 ends at -2, so a hero can die here, and his first draw already ends
    // the fall.
    hero.nX = -2;
    EXPECT_EQ(hero.Draw(&bmp, &tintA), 0);
}

// Runs the hero inside a real game frame: the same object is both the first character and the
// first hero, and Work() does the stepping and drawing. With 1 HP any damage kills him.
class HeroPlayFrameTest : public HeroPackGameTest {
  protected:
    void SetUp() override {
        HeroPackGameTest::SetUp();
        pGame->apChar[0] = new CHERO;
        pHero = pGame->apHero[0] = pGame->apChar[0];
        ASSERT_TRUE(pHero->OpenSpr("Hero.Spr"));
        ASSERT_TRUE(pHero->OpenAni("Hero.Ani"));
        pHero->SetPos(100, 80);
        pHero->nHp = pHero->nHpMax = 1;
        pHero->nExpNext = 1000;
        pGame->bPlay = 1;
    }
    CHERO* pHero = nullptr;
};

TEST_F(HeroPlayFrameTest, DeathFallEndsPlayWithTheGameOverScreen) {
    // One frame has to pass first, because the hit is tested against the body box that the step
    // computes.
    ASSERT_EQ(Work(), 1);
    // A new character starts fading toward 50 on his first frame, and below 100 the hit would only
    // push him.
    pHero->nVis = 100;
    ASSERT_EQ(pHero->Hit({110, 82, 115, 86}, 5, nullptr), HIT_STRUCK);
    int nFrames = 0;
    while (pGame->bPlay && nFrames < 30) {
        ASSERT_EQ(Work(), 1);
        ++nFrames;
        if (pGame->bPlay) {
            EXPECT_EQ(pHero->nState, POSE_DEATH);
        }
    }
    // Seven frames, the same count as the draws of a fall from y 80, so each game frame draws the
    // hero once.
    EXPECT_EQ(nFrames, 7);
    EXPECT_EQ(pGame->bScreen, SCREEN_GAME_OVER);
}

TEST_F(HeroPlayFrameTest, EscapeInPlayOpensTheGameOverScreen) {
    headless::HoldKey(DIK_ESCAPE, true);
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(pGame->bPlay, 0);
    EXPECT_EQ(pGame->bScreen, SCREEN_GAME_OVER);
    // The held key lives in the headless keyboard and not in the game, so it is let go for the
    // tests that follow.
    headless::HoldKey(DIK_ESCAPE, false);
}

} // namespace
