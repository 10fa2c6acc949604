/*
 * Plays short move programmes on a single enemy, frame by frame, and checks its position,
 * programme counter, animation and step result. A test writes entries into a numbered list of the
 * shared definition, spawns an enemy on it in pixels, then steps it and reads the position in
 * tenths of a pixel. The programme has to come before the spawn, which refuses a list that does
 * not exist. Tests that depend on random draws seed the generator after the spawn, because a spawn
 * draws too.
 */
#include "enemy_fixture.h"

namespace {

using EnemyProgrammeTest = EnemyTest;

TEST_F(EnemyProgrammeTest, SpawnStartsAtTenthsWithClonesAndCountsTheSpawn) {
    Programme({{ENTRY_SPEED, 10, 0, 0}});
    CENEMY* p = SpawnAt(12, -3, 7);
    EXPECT_EQ(p->nX10, 120);
    EXPECT_EQ(p->nY10, -30);
    EXPECT_EQ(p->nWait, 7);
    EXPECT_EQ(p->nHp, 100);
    EXPECT_EQ(p->nListLen, 1);
    EXPECT_EQ(pDef->nSpawned, 1);
    ASSERT_NE(p->apAni[kAniStand], nullptr);
    // The enemy gets its own animation object, so its tick can advance apart from the
    // definition's, while both point at the same frame table.
    EXPECT_NE(p->apAni[kAniStand], pDef->apAni[kAniStand]);
    EXPECT_EQ(p->apAni[kAniStand]->ppFrame, pDef->apAni[kAniStand]->ppFrame);
    EXPECT_EQ(p->apAni[12], nullptr) << "the pack has no animation 12";
    EXPECT_EQ(p->Spawn(0, 0, pDef, 0, 0), 0) << "a live enemy refuses";
    EXPECT_EQ(pDef->nSpawned, 1);
}

TEST_F(EnemyProgrammeTest, SpawnRefusesAMissingProgrammeOrDefinition) {
    EXPECT_EQ(Enemy()->Spawn(0, 0, pDef, 0, 3), 0);
    EXPECT_EQ(Enemy()->Spawn(0, 0, pDef, 0, 10), 0);
    EXPECT_EQ(Enemy()->Spawn(0, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(Enemy()->bActive, 0);
}

// The first life leaves speed 35 in the slot. The second moves right without a speed entry, so x
// stays at 1000 only if the spawn cleared the speed.
TEST_F(EnemyProgrammeTest, SpawnDoesNotCarryTheSlotsPreviousSpeed) {
    Programme({{ENTRY_SPEED, 35, 0, 0}, {ENTRY_MOVE, 0, 1, 0}});
    CENEMY* p = SpawnAt(100, 100);
    Step();
    p->Remove();
    Programme({{ENTRY_MOVE, 0, 1, 0}}, 1);
    ASSERT_EQ(p->Spawn(100, 100, pDef, 0, 1), 1);
    Step();
    EXPECT_EQ(p->nX10, 1000);
}

// A count of N moves on N + 1 steps: 1000 + 6 × 20 = 1120. The counter reaches 2 on the sixth, and
// the stand entry then holds x.
TEST_F(EnemyProgrammeTest, MoveOfFiveFramesMovesOnSixSteps) {
    Programme({{ENTRY_SPEED, 20, 0, 0}, {ENTRY_MOVE, 5, 1, 0}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    Step(); // speed
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(Step(), STEP_NORMAL);
        EXPECT_EQ(p->nX10, 1000 + 20 * i);
        EXPECT_EQ(p->nPc, i < 6 ? 1 : 2);
    }
    Step();
    EXPECT_EQ(p->nX10, 1120);
}

TEST_F(EnemyProgrammeTest, MoveWithARandomLengthDrawsUntilItDrawsAFrameCount) {
    Programme({{ENTRY_SPEED, 10, 0, 0}, {ENTRY_MOVE, 1005, 0, 1}});
    CENEMY* p = SpawnAt(100, 50);
    Step();
    // Seed 77 draws 290 and 16146: 0 frames first, so the counter is drawn again on the next
    // step, and then 1 frame.
    GameSrand(77);
    // 290 % 5 = 0 costs one step, which still moves; 16146 % 5 = 1 then takes two. Three steps of
    // 10 tenths lead from 500 to 530.
    int nSteps = 0;
    while (p->nPc == 1 && nSteps < 100) {
        Step();
        ++nSteps;
    }
    EXPECT_EQ(nSteps, 3);
    EXPECT_EQ(p->nY10, 530) << "every step moves";
}

TEST_F(EnemyProgrammeTest, GoToStepsAlongTheMajorAxisAndTheMinorEveryThird) {
    Programme({{ENTRY_SPEED, 10, 0, 0}, {ENTRY_GOTO, 3, 130, 60}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 50);
    Step();
    Step();
    EXPECT_EQ(p->nX10, 1000) << "the first step only aims";
    EXPECT_EQ(p->bLine, 1);
    // err reads 25, then 35, which passes 30, moves y once and drops back to 5; 15, 25 and 35
    // follow, hence the gap of three steps.
    std::vector<int> ys;
    for (int i = 1; i <= 9; ++i) {
        Step();
        EXPECT_EQ(p->nX10, 1000 + 10 * i);
        ys.push_back(p->nY10);
    }
    // err starts at 15 and gains 10 a step: it passes 30 on steps 2, 5, 8.
    EXPECT_EQ(ys, (std::vector<int>{500, 510, 510, 510, 520, 520, 520, 530, 530}));
}

// With radius 0 the arrival window is the speed number read as pixels: speed 20 moves 2 pixels a
// step but ends 20 pixels short. A radius of 5 replaces that window and ends at 136, since 134 is
// still 6 away.
TEST_F(EnemyProgrammeTest, GoToArrivalTests) {
    struct CASE {
        int nRadius, nSpeed;
        int nTargetX, nTargetY;
        int nExpectedSteps; // moving steps until the entry ends
    };
    // Straight from (100, 50): a move of nSpeed tenths per step along one axis.
    const CASE cases[] = {
        {0, 20, 140, 50, 10},  // within 20 pixels of x = 140: at 120, after 10 steps of 2 pixels
        {5, 20, 140, 50, 18},  // within a 5-pixel radius: 136 after 18 steps
        {0, 100, 400, 50, 20}, // within 100 pixels of 400: at 300 after 20 steps of 10 pixels
        {0, 20, 100, 140, 35}, // downward, within 20 pixels of y = 140: at 120 after 35 steps
        {5, 20, 100, 90, 18},  // downward into the radius: 86 after 18 steps
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.nTargetX) + "," + std::to_string(c.nTargetY));
        Programme({{ENTRY_SPEED, static_cast<short>(c.nSpeed), 0, 0},
                   {ENTRY_GOTO, static_cast<short>(c.nRadius), static_cast<short>(c.nTargetX),
                    static_cast<short>(c.nTargetY)},
                   {kEntryStand, 0, 0, 0}});
        CENEMY* p = SpawnAt(100, 50);
        Step();
        Step();
        // The speed step and the aiming step are already spent, so n counts moving steps. The
        // limit keeps a missed target from hanging the test.
        int n = 0;
        while (p->nPc == 1 && n < 1000) {
            Step();
            ++n;
        }
        EXPECT_EQ(n, c.nExpectedSteps);
        EXPECT_EQ(p->bLine, 0);
        p->Remove();
    }
}

// A coordinate above 1000 asks for a draw modulo the excess: 1200 gives 54 % 200 = 54, while 50 is
// taken as it is. Five moves of 10 tenths then lead from 1000 to 950.
TEST_F(EnemyProgrammeTest, GoToTargetAboveAThousandIsDrawnOnce) {
    Programme({{ENTRY_SPEED, 10, 0, 0}, {ENTRY_GOTO, 1, 1200, 50}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 50);
    Step();
    // Seed 5 draws 54, then 28693.
    GameSrand(5);
    Step();
    EXPECT_EQ(p->nTargetX, 54);
    EXPECT_EQ(p->nTargetY, 50);
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(p->nTargetX, 54);
    EXPECT_EQ(p->nX10, 950) << "heading left to the drawn point";
    EXPECT_EQ(GameRand(), 28693) << "no further draw while on the way";
}

TEST_F(EnemyProgrammeTest, DashKeepsItsLineWhenToldToFlyOn) {
    for (int nFlyOn : {0, 1}) {
        SCOPED_TRACE(nFlyOn);
        Programme({{ENTRY_SPEED, 10, 0, 0},
                   {ENTRY_DASH, static_cast<short>(nFlyOn), 0, 0},
                   {kEntryStand, 0, 0, 0}});
        pHero->nX = 120;
        pHero->nY = 50;
        CENEMY* p = SpawnAt(100, 50);
        Step();
        Step();
        pHero->nX = 10; // the dash goes where the hero was
        // 300 steps of one pixel reach at most x = 400, enough to pass 130, the far edge of the
        // stopping window around 120.
        for (int i = 0; i < 300 && p->bActive && p->nPc == 1; ++i)
            Step();
        if (nFlyOn) {
            EXPECT_EQ(p->nPc, 1);
            EXPECT_GT(p->nX10, 1300);
        } else {
            EXPECT_EQ(p->nPc, 2);
            EXPECT_EQ(p->nX10, 1100) << "ends within 10 pixels of x = 120";
        }
        p->Remove();
    }
}

// A chase moves on the first step it runs, with no aiming step before it, so two steps show one
// move.
TEST_F(EnemyProgrammeTest, ChaseHeadsForTheHero) {
    Programme({{ENTRY_SPEED, 10, 0, 0}, {ENTRY_CHASE, 0, 0, 0}});
    pHero->nX = 150;
    pHero->nY = 50;
    CENEMY* p = SpawnAt(100, 40);
    Step();
    Step();
    // Tenths 1500 vs 1000 and 500 vs 400: x is the longer axis, q = 5, y moves 10 / 5.
    EXPECT_EQ(p->nX10, 1010);
    EXPECT_EQ(p->nY10, 402);
}

TEST_F(EnemyProgrammeTest, BoundsRemoveTheEnemyAndABossReportsIt) {
    struct CASE {
        int x, y;
        BYTE bBoss;
        int nResult;
        BYTE bActive; // after the step
    };
    // The limits themselves are still inside: -100 and 300 stay, -101 and 301 are removed. A boss
    // reports its removal in the step result; for other enemies the step looks normal and bActive
    // tells.
    const CASE cases[] = {
        {-101, 50, 0, STEP_NORMAL, 0}, {-101, 50, 1, STEP_BOSS_OUT, 0},
        {50, 301, 0, STEP_NORMAL, 0},  {50, -101, 1, STEP_BOSS_OUT, 0},
        {2000, 50, 0, STEP_NORMAL, 1}, {-100, 300, 0, STEP_NORMAL, 1},
    };
    Programme({{kEntryStand, 0, 0, 0}});
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        pDef->bBoss = c.bBoss;
        CENEMY* p = SpawnAt(0, 0);
        p->nX10 = static_cast<short>(c.x * 10);
        p->nY10 = static_cast<short>(c.y * 10);
        EXPECT_EQ(Step(), c.nResult);
        EXPECT_EQ(p->bActive, c.bActive);
        if (!c.bActive) {
            EXPECT_EQ(p->apAni[kAniStand], nullptr);
        }
        p->Remove();
    }
}

// An entry of unknown type neither ends nor advances. Other tests rely on this: kEntryStand after
// the entry under test keeps the enemy alive for the checks, where the end of the list would
// remove it.
TEST_F(EnemyProgrammeTest, UnknownEntryStandsForeverWithTheMoveAnimation) {
    pDef->nAniMove = kAniLeft;
    Programme({{kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Step(), STEP_NORMAL);
    EXPECT_EQ(p->nPc, 0);
    EXPECT_EQ(p->nCurAni, kAniLeft);
    EXPECT_EQ(p->nX10, 1000);
}

// The step that brings nWait to 0 still draws nothing, so a delay of 40 hides 40 frames and the
// 41st step is the first to draw.
TEST_F(EnemyProgrammeTest, WaitingEnemyIsInvisibleForItsDelay) {
    Programme({{kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100, 40);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(Step(), STEP_NORMAL);
        EXPECT_EQ(pGame->pBmp->ppLine[100][100], 0) << "frame " << i;
    }
    EXPECT_EQ(p->nWait, 0);
    Step();
    EXPECT_EQ(pGame->pBmp->ppLine[100][100], 50) << "drawn once the wait is over";
}

TEST_F(EnemyProgrammeTest, DelaysOutsideTheCounterAreKeptInIt) {
    Programme({{kEntryStand, 0, 0, 0}});
    // The counter holds 16 bits counted down to 0: 40000 is kept as its bit pattern -25536.
    const int anDelay[][2] = {{-20, 0}, {40000, -25536}, {32767, 32767}, {65535, -1}, {70000, -1}};
    // A negative delay becomes 0. 70000 is held at 65535, which a signed 16-bit field shows as -1;
    // its low 16 bits alone would give 4464.
    for (const auto& d : anDelay) {
        SCOPED_TRACE(d[0]);
        CENEMY* p = SpawnAt(100, 100, d[0]);
        EXPECT_EQ(p->nWait, d[1]);
        p->Remove();
    }
}

TEST_F(EnemyProgrammeTest, EndEntryAndRunningPastFiftyEntriesRemove) {
    Programme({{ENTRY_SPEED, 0, 0, 0}});
    CENEMY* p = SpawnAt(10, 10);
    EXPECT_EQ(Step(), STEP_NORMAL);
    EXPECT_EQ(Step(), STEP_NONE);
    EXPECT_EQ(p->bActive, 0);

    // Each speed entry takes one step, so the 50 kept entries give 50 normal steps and the 51st
    // removes the enemy.
    std::vector<MOVEENTRY> full(60, MOVEENTRY{ENTRY_SPEED, 5, 0, 0});
    Programme(full);
    EXPECT_EQ(pDef->GetListLen(0), 50) << "entries past 50 are dropped";
    p = SpawnAt(10, 10);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(Step(), STEP_NORMAL);
    EXPECT_EQ(Step(), STEP_NONE);
    EXPECT_EQ(p->bActive, 0);
}

TEST_F(EnemyProgrammeTest, EntriesThatPickTheirOwnAnimation) {
    struct CASE {
        const char* pszName;
        MOVEENTRY e;
        int nAni;
        int nPc; // after one step
    };
    pDef->nAniMove = kAniLeft;
    pDef->nAniWait = kAniRight;
    // Animation 15 is missing from the pack, so that attack is skipped within its step and the
    // counter reads 1.
    const CASE cases[] = {
        {"speed", {ENTRY_SPEED, 5, 0, 0}, kAniLeft, 1},
        {"wait", {ENTRY_WAIT, 3, 0, 0}, kAniRight, 0},
        {"restart", {ENTRY_RESTART, 0, 0, 0}, kAniStand, 0},
        {"attack", {ENTRY_CLOSE_ATTACK, kAniAttack, 0, 100}, kAniAttack, 0},
        {"fire", {ENTRY_FIRE, 0, 0, 100}, kAniFire, 0},
        {"attack with no animation", {ENTRY_CLOSE_ATTACK, 15, 0, 100}, kAniStand, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Set again in each round because a close attack writes its own animation here.
        pDef->nAniFire = kAniFire;
        Programme({c.e, {kEntryStand, 0, 0, 0}});
        CENEMY* p = SpawnAt(100, 100);
        Step();
        EXPECT_EQ(p->nCurAni, c.nAni);
        EXPECT_EQ(p->nPc, c.nPc);
        p->Remove();
    }
}

TEST_F(EnemyProgrammeTest, WaitOfNFramesTakesNPlusOneSteps) {
    Programme({{ENTRY_WAIT, 3, 0, 0}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    for (int i = 0; i < 3; ++i) {
        Step();
        EXPECT_EQ(p->nPc, 0);
    }
    Step();
    EXPECT_EQ(p->nPc, 1);
}

TEST_F(EnemyProgrammeTest, FacingMovementPicksTheDirectionAnimations) {
    pDef->bFaceMove = 1;
    pDef->anAniDir[0] = kAniLeft;
    pDef->anAniDir[3] = kAniRight;
    Programme({{ENTRY_SPEED, 10, 0, 0},
               {ENTRY_MOVE, 2, -1, 0},
               {ENTRY_MOVE, 2, 0, 1},
               {ENTRY_MOVE, 2, 1, 0},
               {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    Step();
    Step();
    EXPECT_EQ(p->nCurAni, kAniLeft);
    // A move of 2 lasts three steps: two more finish the move to the left, and the third starts
    // the one straight down.
    Step();
    Step();
    Step();
    EXPECT_EQ(p->nCurAni, kAniLeft) << "straight down keeps the animation";
    Step();
    Step();
    Step();
    EXPECT_EQ(p->nCurAni, kAniRight);
}

// A switch to a missing programme just advances to the next entry. One that succeeds uses up its
// step, so speed 7 is set one step later.
TEST_F(EnemyProgrammeTest, SwitchJumpsToAnotherProgrammeAndRefusesAMissingOne) {
    Programme({{ENTRY_SPEED, 7, 0, 0}, {kEntryStand, 0, 0, 0}}, 2);
    Programme({{ENTRY_SWITCH, 5, 0, 0}, {ENTRY_SWITCH, 2, 0, 0}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    Step();
    EXPECT_EQ(p->pList, pDef->GetList(0));
    EXPECT_EQ(p->nPc, 1) << "programme 5 does not exist";
    Step();
    EXPECT_EQ(p->pList, pDef->GetList(2));
    EXPECT_EQ(p->nPc, 0);
    Step();
    EXPECT_EQ(p->nSpeed, 7);
}

// The fire animation has four frames of three ticks. Frame 2 first shows on step 7, after 2 × 3
// ticks, and the 12-tick cycle is over on step 13.
TEST_F(EnemyProgrammeTest, FireEntryFiresOnceOnTheFrameAndEndsAfterACycle) {
    pDef->SetShotType(0, kShotPicture, 1, 30);
    Programme({{ENTRY_FIRE, 0, 2, 100}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 100);
    std::vector<int> fired;
    int nEnd = 0;
    for (int i = 1; i <= 20 && !nEnd; ++i) {
        int n = LiveEnemyShots();
        Step();
        if (LiveEnemyShots() > n)
            fired.push_back(i);
        if (p->nPc == 1)
            nEnd = i;
    }
    EXPECT_EQ(fired, std::vector<int>{7});
    EXPECT_EQ(nEnd, 13);
}

// The shot type is set up and frame 0 is due at once, so it is the position, x = 321, that keeps
// the shot from appearing.
TEST_F(EnemyProgrammeTest, FireEntryOffTheFieldIsSkipped) {
    pDef->SetShotType(0, kShotPicture, 1, 30);
    Programme({{ENTRY_FIRE, 0, 0, 100}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(321, 100);
    Step();
    EXPECT_EQ(p->nPc, 1);
    EXPECT_EQ(LiveEnemyShots(), 0);
}

} // namespace
