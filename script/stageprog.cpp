// The stage programme: moving on to the next stage of the list. The per-frame repeat entry,
// the waves and the stage-end phase run inside the play frame.
#include "../shell/game.h"

#include "../enemy/enemydef.h"
#include "../res/profile.h"

#include <cstring>

namespace {

const char kszNoMoreStages[] = // "더 이상 스테이지가 없습니다."
    "\xB4\xF5 \xC0\xCC\xBB\xF3 \xBD\xBA\xC5\xD7\xC0\xCC\xC1\xF6\xB0\xA1 "
    "\xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
const char kszStartFailed[] = // "%s 클래스의 시작 스크립트 내용을 읽을 수가 없습니다."
    "%s \xC5\xAC\xB7\xA1\xBD\xBA\xC0\xC7 \xBD\xC3\xC0\xDB \xBD\xBA\xC5\xA9\xB8\xB3\xC6\xAE "
    "\xB3\xBB\xBF\xEB\xC0\xBB \xC0\xD0\xC0\xBB \xBC\xF6\xB0\xA1 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";

const char kszEnemySetup[] = "\xC0\xFB\xBC\xB3\xC1\xA4"; // "적설정"
const char kszStart[] = "\xBD\xC3\xC0\xDB";              // "시작"
const char kszRepeat[] = "\xB9\xDD\xBA\xB9";             // "반복"

void BlankForNewStage() {
    int nBlack = gpRgbMap->Color(0, 0, 0);
    if (CBmpScrV && CBmpScrV->Lock()) {
        CBmpScrV->Clear(nBlack);
        CBmpScrV->Unlock();
    }
    for (int i = 0; i < 3; ++i) {
        if (CBmpScrA && CBmpScrA->Lock()) {
            CBmpScrA->Clear(nBlack);
            CBmpScrA->Unlock();
        }
        Flip();
    }
}

} // namespace

int CGAME::NextStage() {
    if (gpProfile->bClearOnNextStage)
        BlankForNewStage();

    nStageNo += 1;
    // Past the last entry of the list there is no name to point at; the current one stays.
    if (nStageNo >= GAME_STAGES) {
        ScriptError(kszNoMoreStages);
        return 0;
    }
    pszStage = aszStage[nStageNo];
    if (!pszStage[0]) {
        ScriptError(kszNoMoreStages);
        return 0;
    }

    RunScript("Kipo.O", EntryName(kszEnemySetup));
    if (!RunScript("Kipo.O", EntryName(kszStart))) {
        ScriptError(kszStartFailed, pszStage);
        return 0;
    }
    for (CTRANS* p : gapTrans)
        if (p)
            p->Reset();
    strncpy(szRepeat, EntryName(kszRepeat), sizeof(szRepeat) - 1);
    szRepeat[sizeof(szRepeat) - 1] = 0;

    bStageEnd = END_NONE;
    nWave = 0;
    nTick = 0;
    for (CENEMYDEF* p : apEnemyDef) {
        if (p) {
            p->nSpawned = 0;
            p->nKilled = 0;
        }
    }
    return 1;
}
