// The edges of the enemy's hit box, a fresh enemy record, and animation numbers outside the
// definition's table.
#include "enemy_fixture.h"

namespace {

using EnemyEdgeTest = EnemyTest;

// Two boxes that share just one row, column or corner pixel count as touching; a gap of no pixels
// between neighbouring columns or rows does not.
TEST_F(EnemyEdgeTest, HitBoxEdgesAreInclusive) {
    struct CASE {
        HITBOX rc;
        bool bTouches;
    };
    // The enemy's box is (100, 100)-(107, 107).
    const CASE cases[] = {
        {{90, 90, 100, 100}, true},    // its right and bottom edges on the top left corner
        {{107, 107, 120, 120}, true},  // its left and top edges on the bottom right corner
        {{90, 103, 100, 104}, true},   // the left column
        {{103, 90, 104, 100}, true},   // the top row
        {{107, 103, 120, 104}, true},  // the right column
        {{103, 107, 104, 120}, true},  // the bottom row
        {{90, 103, 99, 104}, false},   // one column short on the left
        {{103, 90, 104, 99}, false},   // one row short above
        {{108, 103, 120, 104}, false}, // one column past the right
        {{103, 108, 104, 120}, false}, // one row past the bottom
    };
    Programme({{kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    // The box is only set by a step. The body picture is 8 by 8, so at (100, 100) it covers 100 to
    // 107 both ways.
    Step();
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.rc.left) + "," + std::to_string(c.rc.top) + "," +
                     std::to_string(c.rc.right) + "," + std::to_string(c.rc.bottom));
        EXPECT_EQ(p->Overlaps(c.rc), c.bTouches);
    }
}

TEST_F(EnemyEdgeTest, ContactOnTheBoxesEdgeRowHurtsBothSides) {
    pDef->nAttack = 7;
    pHero->nSword = 40;
    pHero->nHp = 100;
    pHero->nDefence = 0;
    pHero->rcBody = {90, 90, 103, 100}; // its bottom row is the enemy's top row
    Programme({{kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    EXPECT_EQ(Step(), STEP_HIT);
    // With these values the enemy loses 10, a quarter of the sword's 40, and the hero loses the
    // full attack of 7, having no defence.
    EXPECT_EQ(p->nHp, 100 - 10);
    EXPECT_EQ(pHero->nHp, 93);
}

TEST_F(EnemyEdgeTest, ANewEnemyHasEveryFieldZero) {
    // Declared without an initialiser on purpose: the class itself has to zero its fields, or
    // these reads would find indeterminate values. A field added to the class needs its own check
    // below.
    CENEMY e;
    EXPECT_EQ(e.bActive, 0);
    EXPECT_EQ(e.bDying, 0);
    EXPECT_EQ(e.bHurt, 0);
    EXPECT_EQ(e.nKnock, 0);
    EXPECT_EQ(e.pList, nullptr);
    EXPECT_EQ(e.nPc, 0);
    EXPECT_EQ(e.nListLen, 0);
    EXPECT_EQ(e.nX10, 0);
    EXPECT_EQ(e.nY10, 0);
    EXPECT_EQ(e.nTargetX, 0);
    EXPECT_EQ(e.nTargetY, 0);
    EXPECT_EQ(e.nErr, 0);
    EXPECT_EQ(e.nDistX, 0);
    EXPECT_EQ(e.nDistY, 0);
    EXPECT_EQ(e.nStepX, 0);
    EXPECT_EQ(e.nStepY, 0);
    EXPECT_EQ(e.nCount, 0);
    EXPECT_EQ(e.nWait, 0);
    EXPECT_EQ(e.bLine, 0);
    for (int i = 0; i < ENEMY_ANIS; ++i)
        EXPECT_EQ(e.apAni[i], nullptr);
    for (int i = 0; i < ENEMY_FX; ++i) {
        EXPECT_EQ(e.apFx[i], nullptr);
        EXPECT_EQ(e.anFxX[i], 0);
        EXPECT_EQ(e.anFxY[i], 0);
    }
    EXPECT_EQ(e.nCurAni, 0);
    EXPECT_EQ(e.rcHit.left, 0);
    EXPECT_EQ(e.rcHit.top, 0);
    EXPECT_EQ(e.rcHit.right, 0);
    EXPECT_EQ(e.rcHit.bottom, 0);
    EXPECT_EQ(e.pHero, nullptr);
    EXPECT_EQ(e.pPack, nullptr);
    EXPECT_EQ(e.ppShot, nullptr);
    EXPECT_EQ(e.pDef, nullptr);
    EXPECT_EQ(e.nHp, 0);
    EXPECT_EQ(e.nSpeed, 0);
}

TEST_F(EnemyEdgeTest, AnimationNumbersOutsideTheTableAreRefused) {
    EXPECT_EQ(pDef->GetAni(kAniRight), pDef->apAni[kAniRight]);
    EXPECT_NE(pDef->GetAni(0), nullptr);
    // The pack fills numbers 0 to 7. Any other number tried here gives null, so a caller must
    // check the result before using it.
    EXPECT_EQ(pDef->GetAni(19), nullptr) << "the pack has eight animations";
    EXPECT_EQ(pDef->GetAni(20), nullptr);
    EXPECT_EQ(pDef->GetAni(-1), nullptr);
}

TEST_F(EnemyEdgeTest, CloseAttackContactTakesTheEntrysPercentage) {
    pDef->nAttack = 33;
    pHero->nSword = 100;
    pHero->nHp = 100;
    pHero->nDefence = 0;
    pHero->nVis = 100;
    pHero->nState = POSE_LEVEL;
    // The hero overlaps the body's columns 100 to 105 and rows 104 to 107. The damage is 33 * 70 /
    // 100 = 23 in whole numbers, and the high sword value would show up in the enemy's points if
    // contact hurt it.
    pHero->rcBody = {95, 104, 105, 110}; // the enemy's body, not the arm at x 120 ... 123
    Programme({{ENTRY_CLOSE_ATTACK, kAniAttack, 0, 70}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    EXPECT_EQ(Step(), STEP_NORMAL);
    EXPECT_EQ(pHero->nHp, 100 - 23) << "33 at 70 percent, truncated";
    EXPECT_EQ(p->nHp, 100) << "the contact of an attack does not hurt the enemy";
}

TEST_F(EnemyEdgeTest, FireEntryFiresOnTheFieldsEdgesAndIsSkippedJustOutside) {
    struct CASE {
        int x, y;
        bool bFires;
    };
    // The field's limits, 0 to 320 across and 0 to 200 down, all belong to it.
    const CASE cases[] = {
        {0, 100, true},   {320, 100, true},  {100, 0, true},   {100, 200, true},
        {-1, 100, false}, {321, 100, false}, {100, -1, false}, {100, 201, false},
    };
    pDef->SetShotType(0, kShotPicture, 9, 30);
    Programme({{ENTRY_FIRE, 0, 0, 100}, {kEntryStand, 0, 0, 0}});
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        CENEMY* p = SpawnAt(c.x, c.y);
        Step();
        EXPECT_EQ(LiveEnemyShots(), c.bFires ? 1 : 0);
        // A firing enemy stays on entry 0. Outside the field the same step moves on to entry 1 and
        // already shows the standing animation.
        EXPECT_EQ(p->nPc, c.bFires ? 0 : 1);
        EXPECT_EQ(p->nCurAni, c.bFires ? kAniFire : kAniStand);
        // Each case reuses enemy slot 0 and counts all live shots, so both must be cleared or the
        // next case would start with leftovers.
        for (CSHOT* s : pGame->apShot)
            s->bHits = 0;
        p->Remove();
    }
}

TEST_F(EnemyEdgeTest, ShotTypesOutsideTheTableLeaveTheRestOfTheDefinitionAlone) {
    // Both lists are filled before the refused calls, so a write outside the shot table could show
    // up in their lengths. Types 0 and 9, the table's two ends, must stay unused as well.
    Programme({{ENTRY_SPEED, 5, 0, 0}}, 0);
    Programme({{ENTRY_SPEED, 5, 0, 0}, {ENTRY_SPEED, 6, 0, 0}}, 1);
    pDef->SetShotType(10, 3, 7, 45);
    pDef->SetShotType(-1, 3, 7, 45);
    EXPECT_EQ(pDef->GetListLen(0), 1);
    EXPECT_EQ(pDef->GetListLen(1), 2);
    EXPECT_EQ(pDef->anListLen[2], -1) << "never begun";
    EXPECT_EQ(pDef->GetList(9), nullptr);
    EXPECT_EQ(pDef->GetShotType(9)->bUsed, 0);
    EXPECT_EQ(pDef->GetShotType(0)->bUsed, 0);
}

TEST_F(EnemyEdgeTest, ABlowEqualToTheDefenceStillCostsOnePoint) {
    pDef->nDefence = 30;
    Programme({{kEntryStand, 0, 0, 0}});
    // The sword: 20 at 150 percent is 30.
    pHero->nSword = 20;
    // The blow of 20 * 150 / 100 = 30 less a defence of 30 leaves 0, yet one point is taken: 100
    // becomes 99.
    pHero->nMeleePct = 150;
    pHero->bAttackBox = 1;
    pHero->rcAttack = {100, 100, 107, 107};
    CENEMY* p = SpawnAt(100, 100);
    EXPECT_EQ(Step(), STEP_HIT);
    EXPECT_EQ(p->nHp, 99);
    p->Remove();
    // A shot of power 30.
    pHero->bAttackBox = 0;
    // The attack box is off, so only the shot can strike. The enemy was removed and spawned again
    // with 100 points, which is why 99 is expected and not 98.
    CSHOT* s = pHero->apShot[0];
    s->bHits = 1;
    s->nPower = 30;
    s->rcBox = {100, 100, 107, 107};
    p = SpawnAt(100, 100);
    EXPECT_EQ(Step(), STEP_HIT);
    EXPECT_EQ(p->nHp, 99);
}

TEST_F(EnemyEdgeTest, AFrameWithoutABoxForgetsTheBoxOfTheStepBefore) {
    Programme({{kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    EXPECT_EQ(Step(), STEP_NORMAL);
    EXPECT_EQ(p->rcHit.left, 100);
    // The next step draws a frame without pieces. The sword's box covers the whole place where the
    // enemy stood, so a box kept from the first step would be struck and cost points.
    pDef->nAniMove = kAniBare;
    pHero->nSword = 10;
    pHero->bAttackBox = 1;
    pHero->rcAttack = {0, 0, 300, 200};
    EXPECT_EQ(Step(), STEP_NORMAL) << "the sword finds nothing to strike";
    EXPECT_EQ(p->nHp, 100);
}

} // namespace
