// The flipping chain shared by the backends.
#include "flipchain.h"

#include <cstring>

CBMPSCR* CBmpScrA = nullptr;
CBMPSCR* CBmpScrV = nullptr;
CDDSURFACE* lpDDS1 = nullptr;
CDDRAW* lpDD = nullptr;

SCREENCHAIN gScreens;

namespace {

// The objects behind the public pointers are static. CreateScreens hands out their addresses and
// DestroyScreens takes them back, so they must not be deleted.
CBMPSCR gScrA;
CBMPSCR gScrV;
CDDSURFACE gSurface;
CDDRAW gDraw;
// Each screen object has a row table of its own, so both can be locked at the same time without
// overwriting each other's ppLine.
std::vector<BYTE*> gaRowsA;
std::vector<BYTE*> gaRowsV;

// Gives back the reference SetPalette took and blanks the copied colours.
void ForgetShownPalette() {
    if (gScreens.pShownPal)
        gScreens.pShownPal->Release();
    gScreens.pShownPal = nullptr;
    memset(gScreens.aShown, 0, sizeof(gScreens.aShown));
}

} // namespace

// order turns a place in the chain into a buffer number: with order {1, 2, 0}, place 0 is
// buffers[1].
BYTE* SCREENCHAIN::Buffer(int nChainIndex) {
    if (nChainIndex < 0 || nChainIndex >= static_cast<int>(order.size()))
        return nullptr;
    return buffers[order[nChainIndex]].data();
}

// Sizes are checked before anything changes, so a refused call leaves an existing chain as it was.
bool CreateScreens(int nW, int nH, int nBackScreens) {
    if (nW <= 0 || nH <= 0 || nW > 16384 || nH > 16384 || nBackScreens < 1 || nBackScreens > 8)
        return false;
    ForgetShownPalette();
    gScreens.nW = nW;
    gScreens.nH = nH;
    gScreens.buffers.assign(nBackScreens + 1, std::vector<BYTE>(static_cast<size_t>(nW) * nH, 0));
    gScreens.order.clear();
    for (int i = 0; i <= nBackScreens; ++i)
        gScreens.order.push_back(i);
    gScreens.bLosePending = false;
    gScreens.nFlips = 0;
    for (CBMPSCR* p : {&gScrV, &gScrA}) {
        p->nW = nW;
        p->nH = nH;
        p->nPitch = nW;
        p->ppLine = nullptr;
        p->nLock = 0;
    }
    // nScreen is a place in the chain, not a buffer number. After a Flip the same two objects
    // therefore reach different buffers at their next Lock.
    gScrV.nScreen = 0;
    gScrA.nScreen = 1;
    gaRowsA.assign(nH, nullptr);
    gaRowsV.assign(nH, nullptr);
    CBmpScrA = &gScrA;
    CBmpScrV = &gScrV;
    lpDDS1 = &gSurface;
    lpDD = &gDraw;
    return true;
}

void DestroyScreens() {
    ForgetShownPalette();
    gScreens.buffers.clear();
    gScreens.order.clear();
    gScreens.nW = gScreens.nH = 0;
    gScreens.bLosePending = false;
    gScreens.nFlips = 0;
    for (CBMPSCR* p : {&gScrA, &gScrV}) {
        p->ppLine = nullptr;
        p->nLock = 0;
    }
    CBmpScrA = CBmpScrV = nullptr;
    lpDDS1 = nullptr;
    lpDD = nullptr;
}

// The rows are worked out anew at each call because Flip may have put another buffer at this
// place. Pointers from before a Flip still lead to the old buffer. Returns 0 when there is no
// chain.
int CBMPSCR::Lock() {
    BYTE* p = gScreens.Buffer(nScreen);
    if (!p)
        return 0;
    std::vector<BYTE*>& rows = (this == &gScrA) ? gaRowsA : gaRowsV;
    for (int y = 0; y < nH; ++y)
        rows[y] = p + static_cast<size_t>(y) * nPitch;
    ppLine = rows.data();
    ++nLock;
    return 1;
}

// Locks nest: ppLine stays valid until the count is back to 0. Unlocking the visible screen tells
// the backend at each call, inner ones included.
int CBMPSCR::Unlock() {
    if (nLock > 0)
        --nLock;
    // The rows belong to the display, never to the bitmap part of the screen object.
    if (nLock == 0)
        ppLine = nullptr;
    if (nScreen == 0)
        BackendShownChanged();
    return 1;
}

// Moves the shown buffer to the back of the chain without copying pixels: {0, 1, 2} becomes {1, 2,
// 0}. BackendFlipped runs after the rotation, so place 0 is already the new picture.
int Flip() {
    if (gScreens.order.size() < 2)
        return 0;
    int nFront = gScreens.order.front();
    gScreens.order.erase(gScreens.order.begin());
    gScreens.order.push_back(nFront);
    ++gScreens.nFlips;
    BackendFlipped();
    return 1;
}

int SetPalette(CDDPALETTE* pPal) {
    if (!pPal)
        return 0;
    // The new reference is taken before the old one is released, so setting the palette that is
    // already shown cannot drop its last reference.
    pPal->AddRef();
    if (gScreens.pShownPal)
        gScreens.pShownPal->Release();
    gScreens.pShownPal = pPal;
    memcpy(gScreens.aShown, pPal->aEntry, sizeof(gScreens.aShown));
    BackendShownChanged();
    return 1;
}

LONG CDDPALETTE::SetEntries(DWORD, DWORD dwBase, DWORD dwCount, const PALENTRY* pEntries) {
    // dwBase is tested first because 256 - dwBase is unsigned and would wrap. From base 250, six
    // entries fit and seven are refused.
    if (!pEntries || dwBase > 256 || dwCount > 256 - dwBase)
        return -1;
    memcpy(aEntry + dwBase, pEntries, dwCount * sizeof(PALENTRY));
    // aShown is a copy, so a change to the palette on display has to be copied again; other
    // palettes change without touching the screen.
    if (gScreens.pShownPal == this) {
        memcpy(gScreens.aShown, aEntry, sizeof(gScreens.aShown));
        BackendShownChanged();
    }
    return DD_OK;
}

// Reports a pending loss once: the call that sees the flag also clears it, and the next one
// returns DD_OK.
LONG CDDSURFACE::IsLost() {
    if (gScreens.bLosePending) {
        gScreens.bLosePending = false;
        return DDERR_SURFACELOST;
    }
    return DD_OK;
}

LONG CDDSURFACE::Restore() {
    BackendRestored();
    return DD_OK;
}
