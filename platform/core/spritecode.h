// Inside the library: walking the opaque runs of an encoded sprite, clipped to a bitmap.
#pragma once

#include "../bitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

constexpr size_t kSpriteHeader = 8; // width, height (16 bits each), total size (32 bits)
constexpr int kSpriteMaxSide = 32767;

// Copies a run of n opaque pixels. Runs are mostly short and of any length, so a run of up to
// 16 pixels with 16 bytes of room after its start on both sides is merged into the destination
// with byte masks, without a branch on its length; the bytes past the run are written back as
// they were.
inline void CopyRun(BYTE* pDst, const BYTE* pSrc, int n, int nRoom) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (n <= 16 && nRoom >= 16) {
        // The first k bytes of a word in memory are its low k bytes.
        const unsigned n0 = n < 8 ? static_cast<unsigned>(n) : 8u;
        const unsigned n1 = static_cast<unsigned>(n) - n0;
        const uint64_t m0 = n0 == 8 ? ~0ull : (1ull << (8 * n0)) - 1;
        const uint64_t m1 = n1 == 8 ? ~0ull : (1ull << (8 * n1)) - 1;
        uint64_t s0, s1, d0, d1;
        memcpy(&s0, pSrc, 8);
        memcpy(&s1, pSrc + 8, 8);
        memcpy(&d0, pDst, 8);
        memcpy(&d1, pDst + 8, 8);
        d0 = (s0 & m0) | (d0 & ~m0);
        d1 = (s1 & m1) | (d1 & ~m1);
        memcpy(pDst, &d0, 8);
        memcpy(pDst + 8, &d1, 8);
        return;
    }
#else
    (void)nRoom;
#endif
    memcpy(pDst, pSrc, static_cast<size_t>(n));
}

// Calls fn(pDst, pSrc, n) for every part of an opaque run that falls inside the w x h area of
// rows ppLine, with the sprite's top-left corner at (x, y); fn(pDst, pSrc, n, nRoom) when fn
// takes it, nRoom being how many bytes from pDst and from pSrc lie inside the row and the sprite.
// The sprite must have passed MakeSprite.
template <class FN>
inline void ForEachClippedRun(const tagSSPR* pSpr, int x, int y, BYTE* const* ppLine, int w, int h,
                              FN fn) {
    if (!pSpr || !ppLine)
        return;
    const int nW = pSpr->nW;
    const int nH = pSpr->nH;
    if (x >= w || y >= h || x + nW <= 0 || y + nH <= 0)
        return;
    const BYTE* pBase = reinterpret_cast<const BYTE*>(pSpr);
    uint32_t nSize;
    memcpy(&nSize, pBase + 4, 4);
    const BYTE* pEnd = pBase + nSize;
    const int y0 = y < 0 ? -y : 0;
    const int y1 = y + nH > h ? h - y : nH;
    const bool bClipX = x < 0 || x + nW > w;
    for (int sy = y0; sy < y1; ++sy) {
        uint32_t nOff;
        memcpy(&nOff, pBase + kSpriteHeader + 4u * sy, 4);
        const BYTE* p = pBase + nOff;
        uint16_t nRuns;
        memcpy(&nRuns, p, 2);
        p += 2;
        BYTE* pRow = ppLine[y + sy];
        int px = x;
        for (unsigned r = 0; r < nRuns; ++r) {
            uint16_t aRun[2];
            memcpy(aRun, p, 4);
            p += 4;
            px += aRun[0];
            int n = aRun[1];
            const BYTE* pSrc = p;
            p += n;
            int dx = px;
            px += n;
            if (bClipX) {
                if (dx >= w) // runs go left to right: the rest are past the right edge too
                    break;
                if (dx < 0) {
                    pSrc -= dx;
                    n += dx;
                    dx = 0;
                }
                if (dx + n > w)
                    n = w - dx;
                if (n <= 0)
                    continue;
            }
            if constexpr (std::is_invocable_v<FN, BYTE*, const BYTE*, int, int>) {
                const int nSrcRoom = static_cast<int>(pEnd - pSrc);
                const int nDstRoom = w - dx;
                fn(pRow + dx, pSrc, n, nSrcRoom < nDstRoom ? nSrcRoom : nDstRoom);
            } else {
                fn(pRow + dx, pSrc, n);
            }
        }
    }
}

// The dense copy: a sprite drawn mostly in short runs also keeps its picture as w x h indices and
// one opacity bit a pixel (rows of (w + 7) / 8 bytes, bit i of byte j for pixel 8j + i), after
// its encoded bytes in the same block; a row is then drawn in wide masked merges instead of run
// by run. MakeSprite decides, by how many runs the sprite has for its area.
struct tagSPRDENSE {
    const BYTE* pPixels = nullptr; // null when the sprite has no dense copy
    const BYTE* pMask = nullptr;   // followed by 8 readable bytes
    int nMaskPitch = 0;
};
tagSPRDENSE SpriteDense(const tagSSPR* pSpr);
// Bytes the dense copy adds to a sprite's block (0 without one), for memory figures.
size_t SpriteDenseBytes(const tagSSPR* pSpr);

// How sprites are drawn: by the processor's best way, or one way forced for tests and
// benchmarks. A forced dense way also gives every sprite made from then on a dense copy.
enum SPRDRAW { SPRDRAW_AUTO, SPRDRAW_RUNS, SPRDRAW_DENSE8, SPRDRAW_DENSE32 };
void SetSpriteDraw(SPRDRAW e);
bool HasDense32(); // the 32-byte way needs AVX2, checked at run time
// Draws a sprite that has a dense copy, clipped to the w x h rows; false (nothing drawn) when it
// has none or the runs are to be used.
bool PutDense(BYTE* const* ppLine, int w, int h, int x, int y, const tagSSPR* pSpr);
