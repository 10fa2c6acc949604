// Letters for the demo's pictures: GNU Unifont's glyphs (8x16 and 16x16) read from its .hex
// file, and a tiny 3x5 pixel font of our own for the status display's labels.
#pragma once

#include "paint.h"

#include <map>
#include <string>

namespace demo {

class UNIFONT {
  public:
    // Reads the .hex file; throws std::runtime_error naming the file on failure.
    explicit UNIFONT(const std::string& sPath);
    // The text (UTF-8) as a mask, one pixel a glyph pixel. With bTight the blank columns at
    // both sides of each glyph are dropped and nGap columns put between glyphs.
    MASK Render(const std::string& sUtf8, bool bTight = false, int nGap = 1) const;

  private:
    struct GLYPH {
        int nW = 8;
        uint16_t aRow[16] = {};
    };
    const GLYPH& Glyph(uint32_t nCode) const;
    std::map<uint32_t, GLYPH> glyphs;
    GLYPH blank;
};

// Decodes UTF-8 into code points (bad bytes become U+FFFD).
std::vector<uint32_t> Utf8Codes(const std::string& s);

// The 3x5 label font: capitals, digits and a few signs; 4 pixels a character with the gap.
MASK TinyText(const std::string& sAscii);

// Paints a mask into a canvas at (x, y): fill colour by the row (a vertical gradient over the
// mask's height, dithered), optionally with an outline and a drop shadow.
struct TEXTSTYLE {
    RAMP fill; // top to bottom
    bool bFlipFill = false;
    int nOutline = -1; // palette index or -1
    int nShadow = -1;  // palette index or -1
    int nShadowDx = 1, nShadowDy = 1;
};
void PaintMask(CANVAS& c, const MASK& m, int x, int y, const TEXTSTYLE& style);

} // namespace demo
