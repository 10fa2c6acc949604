// The bitmap font: code-page-949 text in 8 x 16 cells with a one-pixel outline.
#include "../bitmap.h"
#include "fontfile.h"
#include "libfile.h"
#include "paths.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool WellFormed(const std::vector<BYTE>& data) {
    return data.size() == kFontFileSize && memcmp(data.data(), kabFontMagic, 4) == 0 &&
           (data[4] | (data[5] << 8)) == kFontVersion && data[6] == kFontCellW &&
           data[7] == kFontCellH;
}

// One character of the text: its glyph rows as 16-bit masks (bit 15 the leftmost pixel).
struct CHAR {
    const BYTE* pRows;
    int nCells;
};

CHAR NextChar(const BYTE* pGlyphs, const BYTE*& p) {
    const BYTE b = p[0];
    // The second byte is only looked at when the first is not the end, so the NUL is never
    // passed.
    if (b >= kFontLeadFirst && b <= kFontLeadLast && p[1] >= kFontTrailFirst &&
        p[1] <= kFontTrailLast) {
        size_t nIndex =
            static_cast<size_t>(b - kFontLeadFirst) * kFontTrails + (p[1] - kFontTrailFirst);
        p += 2;
        return {pGlyphs + kFontHeader + kFontSingleBytes + nIndex * kFontDoubleGlyph, 2};
    }
    p += 1;
    return {pGlyphs + kFontHeader + static_cast<size_t>(b) * kFontCellH, 1};
}

// Row r of a glyph with one column of margin on each side: column c (-1 to 16) is bit 16 - c.
unsigned RowMask(const CHAR& c, int r) {
    if (r < 0 || r >= kFontCellH)
        return 0;
    unsigned m = c.nCells == 2 ? (c.pRows[2 * r] << 8) | c.pRows[2 * r + 1] : c.pRows[r] << 8;
    return m << 1;
}

void PutRow(CBMP* pBmp, int x, int y, unsigned mask, BYTE bColor) {
    if (!mask || y < 0 || y >= pBmp->nH)
        return;
    BYTE* pRow = pBmp->ppLine[y];
    for (int c = -1; c <= 16; ++c)
        if ((mask >> (16 - c)) & 1) {
            const int px = x + c;
            if (px >= 0 && px < pBmp->nW)
                pRow[px] = bColor;
        }
}

} // namespace

CFONT::CFONT() {
    std::vector<BYTE> data;
    for (const std::string& s : FontCandidates())
        if (ReadDiskFile(s, data, kFontFileSize) && WellFormed(data))
            break;
    if (!WellFormed(data))
        return;
    pGlyphs = new BYTE[data.size()];
    memcpy(pGlyphs, data.data(), data.size());
    nGlyphBytes = static_cast<long>(data.size());
}

CFONT::~CFONT() {
    delete[] pGlyphs;
    pGlyphs = nullptr;
    nGlyphBytes = 0;
}

void CFONT::SetBmp(CBMP* p) {
    pBmp = p;
}

void CFONT::SetColor(int nIndex) {
    nColor = nIndex;
}

void CFONT::PutsOutLine(int x, int y, const char* pszText, int nOutline) {
    if (!pGlyphs || !pBmp || !pBmp->ppLine || !pszText)
        return;
    // Wholly above or below, outline included (also keeps y + row inside int).
    if (y > pBmp->nH || y < -kFontCellH - 1)
        return;
    const BYTE* pText = reinterpret_cast<const BYTE*>(pszText);
    // Outlines of the whole line first, so no outline covers a neighbouring character.
    for (int nPass = 0; nPass < 2; ++nPass) {
        const BYTE bColor = static_cast<BYTE>(nPass == 0 ? nOutline : nColor);
        int cx = x;
        for (const BYTE* p = pText; *p;) {
            CHAR c = NextChar(pGlyphs, p);
            if (cx > pBmp->nW)
                break;
            if (cx + kFontCellW * c.nCells >= 0) {
                for (int r = -1; r <= kFontCellH; ++r) {
                    unsigned mask = RowMask(c, r);
                    if (nPass == 0) {
                        mask = 0;
                        for (int k = r - 1; k <= r + 1; ++k) {
                            unsigned m = RowMask(c, k);
                            mask |= m | (m << 1) | (m >> 1);
                        }
                    }
                    PutRow(pBmp, cx, y + r, mask, bColor);
                }
            }
            cx += kFontCellW * c.nCells;
        }
    }
}
