#include "support/game_globals.h"

#include "hero/hero.h"
#include "res/profile.h"
#include "script/dialog.h"
#include "shell/game.h"
#include "shell/random.h"
#include "shell/screens.h"
#include "shell/winmain.h"

#include <cstring>

// The tally's counting state, kept by the stage-clear screen without a header of its own.
extern int nTallyX, nTallyY, nTallyCount, nTallyDelay;

void ResetGameGlobals() {
    // The window and the game object.
    ghInst = nullptr;
    gnCmdShow = 0;
    ghWnd = nullptr;
    gpGame = nullptr;
    for (auto& fn : gafnMsg)
        fn = nullptr;
    gpProfile = &gProfile640;
    gszFirstStage[0] = 0;

    // The drawing tables.
    delete gpRgbMap;
    gpRgbMap = nullptr;
    for (auto& p : gapTrans) {
        delete p;
        p = nullptr;
    }

    // The frame's pacing and the random numbers.
    gdwNextFrame = 0;
    gbWaveStarted = 0;
    gnRandState = 1;

    // The screens.
    nLogoTime = 0;
    nTitlePhase = 0;
    nTitleChoice = 0;
    gnMenuItem = 2;
    bUpHeld = bDownHeld = 0;
    nOverPhase = 0;

    // The status display and the tally.
    pHudEnemy = nullptr;
    nHudTime = 0;
    pHudKilled = nullptr;
    nNoticeBlink = 0;
    delete pTallyBmp;
    pTallyBmp = nullptr;
    nTallyX = nTallyY = nTallyCount = nTallyDelay = 0;

    // The dialogue player.
    memset(gaszDlgLine, 0, sizeof(gaszDlgLine));
    gnDlgLine = gnDlgChar = gnDlgTick = gnDlgWait = 0;

    // The hero's moves.
    gbLastDir = gbPrevDir = gbHoldCount = gbIdleCount = 0;
    gbAttackHeld = 0;
}
