// See-through drawing: a 256 x 256 table gives the colour of every source pixel over every
// pixel beneath at one strength, built from the colour map only when the strength changes.
#include "bitmap.h"
#include "spritecode.h"

CTRANS::CTRANS() = default;

CTRANS::~CTRANS() {
    delete[] pTable;
    pTable = nullptr;
}

void CTRANS::Reset() {
    pMap = nullptr;
    nMapSerial = 0;
    nA = nB = -1;
}

int CTRANS::SetTrans(const CRGBMAP* pNewMap, int a, int b) {
    if (!pNewMap || b <= 0) {
        // Nothing sensible to draw with: the drawer draws nothing until a valid call.
        delete[] pTable;
        pTable = nullptr;
        Reset();
        return 0;
    }
    a = a < 0 ? 0 : a > b ? b : a;
    if (pTable && pNewMap == pMap && pNewMap->nSerial == nMapSerial && a == nA && b == nB)
        return 1;
    if (!pTable)
        pTable = new BYTE[256 * 256];
    ++nRebuilds;
    pMap = pNewMap;
    nMapSerial = pNewMap->nSerial;
    nA = a;
    nB = b;
    // The two ends keep indices exactly, so strength 0 leaves the picture as it was.
    if (a == 0 || a == b) {
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d)
                pTable[s * 256 + d] = static_cast<BYTE>(a == 0 ? d : s);
        return 1;
    }
    const PALENTRY* pPal = pNewMap->aPal;
    const int nRest = b - a;
    const int nHalf = b / 2;
    for (int s = 0; s < 256; ++s) {
        const int sr = a * pPal[s].peRed + nHalf;
        const int sg = a * pPal[s].peGreen + nHalf;
        const int sb = a * pPal[s].peBlue + nHalf;
        BYTE* pRow = pTable + s * 256;
        for (int d = 0; d < 256; ++d)
            pRow[d] = static_cast<BYTE>(pNewMap->Color((sr + nRest * pPal[d].peRed) / b,
                                                       (sg + nRest * pPal[d].peGreen) / b,
                                                       (sb + nRest * pPal[d].peBlue) / b));
    }
    return 1;
}

void CTRANS::SetBmp(CBMP* p) {
    pBmp = p;
}

void CTRANS::Put(int x, int y, const tagSSPR* pSpr) {
    if (!pTable || !pBmp)
        return;
    const BYTE* pT = pTable;
    ForEachClippedRun(pSpr, x, y, pBmp->ppLine, pBmp->nW, pBmp->nH,
                      [pT](BYTE* pDst, const BYTE* pSrc, int n) {
                          for (int i = 0; i < n; ++i)
                              pDst[i] = pT[pSrc[i] * 256 + pDst[i]];
                      });
}

void CTRANS::Bar(int x, int y, int w, int h, int nIndex) {
    if (!pTable || !pBmp || !pBmp->ppLine || nIndex < 0 || nIndex > 255 || w <= 0 || h <= 0)
        return;
    long long x0 = x, y0 = y, x1 = static_cast<long long>(x) + w,
              y1 = static_cast<long long>(y) + h;
    x0 = x0 < 0 ? 0 : x0;
    y0 = y0 < 0 ? 0 : y0;
    x1 = x1 > pBmp->nW ? pBmp->nW : x1;
    y1 = y1 > pBmp->nH ? pBmp->nH : y1;
    if (x0 >= x1 || y0 >= y1)
        return;
    const BYTE* pT = pTable + nIndex * 256;
    for (long long yy = y0; yy < y1; ++yy) {
        BYTE* pRow = pBmp->ppLine[yy];
        for (long long xx = x0; xx < x1; ++xx)
            pRow[xx] = pT[pRow[xx]];
    }
}
