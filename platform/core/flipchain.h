// The visible screen and the back screens in memory as one flipping chain, with the display
// palette and the visible surface's lost flag: kept the same way by every backend, which adds
// only what it does when the picture shown changes. Game code never includes this.
#pragma once

#include "../display.h"

#include <vector>

struct SCREENCHAIN {
    int nW = 0;
    int nH = 0;
    std::vector<std::vector<BYTE>> buffers;
    std::vector<int> order; // order[0] is shown, then the back screens in flipping order
    PALENTRY aShown[256] = {};
    CDDPALETTE* pShownPal = nullptr;
    bool bLosePending = false;
    int nFlips = 0;

    // The buffer at a place of the chain (0 visible), or null.
    BYTE* Buffer(int nChainIndex);
};

extern SCREENCHAIN gScreens;

// Makes w x h screens, the visible one and nBackScreens back screens, and the screen objects
// the game draws through (CBmpScrA, CBmpScrV, lpDDS1, lpDD). False for impossible sizes.
bool CreateScreens(int nW, int nH, int nBackScreens);
// Frees them; the game's screen pointers become null.
void DestroyScreens();

// What a backend does when the visible screen was drawn on or the palette shown changed, after
// Flip has rotated the chain, and when the visible surface is restored.
void BackendShownChanged();
void BackendFlipped();
void BackendRestored();
