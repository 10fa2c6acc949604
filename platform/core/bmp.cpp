// 8-bit bitmaps with their row tables.
#include "../bitmap.h"
#include "spritecode.h"

#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// This makes the masked path available to the build; HasMaskedMoves still decides at run time
// whether the processor can take it.
#define QUILL_MASKED_RUNS 1
#endif

CBMP::CBMP() = default;

CBMP::CBMP(int w, int h) {
    Create(w, h);
}

CBMP::~CBMP() {
    delete[] pBits;
    delete[] ppLine;
}

// The old pixels and row table go before the size is checked, so a refused size leaves an empty
// bitmap with a null ppLine, which Clear and Put test for. Returns 1 when the bitmap was made and
// 0 when the size was refused.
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
    // The trailing () zeroes the pixels, so a new bitmap starts filled with index 0.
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
    // Leaves early when no pixel can land. It also bounds x and y from both sides, so the
    // negations and sums below cannot overflow.
    if (x >= nW || y >= nH || x <= -pSrc->nW || y <= -pSrc->nH)
        return;
    // x0 to x1 and y0 to y1 are the part of the source that lands inside. For x = -3, a source 10
    // wide and a target 5 wide, x0 is 3 and x1 becomes 5 + 3 = 8: five pixels go to columns 0 to
    // 4.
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

#ifdef QUILL_MASKED_RUNS
namespace {

// Where the processor has byte-masked moves, a run of up to 16 pixels is one masked load and
// one masked store: no branch on its length and no read of the destination.
__attribute__((target("avx512bw,avx512vl,bmi2"))) void
PutMasked(BYTE* const* ppLine, int nW, int nH, int x, int y, const tagSSPR* pSpr) {
    ForEachClippedRun(
        pSpr, x, y, ppLine, nW, nH,
        [](BYTE * pDst, const BYTE* pSrc, int n) __attribute__((target("avx512bw,avx512vl,bmi2"))) {
            if (n <= 16) {
                // The mask has its lowest n bits set: n = 5 gives 0x001F, so five bytes are loaded
                // and stored and the destination bytes after them stay untouched.
                const __mmask16 m = static_cast<__mmask16>(_bzhi_u32(0xFFFF, n));
                _mm_mask_storeu_epi8(pDst, m, _mm_maskz_loadu_epi8(m, pSrc));
            } else {
                memcpy(pDst, pSrc, static_cast<size_t>(n));
            }
        });
}

bool HasMaskedMoves() {
    // The processor is asked once; later calls reuse the stored answer.
    static const bool b = __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2");
    return b;
}

} // namespace
#endif

// PutDense gets the first try and its true ends the call. Otherwise the runs are drawn with masked
// moves where supported, or else through CopyRun.
void CBMP::Put(int x, int y, const tagSSPR* pSpr) {
    if (PutDense(ppLine, nW, nH, x, y, pSpr))
        return;
#ifdef QUILL_MASKED_RUNS
    if (HasMaskedMoves()) {
        PutMasked(ppLine, nW, nH, x, y, pSpr);
        return;
    }
#endif
    ForEachClippedRun(
        pSpr, x, y, ppLine, nW, nH,
        [](BYTE* pDst, const BYTE* pSrc, int n, int nRoom) { CopyRun(pDst, pSrc, n, nRoom); });
}

// Draws each sprite pixel as pTable[pixel], so the table needs an entry for every index the sprite
// uses. A null table means a plain Put.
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
