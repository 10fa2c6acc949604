// Edge cases of enemy hits and movement: blows past what 16-bit hit points can hold defeat an
// enemy, and an enemy's close attack of such strength kills the hero; a go-to towards a far
// target is not taken as arrived; the steps of lines up and left; a dash's arrival; the extra
// impact of strong shots; the death animation from its start.
#include "enemy_fixture.h"

namespace {

class EnemyLimitTest : public EnemyTest {
  protected:
    // An enemy standing at (100, 100) on an entry that does nothing; its body box is
    // (100, 100)-(107, 107).
    CENEMY* Standing() {
        Programme({{kEntryStand, 0, 0, 0}});
        CENEMY* p = SpawnAt(100, 100);
        p->nHp = 100;
        return p;
    }
};

TEST_F(EnemyLimitTest, AHugeSwordBlowDefeats) {
    pDef->nDefence = 0;
    pHero->nSword = 30000;
    pHero->nMeleePct = 200; // 60000 against 100 hit points
    pHero->bAttackBox = 1;
    pHero->rcAttack = {104, 104, 120, 120};
    CENEMY* p = Standing();
    EXPECT_EQ(Step(), STEP_HIT);
    EXPECT_EQ(p->nHp, -32768);
    EXPECT_EQ(p->bDying, 1);
    EXPECT_EQ(pDef->nKilled, 1);
}

TEST_F(EnemyLimitTest, AHugeShotDefeats) {
    pDef->nDefence = -30000; // 30000 + 30000 against 100 hit points
    CENEMY* p = Standing();
    CSHOT* s = pHero->apShot[0];
    s->bHits = 1;
    s->nPower = 30000;
    s->rcBox = {105, 102, 109, 104};
    s->nY10 = 1030;
    EXPECT_EQ(Step(), STEP_HIT);
    EXPECT_EQ(p->nHp, -32768);
    EXPECT_EQ(p->bDying, 1);
}

TEST_F(EnemyLimitTest, TouchingAHeroOfHugeSwordDefeats) {
    pDef->nDefence = -30000; // 32000 / 4 + 30000 against 100 hit points
    pDef->nAttack = 0;
    pHero->nSword = 32000;
    pHero->nHp = 100;
    pHero->rcBody = {90, 90, 102, 102};
    CENEMY* p = Standing();
    EXPECT_EQ(Step(), STEP_HIT);
    EXPECT_EQ(p->nHp, -32768);
    EXPECT_EQ(p->bDying, 1);
}

TEST_F(EnemyLimitTest, AHugeCloseAttackKillsTheHero) {
    pDef->nAttack = 32767; // at 200 percent: 65534 against 100 hit points
    pHero->nHp = 100;
    pHero->nDefence = 0;
    pHero->nVis = 100;
    pHero->rcBody = {118, 101, 130, 102}; // only the arm reaches
    Programme({{ENTRY_CLOSE_ATTACK, kAniAttack, 0, 200}, {kEntryStand, 0, 0, 0}});
    SpawnAt(100, 100);
    EXPECT_EQ(Step(), STEP_NORMAL);
    EXPECT_EQ(pHero->nHp, -32768);
    EXPECT_EQ(pHero->bDying, 1);
}

TEST_F(EnemyLimitTest, AGoToFarOffIsNotTakenAsArrived) {
    // From (100, 100) to (-32768, -32768): each distance squared is about 1.08e9, together more
    // than a 32-bit int holds.
    Programme({{ENTRY_SPEED, 10, 0, 0}, {ENTRY_GOTO, 100, -32768, -32768}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    Step(); // speed 10
    Step(); // line start
    ASSERT_EQ(p->nPc, 1);
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(p->nPc, 1) << "still on the way";
    // The 16-bit distances hold -32868 as 32668: a tie, along y, downwards; the 16-bit error
    // term (16334, then +32668 a step) wraps before it passes 32668, so x stays.
    EXPECT_EQ(p->bLine, 2);
    EXPECT_EQ(p->nX10, 1000);
    EXPECT_EQ(p->nY10, 1000 + 50);
}

// Towards a target up and to the left both steps are negative: from (100, 100) to (50, 20) the
// line runs along y (80 against 50), with an x step whenever the error term passes 80.
TEST_F(EnemyLimitTest, AGoToUpAndLeftStepsBackAndUp) {
    Programme({{ENTRY_SPEED, 10, 0, 0}, {ENTRY_GOTO, 0, 50, 20}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    Step(); // speed 10
    Step(); // line start: error 40
    ASSERT_EQ(p->bLine, 2);
    const int aX[] = {990, 990, 980}, aY[] = {990, 980, 970}; // errors 90-80, 60, 110-80
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Step();
        EXPECT_EQ(p->nX10, aX[i]);
        EXPECT_EQ(p->nY10, aY[i]);
    }
    EXPECT_EQ(p->nPc, 1);
}

// A dash at speed 5 towards the hero 30 pixels ahead moves half a pixel a step and arrives once
// its pixel position is within 5 of the hero's on both axes: after 50 moves, at x 125.
TEST_F(EnemyLimitTest, ADashOfRadiusZeroArrivesWithinItsSpeedOfTheHero) {
    pHero->nX = 130;
    pHero->nY = 100;
    Programme({{ENTRY_SPEED, 5, 0, 0}, {ENTRY_DASH, 0, 0, 0}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    Step(); // speed 5
    Step(); // line start
    for (int i = 0; i < 49; ++i)
        Step();
    EXPECT_EQ(p->nX10, 1245);
    EXPECT_EQ(p->nPc, 1) << "not yet";
    Step();
    EXPECT_EQ(p->nX10, 1250);
    EXPECT_EQ(p->nPc, 2);
    EXPECT_EQ(p->bLine, 0);
}

// Only a released charge or a special attack adds the strong impact to a shot's own.
TEST_F(EnemyLimitTest, OnlyStrongShotsAddTheirImpact) {
    const struct {
        BYTE bMode;
        int nEffects;
    } aCases[] = {
        {MODE_FREE, 1}, {MODE_MOVING, 1}, {MODE_RELEASE, 2}, {MODE_SPECIAL, 2}, {MODE_GUARD, 1}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.bMode);
        pHero->bMode = c.bMode;
        CENEMY* p = Standing();
        CSHOT* s = pHero->apShot[0];
        s->bHits = 1;
        s->nPower = 5;
        s->rcBox = {105, 102, 109, 104};
        s->nY10 = 1030;
        EXPECT_EQ(Step(), STEP_HIT);
        int n = 0;
        for (CANI* a : p->apFx)
            n += a != nullptr;
        EXPECT_EQ(n, c.nEffects);
        s->bHits = 0;
        p->Remove();
    }
}

// The defeat starts the death animation from its first frame, even when the enemy has already
// shown it for some steps as its move animation: drawn once since, it is one tick in.
TEST_F(EnemyLimitTest, TheDeathAnimationStartsAfreshAtTheDefeat) {
    pDef->nAniMove = kAniDie;
    Programme({{ENTRY_SPEED, 0, 0, 0}, {kEntryStand, 0, 0, 0}});
    for (int nSteps = 1; nSteps <= 4; ++nSteps) {
        SCOPED_TRACE(nSteps);
        CENEMY* p = SpawnAt(100, 100);
        p->nHp = 1;
        for (int i = 0; i < nSteps; ++i)
            Step();
        CANI* pDie = p->apAni[kAniDie];
        ASSERT_EQ(p->nCurAni, kAniDie);
        pHero->nSword = 50;
        pHero->bAttackBox = 1;
        pHero->rcAttack = {104, 104, 120, 120};
        EXPECT_EQ(Step(), STEP_HIT);
        EXPECT_EQ(p->bDying, 1);
        EXPECT_EQ(pDie->nTick, 1);
        EXPECT_EQ(pDie->bEnd, 0);
        pHero->bAttackBox = 0;
        p->Remove();
    }
}

} // namespace
