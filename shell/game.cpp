// The game object's construction and the process-wide state.
#include "game.h"

#include "../enemy/enemy.h"
#include "../hero/shot.h"
#include "../script/dialog.h"
#include "../script/kwi.h"
#include "random.h"

// Defines the state shared across the program and builds the game object idle: packs, pictures and
// characters are null, while the keyword table, dialogue items, enemies and shots are allocated at
// once. The constructor also nulls gpRgbMap and gapTrans, so it has to run before those are
// filled. TimePassed is the clock test behind the waits of the fixed screens.
HINSTANCE ghInst = nullptr;
int gnCmdShow = 0;
HWND ghWnd = nullptr;
CGAME* gpGame = nullptr;
CRGBMAP* gpRgbMap = nullptr;
CTRANS* gapTrans[16] = {nullptr};
char gszFirstStage[32] = {0};

CGAME::CGAME() {
    bPlay = 0;
    bScreen = SCREEN_NONE;
    bStageEnd = END_NONE;
    bMidiSkip = 0;
    bScene = 0;
    bShake = 0;

    pMidi = nullptr;
    pBmp = nullptr;
    pFacePack = nullptr;
    pScenePack = nullptr;
    pSysPack = nullptr;
    for (auto& p : apHero)
        p = nullptr;
    for (auto& p : apChar)
        p = nullptr;
    for (auto& p : apEnemyDef)
        p = nullptr;
    for (auto& p : apHudSpr)
        p = nullptr;
    for (auto& p : apDigitSpr)
        p = nullptr;
    pStage = nullptr;
    pScenePic = nullptr;
    pFacePic = nullptr;
    pPackTable = nullptr;
    pTintA = nullptr;
    pTintB = nullptr;
    pFont = nullptr;
    gpRgbMap = nullptr;
    for (auto& p : gapTrans)
        p = nullptr;

    // -1 lies outside the 0 to 511 that the class field of a script word can hold.
    nClassCharacter = nClassStage = nClassDialog = nClassEnemy = -1;
    pKWI = new CKWI;
    pDlgItem = new DLGITEM[kDlgItems]();
    nDlgCount = -1;
    nDlgPos = -1;
    // Off-screen, as after a list's end, and one frame per character.
    nFaceX = -100;
    nPanelX = 320;
    nTypeDelay = 1;

    // The play frame calls into each enemy and shot without a null test, so both pools are filled
    // here.
    for (auto& p : apEnemy)
        p = new CENEMY;
    for (auto& p : apShot)
        p = new CSHOT;

    nStageNo = 0;
    for (auto& sz : aszStage)
        sz[0] = 0;
    pszStage = aszStage[0];
    szScriptName[0] = 0;
    szRepeat[0] = 0;
    nWave = 0;
    nTick = 0;

    GameSrand(timeGetTime());
}

bool TimePassed(LONG nStart, LONG nDelay) {
    LONG nNow = static_cast<LONG>(timeGetTime());
    // The sum wraps like the 32-bit clock itself instead of overflowing.
    LONG nDue = static_cast<LONG>(static_cast<DWORD>(nStart) + static_cast<DWORD>(nDelay));
    return nNow >= nDue;
}
