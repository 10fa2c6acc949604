// The bitmap font: glyphs from Unifont, outlines, double-byte characters, bad text, clipping.
#include "draw_helpers.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

// Three different values, so that glyph body, outline and untouched background can be told apart
// in every comparison.
constexpr BYTE kText = 15, kOutline = 8, kBack = 1;
const std::string kFontPath = std::string(QUILL_BINARY_DIR) + "/share/Tavu.Fnt";

// Glyph rows of the given code points, read straight from Unifont's hex file.
std::map<unsigned, std::vector<unsigned>> UnifontRows(const std::set<unsigned>& cps) {
    // Code points that are not found get no entry. If the file cannot be opened the loop never
    // runs and the map stays empty, which SetUp reports through its count.
    std::map<unsigned, std::vector<unsigned>> out;
    std::ifstream in("/usr/share/unifont/unifont.hex");
    std::string line;
    while (std::getline(in, line)) {
        unsigned cp = std::stoul(line.substr(0, line.find(':')), nullptr, 16);
        if (!cps.count(cp))
            continue;
        std::string hex = line.substr(line.find(':') + 1);
        // A glyph has 16 rows: 64 hex digits make four a row, 16 pixels wide, and otherwise it is
        // two a row, 8 pixels wide.
        const int nDigits = hex.size() == 64 ? 4 : 2;
        std::vector<unsigned> rows;
        for (int r = 0; r < 16; ++r) {
            unsigned v = std::stoul(hex.substr(r * nDigits, nDigits), nullptr, 16);
            // A narrow row moves to the high byte, so 0x18 becomes 0x1800 and both widths can be
            // drawn by the same loop.
            rows.push_back(nDigits == 2 ? v << 8 : v); // bit 15 is the leftmost pixel
        }
        out[cp] = rows;
    }
    return out;
}

// The picture a line must give: body pixels in the text colour, the one-pixel ring around the
// whole line's bodies in the outline colour.
std::vector<BYTE> Render(int w, int h, int x, int y,
                         const std::vector<std::pair<int, std::vector<unsigned>>>& glyphs) {
    // Positions are kept even when they lie outside the picture, because a body pixel at column -1
    // still puts outline into column 0.
    std::set<std::pair<int, int>> body;
    for (auto& [gx, rows] : glyphs)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                if ((rows[r] >> (15 - c)) & 1)
                    body.insert({x + gx + c, y + r});
    std::vector<BYTE> px(w * h, kBack);
    for (auto [bx, by] : body)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (bx + dx >= 0 && bx + dx < w && by + dy >= 0 && by + dy < h)
                    px[(by + dy) * w + bx + dx] = kOutline;
    // The bodies go on in a second pass, after all the outlines. In a single pass the ring of one
    // pixel would cover the body of its neighbour.
    for (auto [bx, by] : body)
        if (bx >= 0 && bx < w && by >= 0 && by < h)
            px[by * w + bx] = kText;
    return px;
}

// The font path travels through an environment variable that SetUp sets, so each test makes its
// CFONT inside its body. Reading Unifont separately gives the tests expected pictures that do not
// depend on the font file being tested.
class FontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("QUILLOBAR_FONT", kFontPath.c_str(), 1);
        glyph = UnifontRows({0x41, 0x42, 0xAC00, 0xD55C, 0xAE00, 0xB7, 0xFFFD, 0x20});
        ASSERT_EQ(glyph.size(), 8u) << "Unifont's glyphs are missing";
    }
    // Also clears whatever path a test has set itself, so nothing carries over to the next one.
    void TearDown() override { unsetenv("QUILLOBAR_FONT"); }
    std::vector<BYTE> Draw(CFONT& font, int w, int h, int x, int y, const char* psz) {
        // This bitmap is gone when Draw returns, so a test that goes on drawing with the same font
        // must call SetBmp again first.
        CBMP bmp(w, h);
        bmp.Clear(kBack);
        font.SetBmp(&bmp);
        font.SetColor(kText);
        font.PutsOutLine(x, y, psz, kOutline);
        return Pixels(bmp);
    }
    // A double-cell glyph of two 8-pixel halves side by side.
    std::vector<unsigned> Twice(unsigned cp) {
        // Needs a narrow glyph, whose low byte is empty: the row 0x1800 becomes 0x1818.
        std::vector<unsigned> rows;
        for (unsigned v : glyph[cp])
            rows.push_back(v | (v >> 8));
        return rows;
    }
    std::map<unsigned, std::vector<unsigned>> glyph;
};

TEST_F(FontTest, HangulDrawsUnifontsGlyphsInTwoCells) {
    CFONT font;
    ASSERT_NE(font.pGlyphs, nullptr) << kFontPath;
    // "A가한글B" (A, ga, han, geul, B)
    auto got = Draw(font, 80, 20, 2, 2,
                    "A\xB0\xA1\xC7\xD1\xB1\xDB"
                    "B");
    // The offsets add up the cell widths: 8 pixels for a Latin letter and 16 for a Hangul
    // syllable, giving 0, 8, 24, 40 and 56.
    auto want = Render(80, 20, 2, 2,
                       {{0, glyph[0x41]},
                        {8, glyph[0xAC00]},
                        {24, glyph[0xD55C]},
                        {40, glyph[0xAE00]},
                        {56, glyph[0x42]}});
    EXPECT_EQ(got, want);
}

TEST_F(FontTest, NarrowCharacterOfAPairIsCentredInItsTwoCells) {
    CFONT font;
    std::vector<unsigned> centred;
    // Half of the 8 spare pixels go on the left, hence the shift by 4. The letter after it at 16
    // shows that the pair still advances by two full cells.
    for (unsigned v : glyph[0xB7])
        centred.push_back(v >> 4);
    EXPECT_EQ(Draw(font, 40, 20, 1, 1,
                   "\xA1\xA4"
                   "A"),
              Render(40, 20, 1, 1, {{0, centred}, {16, glyph[0x41]}}));
}

TEST_F(FontTest, BadOrCutSequencesDrawTheReplacementAndStopAtTheEnd) {
    CFONT font;
    const auto& bad = glyph[0xFFFD];
    // The bytes to draw, and the glyphs expected with their x offsets from the start of the line.
    struct CASE {
        std::string text;
        std::vector<std::pair<int, std::vector<unsigned>>> glyphs;
    };
    // A lead byte before a space takes one cell and leaves the space its own, while the
    // meaningless pair is consumed whole and its replacement fills two cells. In both cases the A
    // lands at 16.
    const CASE aCase[] = {
        {"\xB0", {{0, bad}}},                      // cut after the lead byte
        {"A\xB0", {{0, glyph[0x41]}, {8, bad}}},   // cut at the end of a line
        {"\xB0 A", {{0, bad}, {16, glyph[0x41]}}}, // lead byte then a space
        {"\xB0\x5B"
         "A",
         {{0, Twice(0xFFFD)}, {16, glyph[0x41]}}}, // a pair that means nothing
        {"\x80\xFF", {{0, bad}, {8, bad}}},        // bytes that start nothing
    };
    for (const CASE& c : aCase) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // The text in a buffer of exactly its size: reading past its end is caught by the
        // sanitizer build.
        std::unique_ptr<char[]> buf(new char[c.text.size() + 1]);
        // The extra byte is the terminating zero, the only thing that marks the end of a text cut
        // after its lead byte.
        memcpy(buf.get(), c.text.c_str(), c.text.size() + 1);
        EXPECT_EQ(Draw(font, 40, 20, 3, 2, buf.get()), Render(40, 20, 3, 2, c.glyphs));
    }
}

TEST_F(FontTest, TextIsClippedOnEverySide) {
    CFONT font;
    // The literal is split because A and B are hex digits and would otherwise be read as part of
    // the \xD1 escape.
    const char* psz = "\xC7\xD1"
                      "AB\xB0\xA1";
    // Drawn onto a big picture, the part inside a small one must match it exactly.
    const int W = 30, H = 12, kOff = 40;
    // The empty text only gives big its type and a first value; each round below replaces it.
    auto big = Draw(font, W + 2 * kOff, H + 2 * kOff, 0, 0, "");
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {-9, 0}, {20, 3}, {4, -10}, {4, 5}, {-40, -20}, {35, 0}, {0, 13}, {-100000, 0}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        big = Draw(font, W + 2 * kOff, H + 2 * kOff, x + kOff, y + kOff, psz);
        GuardedBitmap g(W, H);
        // A guarded bitmap starts in its own ground colour, so it is cleared to the background
        // that the big picture has.
        g.bmp.Clear(kBack);
        font.SetBmp(&g.bmp);
        font.SetColor(kText);
        font.PutsOutLine(x, y, psz, kOutline);
        std::vector<BYTE> want;
        // Copies the 30 x 12 window out of the 110-pixel-wide big picture. Its pixel (0, 0) is at
        // index 40 * 110 + 40 = 4440.
        for (int yy = 0; yy < H; ++yy)
            for (int xx = 0; xx < W; ++xx)
                want.push_back(big[(yy + kOff) * (W + 2 * kOff) + xx + kOff]);
        EXPECT_EQ(Pixels(g.bmp), want);
        EXPECT_TRUE(g.GuardsIntact());
    }
}

TEST_F(FontTest, TextAtTheEndsOfTheCoordinateRangeDrawsNothing) {
    CFONT font;
    // The places just short of kMax begin inside the int range, but the 8-pixel width or 16-row
    // height of a glyph takes them past its end.
    const int kMax = 2147483647, kMin = -2147483647 - 1;
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {kMax, 0}, {kMin, 0}, {0, kMax}, {0, kMin}, {kMax - 3, kMax - 3}, {0, kMax - 10}}) {
        GuardedBitmap g(30, 20);
        auto before = Pixels(g.bmp);
        font.SetBmp(&g.bmp);
        font.PutsOutLine(x, y, "AB\xC7\xD1", kOutline);
        EXPECT_EQ(Pixels(g.bmp), before) << x << "," << y;
        EXPECT_TRUE(g.GuardsIntact());
    }
}

TEST_F(FontTest, WithoutAFontFileTextDrawsNothing) {
    TempDir dir;
    auto blank = std::vector<BYTE>(40 * 20, kBack);
    // Replaces the path from SetUp. The variable is set before each CFONT below is made, because
    // the font is loaded on construction, as the null pGlyphs right after it shows.
    setenv("QUILLOBAR_FONT", (dir / "none.Fnt").c_str(), 1);
    CFONT missing;
    EXPECT_EQ(missing.pGlyphs, nullptr);
    EXPECT_EQ(Draw(missing, 40, 20, 0, 0, "AB"), blank);
    // A cut font file is not used either.
    std::string sFont = ReadFile(kFontPath);
    dir.Write("cut.Fnt", sFont.substr(0, sFont.size() / 2));
    setenv("QUILLOBAR_FONT", (dir / "cut.Fnt").c_str(), 1);
    CFONT cut;
    EXPECT_EQ(Draw(cut, 40, 20, 0, 0, "AB"), blank);
    std::string sWrong = sFont;
    // Only the first byte changes and the length stays right, so this file has to be refused for
    // its content, unlike the cut one.
    sWrong[0] = 'X';
    dir.Write("wrong.Fnt", sWrong);
    setenv("QUILLOBAR_FONT", (dir / "wrong.Fnt").c_str(), 1);
    CFONT wrong;
    EXPECT_EQ(Draw(wrong, 40, 20, 0, 0, "AB"), blank);
}

TEST_F(FontTest, NothingToDrawOnIsHarmless) {
    CFONT font;
    // This call and the one on a bitmap without rows have no picture to compare: they pass by
    // returning. Only the null text at the end is checked against a blank bitmap.
    font.PutsOutLine(0, 0, "AB", kOutline); // no bitmap yet
    CBMP unlocked;
    font.SetBmp(&unlocked);
    font.PutsOutLine(0, 0, "AB", kOutline);
    CBMP bmp(10, 10);
    bmp.Clear(kBack);
    font.SetBmp(&bmp);
    font.PutsOutLine(0, 0, nullptr, kOutline);
    EXPECT_EQ(Pixels(bmp), std::vector<BYTE>(100, kBack));
}

} // namespace
