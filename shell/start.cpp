// Start-up and shut-down of the game object.
#include "game.h"

#include "../enemy/enemy.h"
#include "../enemy/enemydef.h"
#include "../hero/hero.h"
#include "../hero/shot.h"
#include "../res/profile.h"
#include "../scenery/stage.h"
#include "../scenery/tint.h"
#include "../script/dialog.h"
#include "../script/kwi.h"
#include "screens.h"
#include "../sprite/anipack.h"

namespace {

const char kszDeviceCaption[] = "\xB9\xAE\xC1\xA6\xB9\xDF\xBB\xFD"; // "문제발생"

const char kszDisplayFailed[] = // "다이렉트 드로우 초기화에 실패했습니다"
    "\xB4\xD9\xC0\xCC\xB7\xBA\xC6\xAE \xB5\xE5\xB7\xCE\xBF\xEC \xC3\xCA\xB1\xE2\xC8\xAD\xBF\xA1 "
    "\xBD\xC7\xC6\xD0\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9";
const char kszInputFailed[] = // "다이렉트 인풋 초기화에 실패했습니다"
    "\xB4\xD9\xC0\xCC\xB7\xBA\xC6\xAE \xC0\xCE\xC7\xB2 \xC3\xCA\xB1\xE2\xC8\xAD\xBF\xA1 "
    "\xBD\xC7\xC6\xD0\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9";
const char kszKeyboardFailed[] = // "다이렉트 인풋 키보드 초기화에 실패했습니다"
    "\xB4\xD9\xC0\xCC\xB7\xBA\xC6\xAE \xC0\xCE\xC7\xB2 \xC5\xB0\xBA\xB8\xB5\xE5 "
    "\xC3\xCA\xB1\xE2\xC8\xAD\xBF\xA1 \xBD\xC7\xC6\xD0\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9";
const char kszSoundFailed[] = // "다이렉트 사운드 초기화에 실패했습니다"
    "\xB4\xD9\xC0\xCC\xB7\xBA\xC6\xAE \xBB\xE7\xBF\xEE\xB5\xE5 \xC3\xCA\xB1\xE2\xC8\xAD\xBF\xA1 "
    "\xBD\xC7\xC6\xD0\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9";
const char kszMainPackFailed[] = // "LumoriaN.Tdp 파일을 읽을 수가 없습니다"
    "LumoriaN.Tdp \xC6\xC4\xC0\xCF\xC0\xBB \xC0\xD0\xC0\xBB \xBC\xF6\xB0\xA1 "
    "\xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";
const char kszKeywordsFailed[] = // "Zanbel 시작 스크립트 정보 파일을 읽을 수가 없습니다"
    "Zanbel \xBD\xC3\xC0\xDB \xBD\xBA\xC5\xA9\xB8\xB3\xC6\xAE \xC1\xA4\xBA\xB8 "
    "\xC6\xC4\xC0\xCF\xC0\xBB \xC0\xD0\xC0\xBB \xBC\xF6\xB0\xA1 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";
const char kszHeroEntryFailed[] = // "Zanbel 시작 주인공 설정 스크립트 내용을 읽을 수가 없습니다"
    "Zanbel \xBD\xC3\xC0\xDB \xC1\xD6\xC0\xCE\xB0\xF8 \xBC\xB3\xC1\xA4 "
    "\xBD\xBA\xC5\xA9\xB8\xB3\xC6\xAE \xB3\xBB\xBF\xEB\xC0\xBB \xC0\xD0\xC0\xBB \xBC\xF6\xB0\xA1 "
    "\xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";
const char kszStartEntryFailed[] = // "Zanbel 시작 시작 스크립트 내용을 읽을 수가 없습니다"
    "Zanbel \xBD\xC3\xC0\xDB \xBD\xC3\xC0\xDB \xBD\xBA\xC5\xA9\xB8\xB3\xC6\xAE "
    "\xB3\xBB\xBF\xEB\xC0\xBB \xC0\xD0\xC0\xBB \xBC\xF6\xB0\xA1 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";

const char kszHeroEntry[] =
    "Zanbel.\xC1\xD6\xC0\xCE\xB0\xF8\xBC\xB3\xC1\xA4";  // "Zanbel.주인공설정"
const char kszStartEntry[] = "Zanbel.\xBD\xC3\xC0\xDB"; // "Zanbel.시작"

int DeviceFailed(const char* pszText) {
    MessageBoxA(ghWnd, pszText, kszDeviceCaption, MB_OK);
    return 0;
}

template <typename T> void Free(T*& p) {
    delete p;
    p = nullptr;
}

template <typename T, size_t N> void FreeAll(T* (&ap)[N]) {
    for (auto& p : ap)
        Free(p);
}

template <size_t N> void ReleaseAll(tagSSPR* (&ap)[N]) {
    for (auto& p : ap) {
        if (p)
            ReleaseSpr(p);
        p = nullptr;
    }
}

} // namespace

int CGAME::Start() {
    if (!InitDDraw(ghWnd, gpProfile->nWidth, gpProfile->nHeight, 8, 3))
        return DeviceFailed(kszDisplayFailed);
    if (!InitDInput(ghInst))
        return DeviceFailed(kszInputFailed);
    if (!InstallKeyboard(ghWnd, 16))
        return DeviceFailed(kszKeyboardFailed);
    if (!InitDSound(ghWnd, 44100, 16, 2))
        return DeviceFailed(kszSoundFailed);

    pFont = new CFONT;
    pBmp = new CBMP(320, 200);
    pMidi = new CMIDI;

    gpRgbMap = new CRGBMAP;
    gpRgbMap->Load("Stage1.RGB");
    SetPalette(gpRgbMap->GetDDPal());

    for (auto& p : gapTrans) {
        p = new CTRANS;
        p->Reset();
    }
    pTintA = new CTINT;
    pTintB = new CTINT;

    pSysPack = new CTDPL;
    if (!pSysPack->Open("Lumorian.Tdp")) {
        ScriptError(kszMainPackFailed);
        Free(pSysPack);
        return 0;
    }
    for (int i = 0; i < 5; ++i)
        apHudSpr[i] = pSysPack->LoadSpr(6 + i);
    for (int i = 0; i < 10; ++i)
        apDigitSpr[i] = pSysPack->LoadSpr(11 + i);

    pStage = new CSTAGE;
    pPackTable = new CANIPACK;

    if (!LoadKeywords("Kipo.KWI")) {
        ScriptError(kszKeywordsFailed);
        return 0;
    }
    if (!RunScript("Kipo.O", kszHeroEntry)) {
        ScriptError(kszHeroEntryFailed);
        return 0;
    }
    if (!RunScript("Kipo.O", kszStartEntry)) {
        ScriptError(kszStartEntryFailed);
        return 0;
    }

    if (gpProfile->bClearAfterStart && CBmpScrV && CBmpScrV->Lock()) {
        CBmpScrV->Clear(0);
        CBmpScrV->Unlock();
    }
    pMidi->Play("Open.Mid", ghWnd);

    bPlay = 0;
    bScreen = SCREEN_LOGO;
    return 1;
}

// Every pointer is cleared once freed, so a second call, or one after a start that stopped
// half-way, frees nothing twice.
void CGAME::Close() {
    CloseDSound();
    CloseDInput();
    CloseDDraw();

    FreeAll(gapTrans);
    FreeAll(apEnemyDef);
    FreeAll(apEnemy);
    // The active slots only point at character definitions.
    apHero[0] = apHero[1] = nullptr;
    FreeAll(apChar);
    FreeAll(apShot);

    ReleaseAll(apHudSpr);
    ReleaseAll(apDigitSpr);

    delete[] pDlgItem;
    pDlgItem = nullptr;
    if (pFacePic)
        ReleaseSpr(pFacePic);
    pFacePic = nullptr;
    if (pScenePic)
        ReleaseSpr(pScenePic);
    pScenePic = nullptr;

    Free(pPackTable);
    Free(pFacePack);
    Free(pScenePack);
    Free(pSysPack);
    Free(pStage);
    Free(pTintA);
    Free(pTintB);
    Free(gpRgbMap);
    Free(pBmp);
    Free(pFont);
    Free(pMidi);
    Free(pKWI);

    // The process-wide state of the screens, the status display, the tally, the frame, the
    // dialogue player and the hero's moves goes back to how a new game finds it: nothing keeps
    // pointing into this game, and a game made after it starts as the first one did.
    pHudEnemy = nullptr;
    pHudKilled = nullptr;
    nHudTime = 0;
    nNoticeBlink = 0;
    Free(pTallyBmp);
    gdwNextFrame = 0;
    gbWaveStarted = 0;
    gbLastDir = gbPrevDir = gbHoldCount = gbIdleCount = 0;
    gbAttackHeld = 0;
    for (auto& sz : gaszDlgLine)
        sz[0] = 0;
    gnDlgLine = gnDlgChar = gnDlgTick = gnDlgWait = 0;
    nLogoTime = 0;
    nTitlePhase = 0;
    nTitleChoice = 0;
    gnMenuItem = 2;
    bUpHeld = bDownHeld = 0;
    nOverPhase = 0;
}
