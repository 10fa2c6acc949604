// ZSoft PCX pictures: the subset read and written is in docs/formats.md.
#pragma once

#include "../types.h"

#include <string>
#include <vector>

struct PCXPICTURE {
    int nW = 0;
    int nH = 0;
    std::vector<BYTE> aPixels; // nW x nH palette indices, row after row
    PALENTRY aPal[256] = {};   // flags bytes 0; unused entries black
    int nColors = 0;           // entries the file defines: 2, 4, 8, 16 or 256
};

// Decodes a whole PCX file. False with a reason when it is not a picture this reader takes or
// is cut short.
bool DecodePcx(const std::vector<BYTE>& file, PCXPICTURE& pic, std::string& sError);
// Encodes an 8-bit picture with a 256-colour palette (version 5, run-length encoded).
std::vector<BYTE> EncodePcx(int nW, int nH, const BYTE* pPixels, int nPitch, const PALENTRY* pPal);
