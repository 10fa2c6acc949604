// 8-bit bitmaps with their row tables.
#include "bitmap.h"
#include "spritecode.h"

#include <cstring>

// Owns a block of 8-bit pixels and draws into it through a table of row pointers. Create makes
// both, and every drawing method goes through ppLine, never pBits. The Put methods clip to the
// bitmap, so callers may pass positions partly or wholly outside it.
CBMP::CBMP() = default;

CBMP::CBMP(int w, int h) {
    Create(w, h);
}

CBMP::~CBMP() {
    delete[] pBits;
    delete[] ppLine;
}

// The old pixels go first, so a refused size leaves an empty bitmap and returns 0. New pixels
// start at 0.
int CBMP::Create(int w, int h) {
    delete[] pBits;
    delete[] ppLine;
    pBits = nullptr;
    ppLine = nullptr;
    nW = nH = nPitch = 0;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return 0;
    nW = w;
    nH = h;
    nPitch = w;
    pBits = new BYTE[static_cast<size_t>(w) * h]();
    ppLine = new BYTE*[h];
    for (int y = 0; y < h; ++y)
        ppLine[y] = pBits + static_cast<size_t>(y) * w;
    return 1;
}

void CBMP::Clear(int nIndex) {
    if (!ppLine)
        return;
    for (int y = 0; y < nH; ++y)
        memset(ppLine[y], nIndex & 0xFF, nW);
}

void CBMP::Put(int x, int y, const CBMP* pSrc) {
    if (!pSrc || !pSrc->ppLine || !ppLine)
        return;
    if (x >= nW || y >= nH || x <= -pSrc->nW || y <= -pSrc->nH)
        return;
    // At x = -3 a source 10 wide starts at its column 3, and 7 pixels land from column 0 on.
    int x0 = x < 0 ? -x : 0;
    int y0 = y < 0 ? -y : 0;
    int x1 = pSrc->nW;
    int y1 = pSrc->nH;
    if (x + x1 > nW)
        x1 = nW - x;
    if (y + y1 > nH)
        y1 = nH - y;
    if (x0 >= x1)
        return;
    for (int sy = y0; sy < y1; ++sy)
        memcpy(ppLine[y + sy] + x + x0, pSrc->ppLine[sy] + x0, x1 - x0);
}

void CBMP::Put(int x, int y, const tagSSPR* pSpr) {
    ForEachClippedRun(pSpr, x, y, ppLine, nW, nH,
                      [](BYTE* pDst, const BYTE* pSrc, int n) { memcpy(pDst, pSrc, n); });
}

void CBMP::Put(int x, int y, const tagSSPR* pSpr, const BYTE* pTable) {
    if (!pTable) {
        Put(x, y, pSpr);
        return;
    }
    ForEachClippedRun(pSpr, x, y, ppLine, nW, nH, [pTable](BYTE* pDst, const BYTE* pSrc, int n) {
        for (int i = 0; i < n; ++i)
            pDst[i] = pTable[pSrc[i]];
    });
}
