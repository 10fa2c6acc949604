// Screens in memory, nothing shown: the flipping chain as the platform keeps it.
#include "../core/flipchain.h"
#include "state.h"

namespace headless {

void ResetDisplay() {
    DestroyScreens();
}

// When there is no such buffer, the view keeps zero sizes and null pixels, so callers must test
// pPixels. The pixels are not copied here.
SCREENVIEW Screen(int nChainIndex) {
    SCREENVIEW v;
    if (const BYTE* p = gScreens.Buffer(nChainIndex)) {
        v.nW = gScreens.nW;
        v.nH = gScreens.nH;
        v.pPixels = p;
    }
    return v;
}

SCREENVIEW Visible() {
    return Screen(0);
}
const PALENTRY* ShownPalette() {
    return gScreens.aShown;
}
int FlipCount() {
    return gScreens.nFlips;
}
void LoseSurface() {
    gScreens.bLosePending = true;
}

} // namespace headless

void BackendShownChanged() {}
void BackendFlipped() {}
void BackendRestored() {}

// Window and bit depth are ignored; only the size and number of back screens matter.
int InitDDraw(HWND, int nWidth, int nHeight, int, int nBackScreens) {
    return CreateScreens(nWidth, nHeight, nBackScreens) ? 1 : 0;
}

void CloseDDraw() {
    DestroyScreens();
}
