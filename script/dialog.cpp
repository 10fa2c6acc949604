// The dialogue player: one step of the dialogue list in every frame of play.
#include "../shell/game.h"

#include "../scenery/stage.h"
#include "dialog.h"

#include <cstring>

// Plays a prepared list of dialogue items, one step per call. Each call of PlayDialog draws the
// panel and the speaker's face, then lets the item at nDlgPos act; an item that needs several
// frames leaves nDlgPos alone until it is finished. The typed page lives in the globals below,
// while scene and fade items keep their progress inside the list entry itself. DialogCommand must
// have filled the list and set nDlgPos to 0 first, and the end item sets it back to -1.
char gaszDlgLine[3][25];
int gnDlgLine = 0;
int gnDlgChar = 0;
int gnDlgTick = 0;
// Counts due typing ticks, not frames, so the pause after a page grows with nTypeDelay.
int gnDlgWait = 0;

namespace {

const char kszSceneMap[] = "Lumorian.RGB";

// A NUL in the first byte is enough, since typing writes a new NUL behind each character it adds.
void ClearLines() {
    for (auto& sz : gaszDlgLine)
        sz[0] = 0;
}

int Colour(int r, int g, int b) {
    return gpRgbMap->Color(r, g, b);
}

// Drawer 8 back at sprite strength for the colour map just loaded.
void ResetPanelDrawer() {
    if (gapTrans[8]) {
        gapTrans[8]->Reset();
        gapTrans[8]->SetTrans(gpRgbMap, 8, 16);
    }
}

} // namespace

void CGAME::PlayDialog() {
    if (nDlgPos < 0)
        return;

    if (gapTrans[8]) {
        gapTrans[8]->SetTrans(gpRgbMap, 8, 15);
        gapTrans[8]->SetBmp(pBmp);
        gapTrans[8]->Bar(nPanelX, 125, 250, 65, Colour(255, 255, 255));
    }
    if (pFacePic)
        pBmp->Put(nFaceX, 100, pFacePic);

    // The scenery's fade, started and stepped by the items of the list.
    auto fadeStart = [&](int nCode) { pStage->StartFade(nCode); };
    auto fadeDone = [&]() { return pStage->FadeStep(); };

    // A list that runs past its last item ends there as at an end item, its scene included.
    DLGITEM endItem{DLG_END, 0, {0}};
    DLGITEM& item = nDlgPos < kDlgItems ? pDlgItem[nDlgPos] : endItem;
    BYTE& bStep = reinterpret_cast<BYTE&>(item.achText[0]);
    switch (item.bKind) {
    case DLG_FACE:
        if (pFacePic)
            ReleaseSpr(pFacePic);
        pFacePic = pFacePack ? pFacePack->LoadSpr(item.nArg) : nullptr;
        ++nDlgPos;
        break;
    case DLG_SLIDE_IN: {
        bool bMoved = false;
        if (nPanelX > 50) {
            nPanelX -= 10;
            bMoved = true;
        }
        if (nFaceX < 0) {
            nFaceX += 5;
            bMoved = true;
        }
        if (!bMoved) {
            ++nDlgPos;
            gnDlgLine = 0;
            ClearLines();
            gnDlgChar = 0;
            gnDlgTick = 0;
        }
        break;
    }
    case DLG_TEXT: {
        if (pFont) {
            pFont->SetBmp(pBmp);
            pFont->SetColor(Colour(255, 255, 255));
        }
        if (gnDlgLine < 0 || gnDlgLine > 2)
            gnDlgLine = 0;
        if (gnDlgChar < 0 || gnDlgChar > kDlgLineBytes)
            gnDlgChar = 0;
        char* pszLine = gaszDlgLine[gnDlgLine];
        ++gnDlgTick;
        if (gabKey[DIK_RSHIFT])
            gnDlgTick = nTypeDelay;
        if (gnDlgTick >= nTypeDelay) {
            gnDlgTick = 0;
            // The text ends at its NUL, at 24 bytes, or before a double-byte character cut in two.
            const char* pszText = item.achText;
            int n = gnDlgChar;
            bool bLead = static_cast<BYTE>(pszText[n]) & 0x80;
            bool bHas = n < kDlgLineBytes && pszText[n] &&
                        (!bLead || (n + 1 < kDlgLineBytes && pszText[n + 1]));
            const DLGITEM* pNext = nDlgPos + 1 < kDlgItems ? &pDlgItem[nDlgPos + 1] : nullptr;
            if (bHas) {
                pszLine[n] = pszText[n];
                if (bLead) {
                    ++n;
                    pszLine[n] = pszText[n];
                }
                gnDlgChar = n + 1;
                pszLine[gnDlgChar] = 0;
                gnDlgTick = 1;
            } else if (pNext && pNext->bKind == DLG_TEXT && gnDlgLine != 2) {
                ++gnDlgLine;
                gnDlgChar = 0;
                gaszDlgLine[gnDlgLine][0] = 0;
                ++nDlgPos;
            } else {
                int nLimit = bScene ? 10 : 4;
                if (gnDlgWait < nLimit && !gabKey[DIK_LCONTROL] && !gabKey[DIK_SPACE]) {
                    ++gnDlgWait;
                } else {
                    ClearLines();
                    gnDlgLine = 0;
                    gnDlgChar = 0;
                    gnDlgWait = 0;
                    ++nDlgPos;
                }
            }
        }
        if (pFont) {
            int nOutline = Colour(64, 64, 64);
            for (int i = 0; i <= gnDlgLine; ++i)
                pFont->PutsOutLine(100, 130 + 20 * i, gaszDlgLine[i], nOutline);
        }
        break;
    }
    case DLG_SLIDE_OUT: {
        bool bMoved = false;
        if (nPanelX < 320) {
            nPanelX += 10;
            bMoved = true;
        }
        if (nFaceX > -100) {
            nFaceX -= 5;
            bMoved = true;
        }
        if (!bMoved)
            ++nDlgPos;
        break;
    }
    case DLG_END:
        nPanelX = 320;
        nFaceX = -100;
        nDlgCount = -1;
        nDlgPos = -1;
        if (pScenePic)
            ReleaseSpr(pScenePic);
        pScenePic = nullptr;
        if (bScene) {
            // A list that ends with its scene still up (its picture failed to load, so the skip
            // wrote no scene-down) gives play back in the stage's colours instead of freezing.
            pStage->ReloadColorMap(1);
            ResetPanelDrawer();
            fadeStart(5);
            bScene = 0;
        }
        break;
    case DLG_SCENE:
        if (item.nArg >= 0) {
            switch (bStep) {
            case 0:
                bScene = 1;
                fadeStart(2);
                bStep = 1;
                break;
            case 1:
                if (fadeDone() == 1) {
                    if (pScenePic)
                        ReleaseSpr(pScenePic);
                    pScenePic = pScenePack ? pScenePack->LoadSpr(item.nArg) : nullptr;
                    bStep = 2;
                }
                break;
            case 2:
                if (fadeDone() == 1) {
                    pStage->ReadColorMap(kszSceneMap, 2);
                    ResetPanelDrawer();
                    fadeStart(0);
                    bStep = 3;
                }
                break;
            default:
                if (fadeDone() == 1)
                    ++nDlgPos;
                break;
            }
        } else {
            // Nothing to take down: the list waits here. A scene whose picture failed to load
            // is still up and is taken down.
            if (!bScene && !pScenePic)
                break;
            if (bStep == 0) {
                fadeStart(1);
                bStep = 1;
            } else if (fadeDone() == 1) {
                pStage->ReloadColorMap(1);
                ResetPanelDrawer();
                fadeStart(5);
                if (pScenePic)
                    ReleaseSpr(pScenePic);
                pScenePic = nullptr;
                bScene = 0;
                ++nDlgPos;
            }
        }
        break;
    case DLG_MUSIC: {
        // The text is read only up to its field's end, whatever was written over it.
        char szName[sizeof(item.achText) + 1];
        memcpy(szName, item.achText, sizeof(item.achText));
        szName[sizeof(item.achText)] = 0;
        if (szName[0] == '.') {
            pMidi->Stop();
        } else {
            bMidiSkip = 1;
            pMidi->Play(szName, ghWnd);
        }
        ++nDlgPos;
        break;
    }
    case DLG_SHAKE:
        bShake = static_cast<BYTE>(item.nArg);
        ++nDlgPos;
        break;
    case DLG_STAGE_END:
        bStageEnd = static_cast<BYTE>(item.nArg);
        ++nDlgPos;
        break;
    case DLG_FADE:
        if (bStep == 0) {
            fadeStart(item.nArg);
            bStep = 1;
        } else if (fadeDone() == 1) {
            ++nDlgPos;
        }
        break;
    default:
        break;
    }
}
