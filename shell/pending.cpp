// Start-up, shut-down, the fixed screens, the status display and the tally before they arrive.
// Start brings up the devices and the play-field bitmap only.
#include "../res/profile.h"
#include "../script/dialog.h"
#include "../script/kwi.h"
#include "../enemy/enemy.h"
#include "../hero/shot.h"
#include "game.h"

CENEMY* pHudEnemy = nullptr;
int nHudTime = 0;

int CGAME::Start() {
    if (!InitDDraw(ghWnd, gpProfile->nWidth, gpProfile->nHeight, 8, 3))
        return 0;
    InitDInput(ghInst);
    InstallKeyboard(ghWnd, 16);
    InitDSound(ghWnd, 44100, 16, 2);
    pFont = new CFONT;
    pBmp = new CBMP(320, 200);
    pMidi = new CMIDI;
    gpRgbMap = new CRGBMAP;
    return 1;
}

void CGAME::Close() {
    CloseDSound();
    CloseDInput();
    CloseDDraw();
    delete pMidi;
    pMidi = nullptr;
    delete pBmp;
    pBmp = nullptr;
    delete pFont;
    pFont = nullptr;
    delete gpRgbMap;
    gpRgbMap = nullptr;
    delete pKWI;
    pKWI = nullptr;
    delete[] pDlgItem;
    pDlgItem = nullptr;
    for (auto& p : apEnemy) {
        delete p;
        p = nullptr;
    }
    for (auto& p : apShot) {
        delete p;
        p = nullptr;
    }
}

int CGAME::Logo() {
    return 1;
}
int CGAME::Title() {
    return 1;
}
int CGAME::GameOver() {
    return 1;
}
int CGAME::Pause() {
    return 1;
}
int CGAME::StageClear() {
    return 1;
}
void CGAME::DrawStatus() {}
void CGAME::PutNumber(int, int, int) {}
