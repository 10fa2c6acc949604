// See-through drawing: a 256 x 256 table gives the colour of every source pixel over every
// pixel beneath at one strength, built from the colour map only when the strength changes.
#include "../bitmap.h"
#include "spritecode.h"

#include <cstdint>
#include <utility>

namespace {

constexpr int kMaxB = 4096;

// CRGBMAP::Color for components already in 0..255, inlined: the rebuild makes 65536 look-ups.
inline BYTE Nearest(const CRGBMAP& map, int r, int g, int b) {
    constexpr int kShift = 8 - CRGBMAP::kGridBits;
    constexpr int kGrid = CRGBMAP::kGrid;
    const int nCell = ((r >> kShift) * kGrid + (g >> kShift)) * kGrid + (b >> kShift);
    const BYTE* p = map.pCandidates + map.pCellStart[nCell];
    const BYTE* pEnd = map.pCandidates + map.pCellStart[nCell + 1];
    BYTE nBest = *p;
    int nBestD = 1 << 30;
    for (; p < pEnd; ++p) {
        const PALENTRY& e = map.aPal[*p];
        const int dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
        const int d = dr * dr + dg * dg + db * db;
        nBest = d < nBestD ? *p : nBest;
        nBestD = d < nBestD ? d : nBestD;
    }
    return nBest;
}

} // namespace

CTRANS::CTRANS() = default;

CTRANS::~CTRANS() {
    delete[] pTable;
    pTable = nullptr;
    delete[] spare.pTable;
    spare.pTable = nullptr;
}

// Forgets what the tables were built for; the memory is kept for the next build.
void CTRANS::Reset() {
    pMap = spare.pMap = nullptr;
    nMapSerial = spare.nMapSerial = 0;
    nA = nB = spare.nA = spare.nB = -1;
}

int CTRANS::SetTrans(const CRGBMAP* pNewMap, int a, int b) {
    if (!pNewMap || b <= 0) {
        // Nothing sensible to draw with: the drawer draws nothing until a valid call.
        Reset();
        delete[] pTable;
        pTable = nullptr;
        return 0;
    }
    a = a < 0 ? 0 : a > b ? b : a;
    auto same = [&](const CRGBMAP* pM, DWORD nS, int nTa, int nTb) {
        return pM == pNewMap && nS == pNewMap->nSerial && nTa == a && nTb == b;
    };
    if (pTable && same(pMap, nMapSerial, nA, nB))
        return 1;
    // A table built for an earlier load of this same map can never be asked for again: it is
    // rebuilt where it is, unless the spare is what is asked for, and the spare stays spare. So
    // a drawer used at one strength holds one table however often the map is loaded.
    if (pTable && pMap == pNewMap && nMapSerial != pNewMap->nSerial &&
        !(spare.pTable && same(spare.pMap, spare.nMapSerial, spare.nA, spare.nB))) {
        Build(pNewMap, a, b);
        return 1;
    }
    // The table in use becomes the spare; the old spare is either what is asked for or is
    // rebuilt into it.
    std::swap(pTable, spare.pTable);
    std::swap(pMap, spare.pMap);
    std::swap(nMapSerial, spare.nMapSerial);
    std::swap(nA, spare.nA);
    std::swap(nB, spare.nB);
    if (pTable && same(pMap, nMapSerial, nA, nB))
        return 1;
    Build(pNewMap, a, b);
    return 1;
}

void CTRANS::Build(const CRGBMAP* pNewMap, int a, int b) {
    if (!pTable)
        pTable = new BYTE[256 * 256];
    ++nRebuilds;
    pMap = pNewMap;
    nMapSerial = pNewMap->nSerial;
    nA = a;
    nB = b;
    // Very fine strengths are kept to 1/4096 steps, so the sums below stay in 32 bits.
    if (b > kMaxB) {
        a = static_cast<int>((static_cast<long long>(a) * kMaxB + b / 2) / b);
        b = kMaxB;
    }
    // The two ends keep indices exactly, so strength 0 leaves the picture as it was.
    if (a == 0 || a == b) {
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d)
                pTable[s * 256 + d] = static_cast<BYTE>(a == 0 ? d : s);
        return;
    }
    const PALENTRY* pPal = pNewMap->aPal;
    const int nRest = b - a;
    const int nHalf = b / 2;
    // x / b as a multiply: exact for every x below 2^32 / b, and x stays below 256 * b.
    const uint64_t nInv = (uint64_t{1} << 32) / static_cast<unsigned>(b) + 1;
    auto div = [nInv](int x) { return static_cast<int>((static_cast<uint64_t>(x) * nInv) >> 32); };
    int aRestR[256], aRestG[256], aRestB[256];
    for (int d = 0; d < 256; ++d) {
        aRestR[d] = nRest * pPal[d].peRed;
        aRestG[d] = nRest * pPal[d].peGreen;
        aRestB[d] = nRest * pPal[d].peBlue;
    }
    for (int s = 0; s < 256; ++s) {
        const int sr = a * pPal[s].peRed + nHalf;
        const int sg = a * pPal[s].peGreen + nHalf;
        const int sb = a * pPal[s].peBlue + nHalf;
        BYTE* pRow = pTable + s * 256;
        for (int d = 0; d < 256; ++d)
            pRow[d] =
                Nearest(*pNewMap, div(sr + aRestR[d]), div(sg + aRestG[d]), div(sb + aRestB[d]));
    }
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
