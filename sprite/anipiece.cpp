/*
 * Loads one sprite with its offset and translucency and draws it plain, faded or remapped. The
 * piece holds its sprite from Read until Release, which the destructor also calls. Levels below
 * ANI_OPAQUE go through a shared CTRANS drawer and the others straight to the bitmap, except that
 * a fade uses a drawer in every case. A piece without a sprite has size 0 and draws nothing.
 */
#include "anipiece.h"

#include "../shell/game.h"
#include "rawentry.h"

namespace {

// All pieces of all animations share the sixteen drawers, so each is set up again every time.
void PutTrans(CBMP* pBmp, int px, int py, const tagSSPR* pSpr, int nLevel) {
    CTRANS* pTrans = gapTrans[nLevel];
    if (!pTrans)
        return;
    pTrans->SetTrans(gpRgbMap, nLevel, 16);
    pTrans->SetBmp(pBmp);
    pTrans->Put(px, py, pSpr);
}

} // namespace

CANIPIECE::CANIPIECE() : pSpr(nullptr), nSpr(0), x(0), y(0), nTrans(ANI_OPAQUE) {}

CANIPIECE::~CANIPIECE() {
    Release();
}

int CANIPIECE::Read(HFILE hFile, CTDPL* pSprPack) {
    BYTE ab[ANIPIECE_RECORD];
    if (!ReadExact(hFile, ab, sizeof(ab)))
        return 0;
    // Runs after the whole record is in, so a cut one changes nothing, and before the fields are
    // set, since Release zeroes nSpr.
    Release();
    nSpr = GetI32(ab);
    x = GetI16(ab + 4);
    y = GetI16(ab + 6);
    nTrans = ab[8];
    if (pSprPack && nSpr >= 0)
        pSpr = pSprPack->LoadSpr(nSpr);
    return 1;
}

void CANIPIECE::Release() {
    if (pSpr)
        ReleaseSpr(pSpr);
    pSpr = nullptr;
    nSpr = 0;
}

int CANIPIECE::GetW() const {
    return pSpr ? pSpr->nW : 0;
}

int CANIPIECE::GetH() const {
    return pSpr ? pSpr->nH : 0;
}

void CANIPIECE::Put(CBMP* pBmp, int x0, int y0) {
    if (!pSpr || !pBmp)
        return;
    if (nTrans >= ANI_OPAQUE)
        pBmp->Put(x0 + x, y0 + y, pSpr);
    else
        PutTrans(pBmp, x0 + x, y0 + y, pSpr, nTrans);
}

void CANIPIECE::PutFade(CBMP* pBmp, int x0, int y0, int nFade) {
    if (!pSpr || !pBmp)
        return;
    // A fade outside 0..16 would pick a drawer that does not exist.
    if (nFade < 0)
        nFade = 0;
    if (nFade > 16)
        nFade = 16;
    // A piece with nTrans 10 at fade 8 draws at level 5; an opaque one counts as 15 and gets 15 *
    // 8 / 16 = 7.
    int nBase = nTrans > ANI_OPAQUE ? ANI_OPAQUE : nTrans;
    PutTrans(pBmp, x0 + x, y0 + y, pSpr, nBase * nFade / 16);
}

void CANIPIECE::PutRemap(CBMP* pBmp, int x0, int y0, const BYTE* pTable) {
    if (!pSpr || !pBmp)
        return;
    // A translucent piece is drawn in its own colours, without the table.
    if (nTrans < ANI_OPAQUE)
        PutTrans(pBmp, x0 + x, y0 + y, pSpr, nTrans);
    else if (pTable)
        pBmp->Put(x0 + x, y0 + y, pSpr, pTable);
    else
        pBmp->Put(x0 + x, y0 + y, pSpr);
}
