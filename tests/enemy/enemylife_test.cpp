/*
 * Steps one enemy against a posed hero and checks what a step does to both: sword blows, body
 * contact, shots, knock-back, experience, defeat, effects, and the volleys the enemy fires itself.
 * The helpers stand the enemy at (100, 100) and place the hero's sword and shot boxes over it; a
 * test then calls Step and reads the result code and the fields. Fields ending in 10 hold tenths
 * of a pixel, so x 100 reads 1000. The definition and the hero carry over between the cases of a
 * loop, so each loop sets them again.
 */
#include "enemy_fixture.h"

#include <cstdlib>
#include <utility>

#include "scenery/tint.h"

namespace {

class EnemyLifeTest : public EnemyTest {
  protected:
    // An enemy standing at (100, 100) on an entry that does nothing; its body box is
    // (100, 100)-(107, 107).
    CENEMY* Standing(int nHp = 100) {
        Programme({{kEntryStand, 0, 0, 0}});
        CENEMY* p = SpawnAt(100, 100);
        p->nHp = static_cast<short>(nHp);
        return p;
    }
    // The box's corner (104, 104) lies inside the standing enemy's body. It stays switched on
    // until a test clears bAttackBox, which tests do before a step that must not strike.
    void SwordAt(int nSword, int nPct) {
        pHero->nSword = static_cast<short>(nSword);
        pHero->nMeleePct = static_cast<short>(nPct);
        pHero->bAttackBox = 1;
        pHero->rcAttack = {104, 104, 120, 120};
    }
    // A shot is live while bHits is not zero, and a strike takes one off it. The box lies across
    // the standing enemy's body, with nY10 at 1030 for its middle row, 103.
    CSHOT* HeroShot(int i, int nHits, int nPower) {
        CSHOT* s = pHero->apShot[i];
        s->bHits = static_cast<BYTE>(nHits);
        s->nPower = static_cast<short>(nPower);
        s->rcBox = {105, 102, 109, 104};
        s->nY10 = 1030;
        return s;
    }
    int Effects(const CENEMY* p) {
        int n = 0;
        for (CANI* a : p->apFx)
            n += a != nullptr;
        return n;
    }
};

TEST_F(EnemyLifeTest, HitBoxFollowsTheShownSprite) {
    CENEMY* p = Standing();
    Step();
    EXPECT_EQ(p->rcHit.left, 100);
    EXPECT_EQ(p->rcHit.top, 100);
    EXPECT_EQ(p->rcHit.right, 107);
    EXPECT_EQ(p->rcHit.bottom, 107);

    // A box with a right edge of 0 stands for the piece's own rectangle.
    pDef->pHitTable->pBox[0] = {3, 3, 0, 3};
    // The piece's rectangle is relative to the sprite, so the (10, 20) given to CalcHitBox shifts
    // all four edges.
    HITBOX rc;
    ASSERT_TRUE(p->apAni[kAniStand]->GetPieceRect(0, rc));
    p->CalcHitBox(pDef->pHitTable, 10, 20);
    EXPECT_EQ(p->rcHit.left, rc.left + 10);
    EXPECT_EQ(p->rcHit.top, rc.top + 20);
    EXPECT_EQ(p->rcHit.right, rc.right + 10);
    EXPECT_EQ(p->rcHit.bottom, rc.bottom + 20);
}

TEST_F(EnemyLifeTest, FramesWithoutABoxTouchNothing) {
    CENEMY* p = Standing();
    // This equals the standing body box, so a box kept from an earlier call would show up as an
    // overlap.
    const HITBOX near = {100, 100, 107, 107};
    p->nCurAni = kAniBare;
    p->CalcHitBox(pDef->pHitTable, 100, 100);
    EXPECT_FALSE(p->Overlaps(near));
    p->nCurAni = 17;
    p->CalcHitBox(pDef->pHitTable, 100, 100);
    EXPECT_FALSE(p->Overlaps(near));
    p->nCurAni = kAniStand;
    p->CalcHitBox(nullptr, 100, 100);
    EXPECT_FALSE(p->Overlaps(near));
    pDef->pHitTable->nCount = 0; // sprite 0 past the table's end
    p->CalcHitBox(pDef->pHitTable, 100, 100);
    EXPECT_FALSE(p->Overlaps(near));
    // Even a rectangle of zeros, which a cleared box would coincide with, must not count as
    // touched.
    EXPECT_FALSE(p->Overlaps({0, 0, 0, 0}));
}

TEST_F(EnemyLifeTest, SwordHitsAgainstDefence) {
    struct CASE {
        int nSword, nPct, nDefence, nReward;
        int nLoss, nExp;
    };
    // The loss is the sword scaled by its percentage, less the defence, but at least 1: 20 - 30
    // gives 1, 50 - 10 gives 40, and 50 at 150 percent is 75 - 10 = 65. The experience is twice
    // the reward at the same percentage: 7 * 2 * 150 / 100 = 21.
    const CASE cases[] = {
        {20, 100, 30, 10, 1, 20},
        {50, 100, 10, 10, 40, 20},
        {50, 150, 10, 7, 65, 21},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.nSword * 1000 + c.nPct);
        pDef->nDefence = static_cast<short>(c.nDefence);
        pDef->nReward = c.nReward;
        pHero->nExp = 0;
        pHero->nY = 150;
        SwordAt(c.nSword, c.nPct);
        CENEMY* p = Standing();
        EXPECT_EQ(Step(), STEP_HIT);
        EXPECT_EQ(p->nHp, 100 - c.nLoss);
        EXPECT_EQ(pHero->nExp, c.nExp);
        // Knock-back is in tenths of a pixel: 6 pixels sideways here, and 4 upwards because the
        // hero's y of 150 is below the enemy.
        EXPECT_EQ(p->nKnock, 60);
        EXPECT_EQ(p->nX10, 1000 - 60) << "pushed away from the hero on its right";
        EXPECT_EQ(p->nY10, 1000 - 40);
        EXPECT_EQ(p->bHurt, 1);
        EXPECT_EQ(p->nCurAni, kAniHit);
        EXPECT_EQ(Effects(p), 1);
        p->Remove();
        EXPECT_EQ(Effects(p), 0);
    }
}

TEST_F(EnemyLifeTest, TouchingTheHeroCostsTheEnemyAQuarterOfTheSword) {
    struct CASE {
        int nSword, nDefence, nLoss;
        BYTE bStagger;
        int nResult;
    };
    // A quarter of the sword less the defence, with no minimum of 1 as for a blow: 12 / 4 - 5 is
    // below zero and costs nothing, 40 / 4 - 5 costs 5. With bStagger set there is no contact at
    // all, so neither side loses hit points.
    const CASE cases[] = {
        {12, 5, 0, 0, STEP_HIT},
        {40, 5, 5, 0, STEP_HIT},
        {40, 5, 0, 1, STEP_NORMAL},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.nSword * 10 + c.bStagger);
        pDef->nDefence = static_cast<short>(c.nDefence);
        pDef->nAttack = 7;
        pHero->nSword = static_cast<short>(c.nSword);
        pHero->nHp = 100;
        pHero->nDefence = 0;
        pHero->bStagger = c.bStagger;
        pHero->nState = POSE_LEVEL;
        pHero->rcBody = {90, 90, 102, 102};
        CENEMY* p = Standing();
        EXPECT_EQ(Step(), c.nResult);
        EXPECT_EQ(p->nHp, 100 - c.nLoss);
        EXPECT_EQ(pHero->nHp, c.bStagger ? 100 : 93);
        p->Remove();
    }
}

TEST_F(EnemyLifeTest, CloseAttackStrikesWithPieceOneAndContactAtItsPercentage) {
    pDef->nAttack = 40;
    pDef->nDefence = 0;
    pHero->nSword = 100;
    pHero->nVis = 50; // see-through: each hit only pushes, so both reach the hero
    pHero->nX = 90;
    // Wide enough to meet both the arm's box and the enemy's body, so one step can push the hero
    // twice, 10 pixels each time.
    pHero->rcBody = {60, 95, 130, 110};
    Programme({{ENTRY_CLOSE_ATTACK, kAniAttack, 0, 50}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    EXPECT_EQ(Step(), STEP_NORMAL) << "the contact of an attack does not hurt the enemy";
    // In ordinary contact a sword of 100 against no defence would cost 100 / 4 = 25.
    EXPECT_EQ(p->nHp, 100);
    EXPECT_EQ(pHero->nX, 70) << "two pushes: the arm's box and the contact";
    EXPECT_EQ(pDef->nAniFire, kAniAttack);

    pHero->nVis = 100;
    pHero->nHp = 100;
    pHero->nDefence = 0;
    pHero->rcBody = {118, 0, 130, 2}; // only the arm reaches
    p->Remove();
    // A fresh spawn starts the attack entry from its beginning, so every check looks at the
    // attack's first step.
    p = SpawnAt(100, 100);
    EXPECT_EQ(Step(), STEP_NORMAL);
    EXPECT_EQ(pHero->nHp, 100) << "the arm strikes from y 100, below the hero";
    pHero->rcBody = {118, 101, 130, 102};
    p->Remove();
    p = SpawnAt(100, 100);
    EXPECT_EQ(Step(), STEP_NORMAL);
    EXPECT_EQ(pHero->nHp, 80) << "40 at 50 percent";
}

TEST_F(EnemyLifeTest, HeroShotsStrikeOneAtATime) {
    pDef->nDefence = 30;
    pDef->nReward = 10;
    pHero->nMissile = 4;
    pHero->bMode = MODE_RELEASE;
    CENEMY* p = Standing();
    CSHOT* a = HeroShot(3, 15, 5);
    CSHOT* b = HeroShot(5, 1, 50);
    EXPECT_EQ(Step(), STEP_HIT);
    // Power 5 against defence 30 still costs the minimum of 1. Shot b would have cost 50 - 30 =
    // 20, so the loss also shows which shot struck.
    EXPECT_EQ(p->nHp, 99);
    EXPECT_EQ(p->nKnock, 150);
    EXPECT_EQ(p->nX10, 1000 - 150);
    EXPECT_EQ(a->bHits, 14);
    EXPECT_EQ(b->bHits, 1) << "only the lower-numbered shot strikes";
    // Reward times shot power over nMissile, in whole numbers: 50 / 4 gives 12.
    EXPECT_EQ(pHero->nExp, 10 * 5 / 4);
    EXPECT_EQ(Effects(p), 2) << "an impact and the strong shot's extra impact";
}

TEST_F(EnemyLifeTest, ShotKnockBackByHitsLeftAndBossHalving) {
    struct CASE {
        int nHits;
        BYTE bBoss;
        int nKnock;
    };
    // Three or more hits push by 150 and fewer by 40, counted before the strike takes one off. A
    // boss gets half of either: 40 / 2 = 20 and 150 / 2 = 75.
    const CASE cases[] = {{3, 0, 150}, {2, 0, 40}, {1, 1, 20}, {15, 1, 75}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.nHits * 10 + c.bBoss);
        pDef->bBoss = c.bBoss;
        CENEMY* p = Standing();
        HeroShot(0, c.nHits, 5);
        EXPECT_EQ(Step(), STEP_HIT);
        EXPECT_EQ(p->nKnock, c.nKnock);
        pHero->apShot[0]->bHits = 0;
        p->Remove();
    }
}

TEST_F(EnemyLifeTest, BossSwordKnockBackHalvesAndContactKeepsTheHalvedValue) {
    pDef->bBoss = 1;
    SwordAt(10, 100);
    CENEMY* p = Standing();
    EXPECT_EQ(Step(), STEP_HIT);
    EXPECT_EQ(p->nX10, 1000 - 30);
    pHero->bAttackBox = 0;
    pHero->rcBody = {90, 90, 120, 120};
    pHero->bStagger = 0;
    EXPECT_EQ(Step(), STEP_HIT);
    // Contact sets no knock-back of its own. It halves what the enemy still holds for a boss, so
    // the 30 left by the sword (60 / 2) becomes 15, and the enemy moves by that.
    EXPECT_EQ(p->nKnock, 15);
    EXPECT_EQ(p->nX10, 1000 - 30 - 15);
}

TEST_F(EnemyLifeTest, ShotExperienceWithoutMissilePowerIsNothing) {
    pHero->nMissile = 0;
    CENEMY* p = Standing();
    HeroShot(0, 1, 5);
    EXPECT_EQ(Step(), STEP_HIT);
    // nMissile is the divisor of a shot's experience, so zero has to be caught before the
    // division. The damage does not depend on it.
    EXPECT_EQ(pHero->nExp, 0);
    EXPECT_EQ(p->nHp, 95);
}

TEST_F(EnemyLifeTest, KnockBackPointsAwayFromTheHero) {
    struct CASE {
        int nHeroX, nHeroY;
        int dx, dy;
    };
    // Each axis takes its direction from the hero's side of the enemy at (100, 100). Equal
    // coordinates give no direction, so the last case stays where it is.
    const CASE cases[] = {{300, 150, -60, -40}, {10, 10, 60, 40}, {100, 100, 0, 0}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.nHeroX);
        pHero->nX = static_cast<short>(c.nHeroX);
        pHero->nY = static_cast<short>(c.nHeroY);
        SwordAt(10, 100);
        CENEMY* p = Standing();
        Step();
        EXPECT_EQ(p->nX10, 1000 + c.dx);
        EXPECT_EQ(p->nY10, 1000 + c.dy);
        p->Remove();
    }
}

TEST_F(EnemyLifeTest, DefeatRewardsFallsAndABossEndsTheStageWhenItLeaves) {
    for (BYTE bBoss : {0, 1}) {
        SCOPED_TRACE(bBoss);
        pDef->bBoss = bBoss;
        pDef->nReward = 10;
        pDef->nKilled = 0;
        pHero->nExp = 0;
        SwordAt(50, 100);
        CENEMY* p = Standing(1);
        p->nSpeed = 5;
        EXPECT_EQ(Step(), STEP_HIT);
        EXPECT_EQ(p->bDying, 1);
        EXPECT_EQ(pDef->nKilled, 1);
        // The blow itself earns 20 as in any sword hit, and the defeat adds 1000 for a boss or
        // another 20 for an ordinary enemy.
        EXPECT_EQ(pHero->nExp, 20 + (bBoss ? 1000 : 20));
        pHero->bAttackBox = 0;
        std::vector<int> ys, xs;
        int r = STEP_NORMAL, n = 0;
        // r keeps the result of the last step, the one in which the enemy leaves the field,
        // because that is where a boss reports STEP_BOSS_OUT. The limit of 200 stops an enemy that
        // never falls out.
        for (; n < 200 && p->bActive; ++n) {
            r = Step();
            if (n < 5) {
                ys.push_back(p->nY10);
                xs.push_back(p->nX10);
            }
        }
        // The drops between these samples are 0, 1, 2 and 4 tenths, while x moves an even 10 a
        // step.
        EXPECT_EQ(ys, (std::vector<int>{1000, 1000, 1001, 1003, 1007})) << "a widening fall";
        EXPECT_EQ(xs, (std::vector<int>{1010, 1020, 1030, 1040, 1050}));
        EXPECT_EQ(r, bBoss ? STEP_BOSS_OUT : STEP_NORMAL);
        EXPECT_EQ(p->bActive, 0);
        EXPECT_GT(n, 5);
        EXPECT_EQ(pDef->nKilled, 1) << "the fall does not count again";
    }
}

TEST_F(EnemyLifeTest, HurtReactionEndsWithTheAnimationsCycle) {
    SwordAt(10, 100);
    CENEMY* p = Standing();
    Step();
    pHero->bAttackBox = 0;
    EXPECT_EQ(p->bHurt, 1);
    EXPECT_EQ(Effects(p), 1);
    // Standing picks the move animation (one frame of one tick) again: its first draw ends it.
    EXPECT_EQ(Step(), STEP_NORMAL);
    // The end reached by this step's draw is noticed only on the next step, which clears bHurt and
    // the effects together.
    EXPECT_EQ(p->bHurt, 1);
    EXPECT_EQ(Step(), STEP_NORMAL);
    EXPECT_EQ(p->bHurt, 0);
    EXPECT_EQ(Effects(p), 0);
}

TEST_F(EnemyLifeTest, HitDuringAGoToAbandonsIt) {
    Programme({{ENTRY_SPEED, 10, 0, 0},
               {ENTRY_GOTO, 0, 200, 100},
               {kEntryStand, 0, 0, 0},
               {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    Step();
    Step();
    SwordAt(10, 100);
    // Large enough to reach the enemy wherever the go-to has taken it.
    pHero->rcAttack = {-1000, -1000, 1000, 1000};
    EXPECT_EQ(Step(), STEP_HIT);
    // The hit moves the programme on to the entry after the go-to and drops the line, so the walk
    // is not resumed.
    EXPECT_EQ(p->nPc, 2);
    EXPECT_EQ(p->bLine, 0);
}

TEST_F(EnemyLifeTest, EffectsTakeOnlyFiveSlots) {
    CENEMY* p = Standing();
    CANI* pTemplate = pGame->pPackTable->apAni[7];
    // The first five calls fill slots 0 to 4. The last two are dropped and must not spill into
    // slots 5 to 9.
    for (int i = 0; i < 7; ++i)
        p->AddFx(pTemplate, i, i);
    EXPECT_EQ(Effects(p), 5);
    for (int i = 5; i < 10; ++i)
        EXPECT_EQ(p->apFx[i], nullptr);
    p->AddFx(nullptr, 0, 0);
    p->ClearFx();
    EXPECT_EQ(Effects(p), 0);
}

// Tests the shots an enemy fires. Ready has to come before a direct call to Volley, whose
// arguments name neither the pack nor the pool: it uses those kept from the last Step.
class VolleyTest : public EnemyLifeTest {
  protected:
    CENEMY* Ready() {
        ReadyVolleys(200, -20);
        CENEMY* p = Standing();
        Step(); // stores the pack and the pool
        return p;
    }
    // Collects the shots in pool order, which the aimed test relies on to match each shot with its
    // offset.
    std::vector<CSHOT*> Live() {
        std::vector<CSHOT*> v;
        for (CSHOT* s : pGame->apShot)
            if (s->bHits)
                v.push_back(s);
        return v;
    }
};

TEST_F(VolleyTest, PatternsFireTheirShots) {
    // Indexed by pattern number, 0 to 12.
    const int anShots[] = {7, 1, 2, 3, 4, 5, 7, 9, 13, 1, 3, 7, 7};
    for (int nPattern = 0; nPattern <= 12; ++nPattern) {
        SCOPED_TRACE(nPattern);
        CENEMY* p = Ready();
        p->Volley(1, nPattern, 50);
        std::vector<CSHOT*> v = Live();
        EXPECT_EQ(static_cast<int>(v.size()), anShots[nPattern]);
        for (CSHOT* s : v) {
            EXPECT_EQ(s->nPower, 15);
            EXPECT_EQ(s->bHits, 1);
            EXPECT_EQ(s->nX10, 1040);
            EXPECT_EQ(s->nY10, 1020);
            // Frees the shot, so the next pattern is counted on its own.
            s->bHits = 0;
        }
        p->Remove();
    }
}

TEST_F(VolleyTest, AimedShotsHeadForTheHerosAimPointWithOffsets) {
    CENEMY* p = Ready();
    p->Volley(1, 6, 100);
    std::vector<CSHOT*> v = Live();
    ASSERT_EQ(v.size(), 7u);
    // Start (104, 102); aim (210, 130) moved by each shot's offset.
    const int anOff[7][2] = {{-40, -40}, {-20, -20}, {0, 0}, {20, 20}, {40, 40}, {0, 60}, {60, 0}};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // An aimed shot stores distances without sign. Shot 0 heads for (170, 90), giving 66
        // across and 12 for a climb from 102 to 90; across is the longer way for all seven, hence
        // SHOT_ALONG_X.
        EXPECT_EQ(v[i]->nDx, std::abs(210 + anOff[i][0] - 104));
        EXPECT_EQ(v[i]->nDy, std::abs(130 + anOff[i][1] - 102));
        EXPECT_EQ(v[i]->bKind, SHOT_ALONG_X);
    }
    p->Remove();
}

TEST_F(VolleyTest, FixedDirectionsOfPatternNine) {
    CENEMY* p = Ready();
    p->Volley(1, 9, 100);
    std::vector<CSHOT*> v = Live();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]->bKind, SHOT_STRAIGHT);
    // A straight shot's nDx and nDy are signed, unlike an aimed shot's distances: this one goes
    // left and level.
    EXPECT_EQ(v[0]->nDx, -25);
    EXPECT_EQ(v[0]->nDy, 0);
}

TEST_F(VolleyTest, NothingFiresWithoutAPictureOrPoolRoom) {
    CENEMY* p = Ready();
    // Picture 40 lies past the pack's end, so type 2 has nothing to draw and must not fire.
    pDef->SetShotType(2, 40, 1, 25); // the common pack has 12 animations
    p->Volley(2, 5, 100);
    p->Volley(3, 5, 100); // never set
    // With every shot in the pool taken, a further volley finds no room and the count stays at 50.
    EXPECT_TRUE(Live().empty());
    for (CSHOT* s : pGame->apShot)
        s->bHits = 1;
    p->Volley(1, 1, 100);
    EXPECT_EQ(Live().size(), 50u);
}

TEST_F(VolleyTest, PatternTenFiresOnEveryStepOfTheFireEntry) {
    pDef->SetShotType(0, kShotPicture, 10, 25);
    Programme({{ENTRY_FIRE, 0, 3, 100}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    for (int i = 1; i <= 4; ++i) {
        Step();
        // Pattern 10 is three shots, added again on each step while the programme stays on the
        // fire entry.
        EXPECT_EQ(static_cast<int>(Live().size()), 3 * i);
    }
    EXPECT_EQ(p->nPc, 0);
}

TEST_F(VolleyTest, PatternZeroDrawsOnEveryStep) {
    pDef->SetShotType(0, kShotPicture, 0, 25);
    Programme({{ENTRY_FIRE, 0, 0, 100}, {kEntryStand, 0, 0, 0}});
    SpawnAt(100, 100);
    // Seed 11 draws 74 and 27648: patterns 2 and 0. Only the first step is on frame 0.
    GameSrand(11);
    Step();
    EXPECT_EQ(static_cast<int>(Live().size()), 2);
    Step();
    EXPECT_EQ(static_cast<int>(Live().size()), 2);
    // This is the seed's third number, so the two steps used up exactly two, even though the
    // second fired nothing.
    EXPECT_EQ(GameRand(), 21136) << "one draw on each step";
}

} // namespace

namespace {

class EnemyDrawTest : public EnemyLifeTest {
  protected:
    void SetUp() override {
        EnemyLifeTest::SetUp();
        pGame->pTintA = new CTINT;
        // The enemy is drawn in colour 50, so 99 at its position means the tint was used.
        pGame->pTintA->pTable[50] = 99;
        // Puts the impact at x 130, clear of the enemy's pixel at x 100, so the two colours can be
        // read apart.
        pDef->nCentreX = 30;
    }
    // The enemy's colour at its position and the effect's colour at the centre point.
    std::pair<int, int> Drawn() {
        std::pair<int, int> r = {pGame->pBmp->ppLine[100][100], pGame->pBmp->ppLine[100][130]};
        pGame->pBmp->Clear(0);
        return r;
    }
};

TEST_F(EnemyDrawTest, HurtEnemiesDrawThroughTheTintWithTheirEffects) {
    CENEMY* p = Standing();
    pDef->nAniMove = kAniHit; // two frames of two ticks: the reaction lasts a few steps
    pGame->pBmp->Clear(0);
    Step();
    EXPECT_EQ(Drawn(), std::make_pair(50, 0));
    SwordAt(10, 100);
    // With the hero on the enemy's own position the blow gives no knock-back, and the two pixels
    // read by Drawn stay valid.
    pHero->nX = 100;
    pHero->nY = 100;
    EXPECT_EQ(Step(), STEP_HIT);
    EXPECT_EQ(Drawn(), std::make_pair(99, 70)) << "struck: tinted, with the sword's impact";
    pHero->bAttackBox = 0;
    EXPECT_EQ(Step(), STEP_NORMAL);
    EXPECT_EQ(p->bHurt, 1);
    EXPECT_EQ(Drawn(), std::make_pair(99, 70)) << "hurt: still tinted";
    for (int i = 0; i < 10 && p->bHurt; ++i) {
        // Called for its clearing: the step that ends the reaction then draws on an empty bitmap,
        // with no old effect pixel left behind.
        Drawn();
        Step();
    }
    EXPECT_EQ(p->bHurt, 0);
    Step();
    EXPECT_EQ(Drawn(), std::make_pair(50, 0)) << "the reaction is over";
}

} // namespace
