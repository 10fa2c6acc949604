// Closing a game leaves no process-wide state pointing into it or carrying its play over, so a
// game object made after it in the same process starts as the first one did.
#include "enemy/enemy.h"
#include "hero/hero.h"
#include "script/dialog.h"
#include "shell/screens.h"
#include "support/game_fixture.h"

#include <cstring>

namespace {

class CloseTest : public BareGameTest {};

TEST_F(CloseTest, ClosingResetsTheGlobalsTheGameOwns) {
    // As play leaves them: an enemy's gauge up, another's defeat shown, a tally picture, a
    // dialogue page half typed, the hero's moves remembered, the title left on item 4.
    pHudEnemy = pGame->apEnemy[3];
    pHudKilled = pGame->apEnemy[4];
    nHudTime = 45;
    nNoticeBlink = 2;
    pTallyBmp = new CBMP(320, 200);
    gdwNextFrame = 5000;
    gbWaveStarted = 1;
    gbLastDir = gbPrevDir = 6;
    gbHoldCount = 3;
    gbIdleCount = 4;
    gbAttackHeld = 1;
    strcpy(gaszDlgLine[0], "abc");
    gnDlgLine = 1;
    gnDlgChar = 2;
    gnDlgTick = 3;
    gnDlgWait = 4;
    nLogoTime = 7;
    nTitlePhase = 2;
    nTitleChoice = 1;
    gnMenuItem = 4;
    bUpHeld = bDownHeld = 1;
    nOverPhase = 3;

    pGame->Close();
    delete pGame;
    pGame = nullptr;

    EXPECT_EQ(pHudEnemy, nullptr);
    EXPECT_EQ(pHudKilled, nullptr);
    EXPECT_EQ(nHudTime, 0);
    EXPECT_EQ(nNoticeBlink, 0);
    EXPECT_EQ(pTallyBmp, nullptr);
    EXPECT_EQ(gdwNextFrame, 0);
    EXPECT_EQ(gbWaveStarted, 0);
    EXPECT_EQ(gbLastDir, 0);
    EXPECT_EQ(gbPrevDir, 0);
    EXPECT_EQ(gbHoldCount, 0);
    EXPECT_EQ(gbIdleCount, 0);
    EXPECT_EQ(gbAttackHeld, 0);
    EXPECT_EQ(gaszDlgLine[0][0], 0);
    EXPECT_EQ(gnDlgLine, 0);
    EXPECT_EQ(gnDlgChar, 0);
    EXPECT_EQ(gnDlgTick, 0);
    EXPECT_EQ(gnDlgWait, 0);
    EXPECT_EQ(nLogoTime, 0);
    EXPECT_EQ(nTitlePhase, 0);
    EXPECT_EQ(nTitleChoice, 0);
    EXPECT_EQ(gnMenuItem, 2);
    EXPECT_EQ(bUpHeld, 0);
    EXPECT_EQ(bDownHeld, 0);
    EXPECT_EQ(nOverPhase, 0);
}

TEST_F(CloseTest, ASecondGameDrawsItsStatusWithoutTheFirstGamesEnemies) {
    pHudEnemy = pGame->apEnemy[3];
    nHudTime = 45;
    pGame->Close();
    delete pGame;
    pGame = nullptr;

    StartBare(&gProfile640);
    CHERO* pHero = new CHERO;
    pGame->apChar[0] = pGame->apHero[0] = pHero;
    gapTrans[10] = new CTRANS;
    pGame->DrawStatus();
    EXPECT_EQ(pHudEnemy, nullptr);
    EXPECT_EQ(nHudTime, 0);
}

} // namespace
