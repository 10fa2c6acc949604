/*
 * Turns text into one-bit masks and paints masks onto a canvas. Text takes one of two ways:
 * UNIFONT loads a glyph file once and then renders UTF-8 strings 16 rows high, while TinyText uses
 * a built-in table of 3x5 letters. Both give a plain MASK, which PaintMask can colour with a
 * gradient, an outline and a shadow. A character without a glyph throws in either way, so a gap in
 * a font stops the run instead of leaving a hole in a picture.
 */
#include "glyphs.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace demo {

// Decodes UTF-8 without ever failing: a bad byte becomes U+FFFD and decoding goes on at the next
// byte.
std::vector<uint32_t> Utf8Codes(const std::string& s) {
    std::vector<uint32_t> r;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of bytes that follow the lead byte, or -1 if the byte can't start a
        // character.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the string is rejected here, before the loop below
        // reads its following bytes. The extra 1 lets a single byte character at the very end
        // through.
        if (n < 0 || i + n >= s.size() + (n == 0 ? 1 : 0)) {
            r.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. For C3 A9, n is 1, C3 leaves 3, and 3
        // shifted by 6 joined with 29 hex gives E9.
        uint32_t code = n == 0 ? c : c & (0x3F >> n);
        bool bOk = true;
        for (int k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            bOk = bOk && (d & 0xC0) == 0x80;
            code = (code << 6) | (d & 0x3F);
        }
        r.push_back(bOk ? code : 0xFFFD);
        // After a broken sequence just the lead byte is skipped, so a valid character right behind
        // it is still found.
        i += bOk ? n + 1 : 1;
    }
    return r;
}

// Reads lines of the form code:bits, both in hexadecimal, and throws if the file can't be opened,
// a glyph has the wrong size or no glyph is found. Lines without a colon are skipped.
UNIFONT::UNIFONT(const std::string& sPath) {
    std::ifstream in(sPath);
    if (!in)
        throw std::runtime_error(sPath + ": error: cannot open the Unifont glyph file");
    std::string sLine;
    int nLine = 0;
    while (std::getline(in, sLine)) {
        ++nLine;
        size_t nColon = sLine.find(':');
        if (nColon == std::string::npos)
            continue;
        std::string sBits = sLine.substr(nColon + 1);
        // Files with Windows line ends leave a carriage return here, which would break the length
        // check.
        if (!sBits.empty() && sBits.back() == '\r')
            sBits.pop_back();
        if (sBits.size() != 32 && sBits.size() != 64)
            throw std::runtime_error(sPath + ":" + std::to_string(nLine) +
                                     ": error: a glyph is neither 8x16 nor 16x16");
        GLYPH g;
        g.nW = sBits.size() == 32 ? 8 : 16;
        // One hex digit holds four pixels, so a row takes 2 digits at width 8 and 4 at width 16.
        // The leftmost pixel is the highest bit of the row.
        int nDigits = g.nW / 4;
        for (int row = 0; row < 16; ++row)
            g.aRow[row] = static_cast<uint16_t>(
                std::stoul(sBits.substr(static_cast<size_t>(row) * nDigits, nDigits), nullptr, 16));
        // A code that occurs twice keeps its last glyph.
        glyphs[static_cast<uint32_t>(std::stoul(sLine.substr(0, nColon), nullptr, 16))] = g;
    }
    if (glyphs.empty())
        throw std::runtime_error(sPath + ": error: no glyphs in the Unifont glyph file");
}

// The U+FFFD put in for bad bytes is looked up like any other code, so broken text throws too if
// the font lacks it.
const UNIFONT::GLYPH& UNIFONT::Glyph(uint32_t nCode) const {
    auto it = glyphs.find(nCode);
    if (it == glyphs.end())
        throw std::runtime_error("Unifont has no glyph for U+" + std::to_string(nCode));
    return it->second;
}

// Works in two passes: the first picks the columns each glyph uses and adds up the width, the
// second copies the pixels. Both must count gaps alike, or the pixels won't fit the mask. nGap
// counts only when bTight is set; otherwise glyphs keep their full cells.
MASK UNIFONT::Render(const std::string& sUtf8, bool bTight, int nGap) const {
    struct PLACED {
        const GLYPH* p;
        int nFrom, nTo; // columns used
    };
    std::vector<PLACED> a;
    int nW = 0;
    for (uint32_t code : Utf8Codes(sUtf8)) {
        const GLYPH& g = Glyph(code);
        PLACED pl{&g, 0, g.nW};
        if (bTight) {
            if (code == ' ') {
                // A space has no pixels to measure, so tight text gives it a fixed 3 columns.
                pl.nTo = 3;
            } else {
                int lo = g.nW, hi = -1;
                for (int row = 0; row < 16; ++row)
                    for (int col = 0; col < g.nW; ++col)
                        if (g.aRow[row] & (1u << (g.nW - 1 - col))) {
                            lo = std::min(lo, col);
                            hi = std::max(hi, col);
                        }
                // A glyph without any pixels leaves hi at -1 and keeps its full width. Otherwise
                // nTo is one past the last used column, so columns 1 to 6 give a width of 6.
                if (hi >= lo) {
                    pl.nFrom = lo;
                    pl.nTo = hi + 1;
                }
            }
        }
        if (!a.empty() && bTight)
            nW += nGap;
        nW += pl.nTo - pl.nFrom;
        a.push_back(pl);
    }
    MASK m(nW, 16);
    int x = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        if (k && bTight)
            x += nGap;
        const GLYPH& g = *a[k].p;
        for (int row = 0; row < 16; ++row)
            for (int col = a[k].nFrom; col < a[k].nTo; ++col)
                if (g.aRow[row] & (1u << (g.nW - 1 - col)))
                    m.Set(x + col - a[k].nFrom, row);
        x += a[k].nTo - a[k].nFrom;
    }
    return m;
}

namespace {

// Each glyph: five rows of three bits, top row first.
struct TINY {
    char c;
    const char* rows[5];
};
constexpr TINY kaTiny[] = {
    {'A', {"010", "101", "111", "101", "101"}}, {'B', {"110", "101", "110", "101", "110"}},
    {'C', {"011", "100", "100", "100", "011"}}, {'D', {"110", "101", "101", "101", "110"}},
    {'E', {"111", "100", "110", "100", "111"}}, {'F', {"111", "100", "110", "100", "100"}},
    {'G', {"011", "100", "101", "101", "011"}}, {'H', {"101", "101", "111", "101", "101"}},
    {'I', {"111", "010", "010", "010", "111"}}, {'J', {"001", "001", "001", "101", "010"}},
    {'K', {"101", "101", "110", "101", "101"}}, {'L', {"100", "100", "100", "100", "111"}},
    {'M', {"101", "111", "111", "101", "101"}}, {'N', {"110", "101", "101", "101", "101"}},
    {'O', {"010", "101", "101", "101", "010"}}, {'P', {"110", "101", "110", "100", "100"}},
    {'Q', {"010", "101", "101", "110", "011"}}, {'R', {"110", "101", "110", "101", "101"}},
    {'S', {"011", "100", "010", "001", "110"}}, {'T', {"111", "010", "010", "010", "010"}},
    {'U', {"101", "101", "101", "101", "111"}}, {'V', {"101", "101", "101", "101", "010"}},
    {'W', {"101", "101", "111", "111", "101"}}, {'X', {"101", "101", "010", "101", "101"}},
    {'Y', {"101", "101", "010", "010", "010"}}, {'Z', {"111", "001", "010", "100", "111"}},
    {'0', {"111", "101", "101", "101", "111"}}, {'1', {"010", "110", "010", "010", "111"}},
    {'2', {"110", "001", "010", "100", "111"}}, {'3', {"110", "001", "010", "001", "110"}},
    {'4', {"101", "101", "111", "001", "001"}}, {'5', {"111", "100", "110", "001", "110"}},
    {'6', {"011", "100", "111", "101", "111"}}, {'7', {"111", "001", "010", "010", "010"}},
    {'8', {"111", "101", "111", "101", "111"}}, {'9', {"111", "101", "111", "001", "110"}},
    {'!', {"010", "010", "010", "000", "010"}}, {'.', {"000", "000", "000", "000", "010"}},
    {'+', {"000", "010", "111", "010", "000"}}, {'-', {"000", "000", "111", "000", "000"}},
    {':', {"000", "010", "000", "010", "000"}}, {'/', {"001", "001", "010", "100", "100"}},
};

} // namespace

// Sets each character in a cell 4 wide, three columns and a gap. The table has capitals, digits
// and a few signs, so lower case letters throw.
MASK TinyText(const std::string& s) {
    // The last character needs no gap: three characters give 11 columns, and an empty string gives
    // 0.
    MASK m(static_cast<int>(s.size()) * 4 - (s.empty() ? 0 : 1), 5);
    for (size_t k = 0; k < s.size(); ++k) {
        if (s[k] == ' ')
            continue;
        const TINY* p = nullptr;
        for (const auto& t : kaTiny)
            if (t.c == s[k])
                p = &t;
        if (!p)
            throw std::runtime_error(std::string("the label font has no '") + s[k] + "'");
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (p->rows[row][col] == '1')
                    m.Set(static_cast<int>(k) * 4 + col, row);
    }
    return m;
}

// Paints shadow, outline and fill in that order, since each layer may cover the one before. A
// negative shadow or outline colour turns that layer off.
void PaintMask(CANVAS& c, const MASK& m, int x, int y, const TEXTSTYLE& s) {
    MASK grown = Grow(m);
    if (s.nShadow >= 0) {
        // With an outline the shadow is cast by the grown shape, so that it matches the outlined
        // letter.
        const MASK& sh = s.nOutline >= 0 ? grown : m;
        for (int j = 0; j < sh.nH; ++j)
            for (int i = 0; i < sh.nW; ++i)
                if (sh.Get(i, j))
                    c.Set(x + i + s.nShadowDx, y + j + s.nShadowDy, static_cast<BYTE>(s.nShadow));
    }
    if (s.nOutline >= 0)
        for (int j = -1; j <= m.nH; ++j)
            for (int i = -1; i <= m.nW; ++i) {
                bool b = m.Get(i - 1, j) || m.Get(i + 1, j) || m.Get(i, j - 1) || m.Get(i, j + 1) ||
                         m.Get(i, j);
                if (b && !m.Get(i, j))
                    c.Set(x + i, y + j, static_cast<BYTE>(s.nOutline));
            }
    for (int j = 0; j < m.nH; ++j)
        for (int i = 0; i < m.nW; ++i)
            if (m.Get(i, j)) {
                // The gradient runs from 0 in the top row to 1 in the bottom row; a mask one row
                // high uses 0 to avoid dividing by zero.
                double t = m.nH > 1 ? static_cast<double>(j) / (m.nH - 1) : 0;
                c.Set(x + i, y + j, s.fill.Dither(s.bFlipFill ? 1 - t : t, x + i, y + j));
            }
}

} // namespace demo
