// Movement entries along the vertical axis and in every direction, random switches, and what a
// hit does to the entry and animation that are running.
#include "enemy_fixture.h"

namespace {

using EnemyMotionTest = EnemyTest;

struct LINECASE {
    const char* pszName;
    int nTargetX, nTargetY;
    int nLine;           // major axis after the first step
    std::vector<int> xs; // tenths after each of the first moving steps
    std::vector<int> ys;
    int nSteps; // moving steps until the entry ends
    int nEndX10, nEndY10;
};

TEST_F(EnemyMotionTest, GoToAlongTheVerticalAxisAndTheDiagonal) {
    // From (100, 50) at 10 tenths a step, radius 1: the entry ends on the target pixel.
    const LINECASE cases[] = {
        // 10 right, 30 down: err 15 gains 10 a step and passes 30 on steps 2, 5, 8.
        {"down and right",
         110,
         80,
         2,
         {1000, 1010, 1010, 1010, 1020, 1020, 1020, 1030, 1030},
         {510, 520, 530, 540, 550, 560, 570, 580, 590},
         30,
         1100,
         800},
        {"up and left",
         90,
         20,
         2,
         {1000, 990, 990, 990, 980, 980, 980, 970, 970},
         {490, 480, 470, 460, 450, 440, 430, 420, 410},
         30,
         900,
         200},
        // Equal distances go to the vertical axis; err 5 passes 10 on every step.
        {"diagonal", 110, 60, 2, {1010, 1020, 1030}, {510, 520, 530}, 10, 1100, 600},
        // 30 right, 10 up: the horizontal axis, the vertical on steps 2, 5, 8.
        {"right and up",
         130,
         40,
         1,
         {1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1090},
         {500, 490, 490, 490, 480, 480, 480, 470, 470},
         30,
         1300,
         400},
    };
    for (const LINECASE& c : cases) {
        SCOPED_TRACE(c.pszName);
        Programme({{ENTRY_SPEED, 10, 0, 0},
                   {ENTRY_GOTO, 1, static_cast<short>(c.nTargetX), static_cast<short>(c.nTargetY)},
                   {kEntryStand, 0, 0, 0}});
        CENEMY* p = SpawnAt(100, 50);
        Step();
        Step();
        EXPECT_EQ(p->nX10, 1000) << "the first step only aims";
        EXPECT_EQ(p->nY10, 500);
        EXPECT_EQ(p->bLine, c.nLine);
        std::vector<int> xs, ys;
        int n = 0;
        while (p->nPc == 1 && n < 100) {
            Step();
            if (n < static_cast<int>(c.xs.size())) {
                xs.push_back(p->nX10);
                ys.push_back(p->nY10);
            }
            ++n;
        }
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(ys, c.ys);
        EXPECT_EQ(n, c.nSteps);
        EXPECT_EQ(p->nX10, c.nEndX10);
        EXPECT_EQ(p->nY10, c.nEndY10);
        EXPECT_EQ(p->bLine, 0);
        p->Remove();
    }
}

TEST_F(EnemyMotionTest, DashAlongTheVerticalAxisStopsNearTheHero) {
    pHero->nX = 105;
    pHero->nY = 150;
    Programme({{ENTRY_SPEED, 10, 0, 0}, {ENTRY_DASH, 0, 0, 0}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 50);
    Step();
    Step();
    EXPECT_EQ(p->nTargetX, 105);
    EXPECT_EQ(p->nTargetY, 150);
    EXPECT_EQ(p->bLine, 2);
    // 5 right, 100 down: err 50 gains 5 a step and passes 100 on step 11.
    int n = 0;
    while (p->nPc == 1 && n < 200) {
        Step();
        ++n;
        if (n == 10) {
            EXPECT_EQ(p->nX10, 1000);
            EXPECT_EQ(p->nY10, 600);
        }
        if (n == 11) {
            EXPECT_EQ(p->nX10, 1010);
        }
    }
    // Within 10 pixels of (105, 150) on both axes: y 140 after 90 steps.
    EXPECT_EQ(n, 90);
    EXPECT_EQ(p->nY10, 1400);
}

TEST_F(EnemyMotionTest, ChaseAlongTheVerticalAxisTruncatesTheSideStep) {
    struct CASE {
        int nEnemyX, nEnemyY;
        int dx, dy; // offset from the hero
        int nX10, nY10;
    };
    // The hero at (100, 150): the target is ((100 + dx) × 10, (150 + dy) × 10).
    const CASE cases[] = {
        // Distances 100 and 200 tenths: y is the longer axis, q = 2, x moves -10 / 2.
        {110, 130, 0, 0, 1095, 1310},
        // 100 and 300: q = 3, -10 / 3 truncates to -3.
        {110, 120, 0, 0, 1097, 1210},
        // 300 and 1100: q = 3, 10 / 3 is 3; upward, y moves -10.
        {70, 260, 0, 0, 703, 2590},
        // The offset moves the target to (800, 1600): 300 and 900 from (110, 70), q = 3.
        {110, 70, -20, 10, 1097, 710},
        // A tie goes to y; q = 1 moves x the whole step.
        {90, 140, 0, 0, 910, 1410},
    };
    pHero->nX = 100;
    pHero->nY = 150;
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.nEnemyX) + "," + std::to_string(c.nEnemyY));
        Programme({{ENTRY_SPEED, 10, 0, 0},
                   {ENTRY_CHASE, 0, static_cast<short>(c.dx), static_cast<short>(c.dy)}});
        CENEMY* p = SpawnAt(c.nEnemyX, c.nEnemyY);
        Step();
        Step();
        EXPECT_EQ(p->nX10, c.nX10);
        EXPECT_EQ(p->nY10, c.nY10);
        EXPECT_EQ(p->nPc, 1);
        p->Remove();
    }
}

TEST_F(EnemyMotionTest, ChaseEndsWhereThePixelPositionMeetsTheTargetInTenths) {
    struct CASE {
        int x, y;       // the enemy, pixels
        int nX10, nY10; // after one step
        bool bEnds;
    };
    // The hero at (10, 10): the target is (100, 100) in tenths, and the entry ends when the
    // enemy's pixel position lies within 10 of it on both axes.
    const CASE cases[] = {
        {100, 100, 990, 990, true}, // (99, 99)
        {91, 91, 900, 900, true},   // (90, 90), on the edge
        // 800 and 900 tenths away: y is the longer axis, q = 1; (89, 99) is one pixel short.
        {90, 100, 890, 990, false},
    };
    pHero->nX = 10;
    pHero->nY = 10;
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Programme({{ENTRY_SPEED, 10, 0, 0}, {ENTRY_CHASE, 0, 0, 0}, {kEntryStand, 0, 0, 0}});
        CENEMY* p = SpawnAt(c.x, c.y);
        Step();
        Step();
        EXPECT_EQ(p->nX10, c.nX10);
        EXPECT_EQ(p->nY10, c.nY10);
        EXPECT_EQ(p->nPc, c.bEnds ? 2 : 1);
        p->Remove();
    }
}

TEST_F(EnemyMotionTest, SwitchDrawsItsProgrammeWhenItRuns) {
    Programme({{ENTRY_SPEED, 7, 0, 0}, {kEntryStand, 0, 0, 0}}, 1);
    Programme({{ENTRY_SPEED, 9, 0, 0}, {kEntryStand, 0, 0, 0}, {kEntryStand, 0, 0, 0}}, 2);
    Programme({{ENTRY_SWITCH, 1003, 0, 0}, {kEntryStand, 0, 0, 0}});
    struct CASE {
        unsigned nSeed;
        int nList;   // the first draw modulo 3
        int nSpeed;  // after the second step
        int nSecond; // the programme after the second step
    };
    // Seed 9 draws 68 first (68 % 3 = 2), and programme 2 sets speed 9 on the second step.
    // Seed 3 draws 48 (48 % 3 = 0): the switch runs again and draws 7196 (7196 % 3 = 2).
    const CASE cases[] = {{9, 2, 9, 2}, {3, 0, 0, 2}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.nSeed);
        CENEMY* p = SpawnAt(100, 100);
        GameSrand(c.nSeed);
        Step();
        EXPECT_EQ(p->pList, pDef->GetList(c.nList));
        EXPECT_EQ(p->nPc, 0);
        EXPECT_EQ(p->nListLen, 2) << "the length chosen at the spawn stays";
        Step();
        EXPECT_EQ(p->nSpeed, c.nSpeed);
        EXPECT_EQ(p->pList, pDef->GetList(c.nSecond));
        p->Remove();
    }
}

TEST_F(EnemyMotionTest, DashAimsAgainAtTheHeroAfterAHit) {
    pHero->nX = 150;
    pHero->nY = 50;
    pHero->nSword = 10;
    Programme({{ENTRY_SPEED, 10, 0, 0}, {ENTRY_DASH, 1, 0, 0}, {kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 50);
    Step();
    Step();
    EXPECT_EQ(p->bLine, 1);
    pHero->bAttackBox = 1;
    pHero->rcAttack = {0, 0, 300, 200};
    EXPECT_EQ(Step(), STEP_HIT);
    // Moved to 1010, then knocked 60 tenths away from the hero on its right.
    EXPECT_EQ(p->nX10, 950);
    EXPECT_EQ(p->bLine, 0);
    EXPECT_EQ(p->nPc, 1) << "a hit does not end a dash";
    pHero->bAttackBox = 0;
    pHero->nX = 100;
    pHero->nY = 120;
    Step();
    EXPECT_EQ(p->nTargetX, 100);
    EXPECT_EQ(p->nTargetY, 120);
    EXPECT_EQ(p->bLine, 2) << "5 right and 70 down from (95, 50)";
    EXPECT_EQ(p->nX10, 950) << "aiming does not move";
    Step();
    EXPECT_EQ(p->nX10, 950);
    EXPECT_EQ(p->nY10, 510);
}

TEST_F(EnemyMotionTest, DeathAnimationHoldsItsLastFrameDuringTheFall) {
    pHero->nSword = 200;
    pHero->bAttackBox = 1;
    pHero->rcAttack = {0, 0, 300, 200};
    Programme({{kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(100, 50);
    EXPECT_EQ(Step(), STEP_HIT);
    ASSERT_EQ(p->bDying, 1);
    pHero->bAttackBox = 0;
    const CANI* pDie = p->apAni[kAniDie];
    EXPECT_EQ(pDie->nTick, 0) << "rewound at the defeat";
    // Two frames of one tick: the first draw shows frame 0, every later one frame 1.
    const int anTick[] = {1, 1, 1, 1, 1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Step(), STEP_NORMAL);
        EXPECT_EQ(pDie->nTick, anTick[i]);
        EXPECT_EQ(pDie->bEnd, i == 0 ? 0 : 1);
    }
}

TEST_F(EnemyMotionTest, AHitDuringAnAttackOrAFireKeepsItsAnimation) {
    struct CASE {
        const char* pszName;
        MOVEENTRY e;
        int nAni;
        int nTick; // of the animation on show, after its second draw
        int bEnd;
    };
    const CASE cases[] = {
        // Two frames of one tick: the second draw completes the cycle.
        {"close attack", {ENTRY_CLOSE_ATTACK, kAniAttack, 0, 100}, kAniAttack, 0, 1},
        // Four frames of three ticks.
        {"fire", {ENTRY_FIRE, 0, 5, 100}, kAniFire, 2, 0},
        // A move shows the hit animation, rewound and drawn once.
        {"move", {ENTRY_MOVE, 0, 0, 0}, kAniHit, 1, 0},
    };
    pHero->nSword = 10;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszName);
        pDef->nAniFire = kAniFire; // a close attack takes it over
        pHero->bAttackBox = 0;
        Programme({c.e, {kEntryStand, 0, 0, 0}});
        CENEMY* p = SpawnAt(100, 50);
        Step();
        pHero->bAttackBox = 1;
        pHero->rcAttack = {0, 0, 300, 200};
        EXPECT_EQ(Step(), STEP_HIT);
        EXPECT_EQ(p->bHurt, 1);
        EXPECT_EQ(p->nCurAni, c.nAni);
        EXPECT_EQ(p->apAni[c.nAni]->nTick, c.nTick);
        EXPECT_EQ(p->apAni[c.nAni]->bEnd, c.bEnd);
        EXPECT_EQ(p->nPc, 0) << "the entry goes on";
        p->Remove();
    }
}

} // namespace
