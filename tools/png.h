// PNG files through libpng, for screenshots and the picture tools.
#pragma once

#include "../platform/types.h"

#include <string>
#include <vector>

// A picture as read from a PNG file: either indexed (one palette index a pixel, with its palette)
// or RGBA (four bytes a pixel: red, green, blue, alpha).
struct PNGPICTURE {
    int nW = 0;
    int nH = 0;
    bool bIndexed = false;
    std::vector<BYTE> aPixels;      // row after row, nW (indexed) or 4 * nW (RGBA) bytes a row
    std::vector<PALENTRY> aPalette; // indexed only: the file's palette entries, at most 256
    std::vector<BYTE> aAlpha;       // indexed only: alpha of each palette entry (255 = opaque)
};

// Reads a PNG file. Palette pictures of any bit depth and grey pictures of up to 8 bits stay
// indexed (a grey picture gets a grey ramp for its palette, so the index is the grey level);
// every other kind becomes RGBA. Returns false with a message naming the file on failure.
bool ReadPng(const std::string& sPath, PNGPICTURE& picture, std::string& sError);

// Writes an 8-bit indexed picture with its 256-colour palette; palette entry nTransparent, when
// it is 0..255, is marked see-through. Writes to a temporary file and renames it, so no
// half-written file is left. Returns false with a message on failure.
bool WritePngIndexed(const std::string& sPath, int nW, int nH, const BYTE* pPixels,
                     const PALENTRY* pPalette, std::string& sError, int nTransparent = -1);
// Writes a picture of four bytes a pixel (red, green, blue, alpha), the same way.
bool WritePngRgba(const std::string& sPath, int nW, int nH, const BYTE* pPixels,
                  std::string& sError);
