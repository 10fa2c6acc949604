// The program's icon pictures, our own art, drawn as text: one character a pixel.
#pragma once

#include <cstdint>

struct ICONART {
    const char* pszName; // the resource name the program asks for
    int nW, nH;
    const char* const* apszRows; // nH rows of nW characters
    const char* pszKeys;         // the characters used, in the order of auRgba
    const uint32_t* auRgba;      // 0xRRGGBBAA for each key
};

// Null when there is no icon of that name.
const ICONART* FindIconArt(const char* pszName);
