// The logo, title, game-over and pause screens.
#include "screens.h"

#include "game.h"

#include "../res/profile.h"
#include "../scenery/stage.h"

#include <cstdlib>
#include <cstring>

// Each screen runs one step per call from Frame while bPlay is 0 and keeps its progress in these
// globals. Logo, title and game over start a fade, advance it one FadeStep at a time and move on
// at a set count or when the step returns 1. A screen hands over by setting bScreen and bPlay; a
// result of 0 goes back through Frame to its caller.
int nLogoTime = 0;
int nTitlePhase = 0;
int nTitleChoice = 0;
int gnMenuItem = 2;
BYTE bUpHeld = 0;
BYTE bDownHeld = 0;
int nOverPhase = 0;

namespace {

const char kszPause[] = "P A U S E";
const char kszNoSuchStage[] = // "%s 스테이지가 목록에 없습니다."
    "%s \xBD\xBA\xC5\xD7\xC0\xCC\xC1\xF6\xB0\xA1 \xB8\xF1\xB7\xCF\xBF\xA1 "
    "\xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";

// Spins until 16 ms after t, the time the screen's step began, so drawing counts towards it: after
// 10 ms of work only 6 are waited.
void WaitFrame(LONG t) {
    while (!TimePassed(t, 16)) {
    }
}

void ClearScreen(CBMPSCR* pScr, int nIndex) {
    if (pScr && pScr->Lock()) {
        pScr->Clear(nIndex);
        pScr->Unlock();
    }
}

// The visible screen, then the back screen n times with a flip after each.
void BlankScreens(int nBackClears) {
    ClearScreen(CBmpScrV, 0);
    for (int i = 0; i < nBackClears; ++i) {
        ClearScreen(CBmpScrA, 0);
        Flip();
    }
}

// Null when the pack is missing, so callers test the picture before reading its size. They load it
// afresh on each call and release it before returning.
tagSSPR* LoadPicture(CTDPL* pPack, int nEntry) {
    return pPack ? pPack->LoadSpr(nEntry) : nullptr;
}

bool Held(int nCode) {
    return gabKey[nCode] != 0;
}

bool AnyGoKey() {
    return Held(DIK_LCONTROL) || Held(DIK_SPACE) || Held(DIK_RETURN);
}

} // namespace

// The list entry the first stage names: a name of the list, else a number 1 to 19 whose entry is
// set; -1 when there is none.
static int FindFirstStage(const char (*aszList)[32]) {
    for (int i = 1; i < GAME_STAGES; ++i)
        if (aszList[i][0] && strcmp(aszList[i], gszFirstStage) == 0)
            return i;
    char* pEnd = nullptr;
    long n = strtol(gszFirstStage, &pEnd, 10);
    // The whole text has to be a number: 7 passes, while 7a leaves pEnd short of the end and
    // fails. The range test comes before the list is indexed.
    if (pEnd != gszFirstStage && !*pEnd && n >= 1 && n < GAME_STAGES && aszList[n][0])
        return static_cast<int>(n);
    return -1;
}

int CGAME::Logo() {
    // A chosen first stage skips the logo and the title: play begins as if the title had just
    // been left with a new game, with the stage before it as the current one.
    if (gszFirstStage[0]) {
        int n = FindFirstStage(aszStage);
        if (n < 0) {
            ScriptError(kszNoSuchStage, gszFirstStage);
            gszFirstStage[0] = 0;
            return 0;
        }
        gszFirstStage[0] = 0;
        BlankScreens(4);
        // NextStage adds one before it picks the entry, so to begin at entry 5 the current stage
        // is set to 4.
        nStageNo = n - 1;
        bPlay = 1;
        bScreen = SCREEN_NONE;
        return NextStage() ? 1 : 0;
    }
    if (nLogoTime == 0) {
        pStage->LoadPalette("TavuLogo.Plt", 1);
        pStage->StartFade(0);
    }
    LONG t = static_cast<LONG>(timeGetTime());
    tagSSPR* pLogo = LoadPicture(pSysPack, 0);
    if (CBmpScrA && CBmpScrA->Lock()) {
        CBmpScrA->Clear(225);
        if (pLogo)
            CBmpScrA->Put((gpProfile->nWidth - pLogo->nW) / 2, (gpProfile->nHeight - pLogo->nH) / 2,
                          pLogo);
        CBmpScrA->Unlock();
    }
    ReleaseSpr(pLogo);
    pStage->FadeStep();
    // Reached once, by counting or by the key jump below. At 16 ms or more a step this is about 4
    // seconds in, and the screen closes at 500, about 8 seconds in.
    if (nLogoTime == 255)
        pStage->StartFade(1);
    if (nLogoTime >= 500) {
        nLogoTime = 0;
        bPlay = 0;
        bScreen = SCREEN_TITLE;
        if (gpProfile->bClearAfterLogo)
            BlankScreens(3);
        return 1;
    }
    nLogoTime += 1;
    GetKeyState();
    // From 255 on a key is ignored; setting the count back would start the closing fade again.
    if (AnyGoKey() && nLogoTime < 255)
        nLogoTime = 255;
    Flip();
    WaitFrame(t);
    return 1;
}

int CGAME::Title() {
    if (nTitlePhase == 0) {
        pStage->LoadPalette("Title.Plt", 1);
        pStage->StartFade(0);
        nTitlePhase = 1;
    }
    LONG t = static_cast<LONG>(timeGetTime());
    if (nTitlePhase == 2) {
        if (pStage->FadeStep() == 1) {
            BlankScreens(4);
            if (!nTitleChoice)
                return 0;
            bPlay = 1;
            bScreen = SCREEN_NONE;
            return NextStage() ? 1 : 0;
        }
    } else {
        GetKeyState();
        if (Held(DIK_ESCAPE)) {
            nTitlePhase = 2;
            nTitleChoice = 0;
            bPlay = 0;
            bScreen = SCREEN_TITLE;
            pStage->StartFade(1);
        }
        // Tested after Escape, so with both held the highlighted item decides.
        if (AnyGoKey()) {
            nTitlePhase = 2;
            bPlay = 0;
            // Items 2 to 5 are also the entries of the menu pictures in pSysPack. Only 5 makes the
            // title return 0 after its fade; 2, 3 and 4 all begin play.
            nTitleChoice = gnMenuItem != 5;
            bScreen = SCREEN_TITLE;
            pStage->StartFade(1);
        }
        // The held flag lets one press move one item, however long the key is down. Up from 2
        // gives 1, which wraps to 5. A move in the same call as a choice comes too late to alter
        // it.
        if (Held(DIK_NUMPAD8) || Held(DIK_UP)) {
            if (!bUpHeld && --gnMenuItem < 2)
                gnMenuItem = 5;
            bUpHeld = 1;
        } else {
            bUpHeld = 0;
        }
        if (Held(DIK_NUMPAD2) || Held(DIK_DOWN)) {
            if (!bDownHeld && ++gnMenuItem > 5)
                gnMenuItem = 2;
            bDownHeld = 1;
        } else {
            bDownHeld = 0;
        }
        pStage->FadeStep();
    }
    tagSSPR* pTitle = LoadPicture(pSysPack, 1);
    tagSSPR* pMenu = LoadPicture(pSysPack, gnMenuItem);
    if (CBmpScrA && CBmpScrA->Lock()) {
        if (pTitle)
            CBmpScrA->Put(gpProfile->nTitleX, gpProfile->nTitleY, pTitle);
        if (pMenu)
            CBmpScrA->Put(gpProfile->nMenuX, gpProfile->nMenuY, pMenu);
        CBmpScrA->Unlock();
    }
    ReleaseSpr(pTitle);
    ReleaseSpr(pMenu);
    Flip();
    WaitFrame(t);
    return 1;
}

namespace {

// The game-over screen draws straight onto the visible screen and never flips.
void PutGameOverPicture(CTDPL* pPack) {
    tagSSPR* pPic = LoadPicture(pPack, 21);
    if (CBmpScrV && CBmpScrV->Lock()) {
        if (pPic)
            CBmpScrV->Put(gpProfile->nGameOverX, gpProfile->nGameOverY, pPic);
        CBmpScrV->Unlock();
    }
    ReleaseSpr(pPic);
}

} // namespace

// Phase 0 starts the fade over the last play picture, 1 waits for it to end, 2 shows the game-over
// picture until N or Escape, and 3 fades that out and returns 0.
int CGAME::GameOver() {
    LONG t = static_cast<LONG>(timeGetTime());
    switch (nOverPhase) {
    case 0:
        pStage->StartFade(1);
        nOverPhase = 1;
        break;
    case 1:
        if (pStage->FadeStep() == 1) {
            pStage->LoadPalette("GameOver.Plt", 1);
            pStage->StartFade(0);
            pMidi->Play("GameOver.Mid", ghWnd);
            // Makes ReplayMusic ignore a song-end message that arrives before the next frame
            // clears the flag.
            bMidiSkip = 1;
            nOverPhase = 2;
        }
        break;
    case 2:
        pStage->FadeStep();
        GetKeyState();
        if (Held(DIK_N) || Held(DIK_ESCAPE)) {
            pStage->StartFade(1);
            nOverPhase = 3;
        }
        PutGameOverPicture(pSysPack);
        break;
    case 3:
        if (pStage->FadeStep() == 1) {
            BlankScreens(3);
            return 0;
        }
        PutGameOverPicture(pSysPack);
        break;
    default:
        break;
    }
    WaitFrame(t);
    return 1;
}

int CGAME::Pause() {
    GetKeyState();
    if (Held(DIK_ESCAPE))
        return 0;
    if (AnyGoKey())
        bPlay = 1;
    if (pFont && CBmpScrV && CBmpScrV->Lock()) {
        // Nine characters of 8 pixels make 72, so on a width of 640 the text starts at 284.
        int nLength = static_cast<int>(strlen(kszPause));
        // Frame points the font back at pBmp on its next pass, so this target holds for this call
        // only.
        pFont->SetBmp(CBmpScrV);
        pFont->PutsOutLine((gpProfile->nWidth - 8 * nLength) / 2, gpProfile->nPauseY, kszPause,
                           gpRgbMap->Color(64, 64, 128));
        CBmpScrV->Unlock();
    }
    return 1;
}
