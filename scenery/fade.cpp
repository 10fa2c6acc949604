// The palette bank: colour maps and palette files into slot 0, and the fade engine that moves
// the working palette one step per frame.
#include "stage.h"
#include "palette.h"

#include "../shell/game.h"

#include <cstring>

namespace {

int IsSlot(int nSlot) {
    return nSlot < kPalSlots;
}

void Show(const PALENTRY* pEntries) {
    CDDPALETTE* pPal = nullptr;
    if (!lpDD || lpDD->CreatePalette(DDPCAPS_8BIT, pEntries, &pPal, nullptr) != DD_OK || !pPal)
        return;
    SetPalette(pPal);
    pPal->Release();
}

struct FADECODE {
    BYTE bMode;
    int nSlot;
};
// By fade code: 0 to 3 step towards loaded, black, white, grey; 4 fade out; 5 fade in.
constexpr FADECODE kaFade[kFadeCodes] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {2, 0}};

// One step of mode 0; 1 when nothing was left to change.
int StepTowards(PALENTRY* pWork, const PALENTRY* pTo) {
    int bSame = 1;
    auto Step = [&bSame](BYTE& c, int t) {
        if (c > t + 1) {
            c = static_cast<BYTE>(c - 2);
            bSame = 0;
        } else if (c < t - 1) {
            c = static_cast<BYTE>(c + 2);
            bSame = 0;
        }
    };
    for (int i = 0; i < 256; ++i) {
        Step(pWork[i].peRed, pTo[i].peRed);
        Step(pWork[i].peGreen, pTo[i].peGreen);
        Step(pWork[i].peBlue, pTo[i].peBlue);
    }
    return bSame;
}

void Scale(PALENTRY* pWork, const PALENTRY* pTo, int nBright) {
    for (int i = 0; i < 256; ++i) {
        pWork[i].peRed = static_cast<BYTE>(pTo[i].peRed * nBright / 100);
        pWork[i].peGreen = static_cast<BYTE>(pTo[i].peGreen * nBright / 100);
        pWork[i].peBlue = static_cast<BYTE>(pTo[i].peBlue * nBright / 100);
    }
}

} // namespace

// Shows a freshly loaded slot 0 through the given slot and makes it the working palette.
static void ShowLoaded(CSTAGE& stage, int nSlot) {
    if (nSlot < 0)
        return;
    Show(stage.aPal[nSlot]);
    if (nSlot == 0)
        stage.bBright = 100;
    else if (nSlot == 1)
        stage.bBright = 0;
    if (nSlot != kWorkPal)
        CopyColors(stage.aPal[kWorkPal], stage.aPal[nSlot]);
}

int CSTAGE::LoadColorMap(const char* pszName, int nSlot) {
    // The name is kept for ReloadColorMap; one that does not fit could only reload another file.
    if (!pszName || strlen(pszName) >= sizeof(szColorMap) || !IsSlot(nSlot))
        return 0;
    strcpy(szColorMap, pszName);
    return ReadColorMap(szColorMap, nSlot);
}

int CSTAGE::ReloadColorMap(int nSlot) {
    return ReadColorMap(szColorMap, nSlot);
}

int CSTAGE::ReadColorMap(const char* pszName, int nSlot) {
    if (!pszName || !IsSlot(nSlot) || !gpRgbMap || !gpRgbMap->Load(pszName))
        return 0;
    CopyColors(aPal[0], gpRgbMap->aPal);
    GreyColors(aPal[3], gpRgbMap->aPal);
    ShowLoaded(*this, nSlot);
    return 1;
}

int CSTAGE::LoadPalette(const char* pszName, int nSlot) {
    if (!pszName || !IsSlot(nSlot))
        return 0;
    CBMP* pBmp = new CBMP;
    CDDPALETTE* pPal = nullptr;
    if (!pBmp->LoadPcx(pszName, pPal)) {
        if (pPal)
            pPal->Release();
        delete pBmp;
        return 0;
    }
    TakePalette(pPal, nSlot);
    pPal->Release();
    delete pBmp;
    return 1;
}

void CSTAGE::TakePalette(CDDPALETTE* pPal, int nSlot) {
    PALENTRY aRead[256];
    if (!pPal || !IsSlot(nSlot) || pPal->GetEntries(0, 0, 256, aRead) != DD_OK)
        return;
    CopyColors(aPal[0], aRead);
    ShowLoaded(*this, nSlot);
}

void CSTAGE::StartFade(int nCode) {
    if (nCode < 0 || nCode >= kFadeCodes)
        return;
    bFadeDone = 0;
    bFadeMode = kaFade[nCode].bMode;
    pFadeTo = aPal[kaFade[nCode].nSlot];
}

int CSTAGE::FadeStep() {
    if (bFadeDone)
        return 1;
    PALENTRY* pWork = aPal[kWorkPal];
    int bDone = 0;
    if (bFadeMode == 0) {
        bDone = StepTowards(pWork, pFadeTo);
    } else {
        // The screen gets the brightness from before this step's change.
        Scale(pWork, pFadeTo, bBright);
        if (bFadeMode == 1) {
            // A fade-out stops at black instead of wrapping the brightness.
            if (bBright > 0)
                --bBright;
            bDone = bBright == 0;
        } else {
            ++bBright;
            if (bBright >= 100) {
                bBright = 100;
                bDone = 1;
            }
        }
    }
    Show(pWork);
    bFadeDone = bDone;
    return 0;
}
