// Inside the library: walking the opaque runs of an encoded sprite, clipped to a bitmap.
#pragma once

#include "bitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr size_t kSpriteHeader = 8; // width, height (16 bits each), total size (32 bits)
constexpr int kSpriteMaxSide = 32767;

// Calls fn(pDst, pSrc, n) for every part of an opaque run that falls inside the w x h area of
// rows ppLine, with the sprite's top-left corner at (x, y). The sprite must have passed
// MakeSprite.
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
            fn(pRow + dx, pSrc, n);
        }
    }
}
