// The play frame: pacing, the fixed-screen dispatch, scene and normal play, the copy to the
// screen and the stage-end phase.
#include "game.h"

#include "../enemy/enemy.h"
#include "../hero/hero.h"
#include "../hero/shot.h"
#include "../res/profile.h"
#include "../scenery/stage.h"
#include "../scenery/tint.h"
#include "../script/dialog.h"
#include "../sprite/anipack.h"

#include <cstring>

LONG gdwNextFrame = 0;
int gbWaveStarted = 0;

namespace {

// Rewrites the dialogue items behind the current one so that the scene closes: slide out, take
// the scene picture down (only while it is up), stop the music, end. When the current item is
// already one of these, only those after it are written, so holding Return or pressing it again
// leaves the tail where it is instead of pushing it on.
void SkipScene(CGAME* pGame) {
    BYTE abTail[4];
    int nTail = 0;
    abTail[nTail++] = DLG_SLIDE_OUT;
    if (pGame->pScenePic)
        abTail[nTail++] = DLG_SCENE;
    abTail[nTail++] = DLG_MUSIC;
    abTail[nTail++] = DLG_END;

    int n = pGame->nDlgPos;
    if (n < 0 || n >= kDlgItems)
        return;
    const DLGITEM& cur = pGame->pDlgItem[n];
    int nFirst = 0;
    for (int i = 0; i < nTail; ++i)
        if (cur.bKind == abTail[i] && (cur.bKind != DLG_SCENE || cur.nArg < 0) &&
            (cur.bKind != DLG_MUSIC || cur.achText[0] == '.'))
            nFirst = i + 1;
    for (int i = nFirst; i < nTail; ++i) {
        if (++n >= kDlgItems)
            return;
        DLGITEM& item = pGame->pDlgItem[n];
        item.bKind = abTail[i];
        if (item.bKind == DLG_SCENE) {
            item.nArg = -1;
            item.achText[0] = 0;
        } else if (item.bKind == DLG_MUSIC) {
            item.achText[0] = '.';
        }
    }
}

} // namespace

int CGAME::Frame() {
    LONG nNow = static_cast<LONG>(timeGetTime());
    if (gdwNextFrame >= nNow)
        return 1;
    gdwNextFrame = static_cast<LONG>(static_cast<DWORD>(nNow) + 16u);
    TavuFrameStart();

    bMidiSkip = 0;
    if (pFont) {
        pFont->SetColor(gpRgbMap->Color(255, 255, 255));
        pFont->SetBmp(pBmp);
    }

    if (lpDDS1 && lpDDS1->IsLost() == DDERR_SURFACELOST) {
        lpDDS1->Restore();
        return 1;
    }

    if (!bPlay) {
        switch (bScreen) {
        case SCREEN_LOGO:
            return Logo();
        case SCREEN_TITLE:
            return Title();
        case SCREEN_GAME_OVER:
            return GameOver();
        case SCREEN_TALLY:
            return StageClear();
        case SCREEN_PAUSE:
            return Pause();
        default:
            return 1;
        }
    }

    if (bScene) {
        GetKeyState();
        if (gabKey[DIK_END]) {
            bPlay = 0;
            bScreen = SCREEN_PAUSE;
        }
        if (gabKey[DIK_ESCAPE]) {
            bPlay = 0;
            bScreen = SCREEN_GAME_OVER;
            return 1;
        }
        if (gabKey[DIK_RETURN] && !gbWaveStarted && nDlgPos > 2)
            SkipScene(this);
        if (pScenePic)
            pBmp->Put(0, 0, pScenePic);
    } else {
        pStage->FadeStep();
        if (gabKey[DIK_END]) {
            bPlay = 0;
            bScreen = SCREEN_PAUSE;
        }
        if (gabKey[DIK_TAB]) {
            CDDPALETTE* pPal = gpRgbMap->GetDDPal();
            pBmp->SavePcx("Tavu.Pcx", pPal);
        }
        for (int i = 0; i < 5; ++i)
            pStage->DrawLayer(pBmp, i);
        CHERO* pHero = apHero[0];
        // Without a bound character the hero's step, hit test and drawing are skipped and the
        // step counts as 0; the keys are still refreshed so that the pause key works.
        int r = 0;
        if (pHero)
            r = pHero->Step();
        else
            GetKeyState();
        if (r < 0) {
            bPlay = 0;
            bScreen = SCREEN_GAME_OVER;
            return 1;
        }
        for (int i = 0; i < GAME_ENEMIES; ++i) {
            int nStep = apEnemy[i]->Step(pBmp, pHero, pTintA, pPackTable, apShot);
            if (nStep == STEP_HIT) {
                pHudEnemy = apEnemy[i];
                nHudTime = 60;
            } else if (nStep == STEP_BOSS_OUT) {
                bStageEnd = END_REQUESTED;
            }
        }
        if (pHero) {
            int bHit =
                pHero->HitByShots(apShot, pPackTable ? pPackTable->pHitTable : nullptr, pPackTable);
            if (!pHero->Draw(pBmp, bHit ? pTintA : pTintB)) {
                bPlay = 0;
                bScreen = SCREEN_GAME_OVER;
                return 1;
            }
        }
        for (int i = 0; i < SHOT_POOL; ++i)
            apShot[i]->MoveDraw(pBmp);
        for (int i = 5; i < 10; ++i)
            pStage->DrawLayer(pBmp, i);
        if (r == 8)
            pStage->ScrollLayersDown();
        else if (r == 2)
            pStage->ScrollLayersUp();
        DrawStatus();
        RunScript("Kipo.O", szRepeat);
        if (nTick > 60) {
            gbWaveStarted = 1;
            if (bStageEnd != END_NONE) {
                wsprintfA(szScriptName, "%s.\xB3\xA1%d", pszStage, nWave); // "%s.끝%d"
            } else {
                EntryNameNum(nWave);
            }
            RunScript("Kipo.O", szScriptName);
            nTick = 0;
            nWave += 1;
        }
        nTick += 1;
    }

    PlayDialog();
    CopyToScreen();
    Flip();

    switch (bStageEnd) {
    case END_REQUESTED:
        bStageEnd = END_RUNNING;
        nWave = 0;
        nTick = 0;
        break;
    case END_TALLY:
        bPlay = 0;
        bScreen = SCREEN_TALLY;
        nWave = TALLY_START;
        nTick = 0;
        break;
    case END_GAME: {
        int nBlack = gpRgbMap->Color(0, 0, 0);
        if (CBmpScrV) {
            CBmpScrV->Lock();
            CBmpScrV->Clear(nBlack);
            CBmpScrV->Unlock();
        }
        for (int i = 0; i < 3; ++i) {
            if (CBmpScrA) {
                CBmpScrA->Lock();
                CBmpScrA->Clear(nBlack);
                CBmpScrA->Unlock();
            }
            Flip();
        }
        return 0;
    }
    default:
        break;
    }
    return 1;
}

void CGAME::CopyToScreen() {
    if (!CBmpScrA || !CBmpScrA->Lock())
        return;
    CBMPSCR* pScr = CBmpScrA;
    int nRows = pBmp->nH < 200 ? pBmp->nH : 200;
    int nFirst = 0;
    if (gpProfile->bShake && bShake) {
        // Even counts shift the picture up by two rows; the bottom two rows keep what they held.
        if ((bShake & 1) == 0)
            nFirst = 2;
        --bShake;
    }
    for (int y = nFirst; y < nRows; ++y) {
        int ty = y - nFirst + gpProfile->nFieldY;
        if (ty < 0 || ty >= pScr->nH || gpProfile->nFieldX + 320 > pScr->nW)
            continue;
        memcpy(pScr->ppLine[ty] + gpProfile->nFieldX, pBmp->ppLine[y], 320);
    }
    pScr->Unlock();
}

void CGAME::ReplayMusic() {
    if (bMidiSkip) {
        bMidiSkip = 0;
        return;
    }
    // Reached from the window's song-end message rather than from a frame, so it checks for the
    // player start-up makes.
    if (pMidi)
        pMidi->Replay(ghWnd);
}
