// Colour operations on 256-entry palettes; the flags byte of an entry is never written.
#pragma once

#include "../platform/types.h"

// The grey level the game gives a colour.
inline int GreyLevel(int r, int g, int b) {
    return (30 * r + 59 * g + 11 * b) / 100;
}

inline void CopyColors(PALENTRY* pTo, const PALENTRY* pFrom) {
    for (int i = 0; i < 256; ++i) {
        pTo[i].peRed = pFrom[i].peRed;
        pTo[i].peGreen = pFrom[i].peGreen;
        pTo[i].peBlue = pFrom[i].peBlue;
    }
}

inline void FillColors(PALENTRY* pTo, BYTE r, BYTE g, BYTE b) {
    for (int i = 0; i < 256; ++i) {
        pTo[i].peRed = r;
        pTo[i].peGreen = g;
        pTo[i].peBlue = b;
    }
}

inline void GreyColors(PALENTRY* pTo, const PALENTRY* pFrom) {
    for (int i = 0; i < 256; ++i) {
        const BYTE v =
            static_cast<BYTE>(GreyLevel(pFrom[i].peRed, pFrom[i].peGreen, pFrom[i].peBlue));
        pTo[i].peRed = v;
        pTo[i].peGreen = v;
        pTo[i].peBlue = v;
    }
}
