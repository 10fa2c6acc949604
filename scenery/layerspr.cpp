// Placed sprites of the scenery layers.
#include "layerspr.h"

CLAYERSPR::CLAYERSPR() : pSpr(nullptr), nX(0), nY(0) {}

CLAYERSPR::~CLAYERSPR() {
    Clear();
}

void CLAYERSPR::Set(tagSSPR* pPicture, int x, int y) {
    // A picture already held is not released here, so the record must be free, as AddSprite
    // checks.
    pSpr = pPicture;
    nX = static_cast<short>(x);
    nY = static_cast<short>(y);
}

void CLAYERSPR::Clear() {
    if (pSpr)
        ReleaseSpr(pSpr);
    pSpr = nullptr;
    nX = 0;
    nY = 0;
}

void CLAYERSPR::Draw(CBMP* pBmp, int nScale) {
    if (!pSpr || nScale == 0)
        return;
    const int px = nX / nScale;
    const int py = nY / nScale;
    // A sprite 16 wide is dropped at px -17 but kept at -16; Clear makes its record available to
    // AddSprite again.
    if (px + pSpr->nW < 0) {
        Clear();
        return;
    }
    if (pBmp)
        pBmp->Put(px, py, pSpr);
}
