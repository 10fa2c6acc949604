// Screens in memory: the visible screen and the back screens form the flipping chain.
#include "../display.h"
#include "state.h"

#include <cstring>

CBMPSCR* CBmpScrA = nullptr;
CBMPSCR* CBmpScrV = nullptr;
CDDSURFACE* lpDDS1 = nullptr;
CDDRAW* lpDD = nullptr;

namespace {
CBMPSCR gScrA;
CBMPSCR gScrV;
CDDSURFACE gSurface;
CDDRAW gDraw;
std::vector<BYTE*> gaRowsA;
std::vector<BYTE*> gaRowsV;
} // namespace

namespace headless {

void ResetDisplay() {
    if (gState.pShownPal)
        gState.pShownPal->Release();
    gState.pShownPal = nullptr;
    gState.screens.clear();
    gState.chain.clear();
    gState.nW = gState.nH = 0;
    gState.bLosePending = false;
    gState.nFlips = 0;
    memset(gState.aShown, 0, sizeof(gState.aShown));
    for (CBMPSCR* p : {&gScrA, &gScrV}) {
        p->ppLine = nullptr;
        p->nLock = 0;
    }
    CBmpScrA = CBmpScrV = nullptr;
    lpDDS1 = nullptr;
    lpDD = nullptr;
}

SCREENVIEW Screen(int nChainIndex) {
    SCREENVIEW v;
    if (nChainIndex < 0 || nChainIndex >= static_cast<int>(gState.chain.size()))
        return v;
    v.nW = gState.nW;
    v.nH = gState.nH;
    v.pPixels = gState.screens[gState.chain[nChainIndex]].data();
    return v;
}

SCREENVIEW Visible() {
    return Screen(0);
}
const PALENTRY* ShownPalette() {
    return gState.aShown;
}
int FlipCount() {
    return gState.nFlips;
}
void LoseSurface() {
    gState.bLosePending = true;
}

} // namespace headless

using headless::gState;

int InitDDraw(HWND, int nWidth, int nHeight, int, int nBackScreens) {
    if (nWidth <= 0 || nHeight <= 0 || nBackScreens < 1)
        return 0;
    gState.nW = nWidth;
    gState.nH = nHeight;
    gState.screens.assign(nBackScreens + 1, std::vector<BYTE>(nWidth * nHeight, 0));
    gState.chain.clear();
    for (int i = 0; i <= nBackScreens; ++i)
        gState.chain.push_back(i);
    for (CBMPSCR* p : {&gScrV, &gScrA}) {
        p->nW = nWidth;
        p->nH = nHeight;
        p->nPitch = nWidth;
        p->ppLine = nullptr;
        p->nLock = 0;
    }
    gScrV.nScreen = 0;
    gScrA.nScreen = 1;
    gaRowsA.assign(nHeight, nullptr);
    gaRowsV.assign(nHeight, nullptr);
    CBmpScrA = &gScrA;
    CBmpScrV = &gScrV;
    lpDDS1 = &gSurface;
    lpDD = &gDraw;
    return 1;
}

void CloseDDraw() {
    headless::ResetDisplay();
}

int CBMPSCR::Lock() {
    if (gState.chain.empty() || nScreen >= static_cast<int>(gState.chain.size()))
        return 0;
    std::vector<BYTE*>& rows = (this == &gScrA) ? gaRowsA : gaRowsV;
    BYTE* p = gState.screens[gState.chain[nScreen]].data();
    for (int y = 0; y < nH; ++y)
        rows[y] = p + y * nPitch;
    ppLine = rows.data();
    ++nLock;
    return 1;
}

int CBMPSCR::Unlock() {
    if (nLock > 0)
        --nLock;
    // The rows belong to the display, never to the bitmap part of the screen object.
    if (nLock == 0)
        ppLine = nullptr;
    return 1;
}

int Flip() {
    if (gState.chain.size() < 2)
        return 0;
    int nFront = gState.chain.front();
    gState.chain.erase(gState.chain.begin());
    gState.chain.push_back(nFront);
    ++gState.nFlips;
    return 1;
}

int SetPalette(CDDPALETTE* pPal) {
    if (!pPal)
        return 0;
    pPal->AddRef();
    if (gState.pShownPal)
        gState.pShownPal->Release();
    gState.pShownPal = pPal;
    memcpy(gState.aShown, pPal->aEntry, sizeof(gState.aShown));
    return 1;
}

LONG CDDSURFACE::IsLost() {
    if (gState.bLosePending) {
        gState.bLosePending = false;
        return DDERR_SURFACELOST;
    }
    return DD_OK;
}

LONG CDDSURFACE::Restore() {
    return DD_OK;
}

LONG CDDPALETTE::SetEntries(DWORD, DWORD dwBase, DWORD dwCount, const PALENTRY* pEntries) {
    if (!pEntries || dwBase > 256 || dwCount > 256 - dwBase)
        return -1;
    memcpy(aEntry + dwBase, pEntries, dwCount * sizeof(PALENTRY));
    if (gState.pShownPal == this)
        memcpy(gState.aShown, aEntry, sizeof(gState.aShown));
    return DD_OK;
}
