/*
 * Plays whole frames through Work while an enemy walks out over its left bound, then checks the
 * stage's end state. A boss's departure brings END_RUNNING and sets the wave number back to 0. An
 * ordinary enemy's departure leaves END_NONE.
 */
#include "enemy_fixture.h"

namespace {

using EnemyFrameTest = EnemyTest;

TEST_F(EnemyFrameTest, BossLeavingItsBoundsEndsTheWaves) {
    Programme({{ENTRY_SPEED, 30, 0, 0}, {ENTRY_MOVE, 0, -1, 0}});
    pDef->bBoss = 1;
    pDef->nLeft = 0;
    ASSERT_EQ(Enemy(7)->Spawn(5, 100, pDef, 0, 0), 1);
    pGame->bPlay = 1;
    pGame->nWave = 4;
    int nFrames = 0;
    // The limit of 20 frames makes a boss that stays on the field fail the test instead of hanging
    // it.
    while (Enemy(7)->bActive && nFrames < 20) {
        ASSERT_EQ(pGame->bStageEnd, END_NONE);
        ASSERT_EQ(Work(), 1);
        ++nFrames;
    }
    // Speed, then 3 pixels a frame from x = 5: at -1 after the second move, removed on the next.
    EXPECT_EQ(nFrames, 4);
    EXPECT_EQ(pGame->bStageEnd, END_RUNNING)
        << "requested by the step, running from the frame's end";
    EXPECT_EQ(pGame->nWave, 0);
}

TEST_F(EnemyFrameTest, OrdinaryEnemyLeavingChangesNothing) {
    Programme({{ENTRY_SPEED, 30, 0, 0}, {ENTRY_MOVE, 0, -1, 0}});
    pDef->nLeft = 0;
    ASSERT_EQ(Enemy(2)->Spawn(5, 100, pDef, 0, 0), 1);
    pGame->bPlay = 1;
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(Work(), 1);
    EXPECT_EQ(Enemy(2)->bActive, 0);
    EXPECT_EQ(pGame->bStageEnd, END_NONE);
}

} // namespace
