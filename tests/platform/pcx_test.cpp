// PCX pictures: files of netpbm and ImageMagick load, ours open in them, bad files are refused.
#include "platform/bitmap.h"
#include "platform/display.h"
#include "platform/headless/headless.h"
#include "platform/core/pcx.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <sstream>

namespace {

using RGB = std::array<int, 3>;

// A picture as true colours, row by row from the top, without indices. Other programs may number
// the palette in their own way, so pictures that passed through them can only be compared by
// colour.
struct PICTURE {
    int w = 0, h = 0;
    std::vector<RGB> px;
};

// Writes the text form (P3), in which each component is a decimal number up to 255. The tools are
// given this as input, so no PCX code of ours takes part in making their files.
std::string Ppm(const PICTURE& p) {
    std::ostringstream s;
    s << "P3\n" << p.w << " " << p.h << "\n255\n";
    for (const RGB& c : p.px)
        s << c[0] << " " << c[1] << " " << c[2] << "\n";
    return s.str();
}

// Reads a binary PPM (P6, 8 bits) as netpbm and ImageMagick write it.
bool ParsePpm(const std::string& data, PICTURE& p) {
    std::istringstream in(data);
    std::string magic;
    int nMax = 0;
    in >> magic >> p.w >> p.h >> nMax;
    // Exactly one whitespace byte separates the header from the pixels. Reading on with >> would
    // also skip pixel bytes that happen to equal a space or newline, so the pixels are taken with
    // get().
    in.get();
    if (magic != "P6" || nMax != 255 || p.w <= 0 || p.h <= 0)
        return false;
    p.px.resize(static_cast<size_t>(p.w) * p.h);
    for (RGB& c : p.px)
        for (int& v : c)
            v = static_cast<unsigned char>(in.get());
    // A file that is too short makes get() fail and the stream false, so missing pixels are
    // reported here and not passed on as colours.
    return static_cast<bool>(in);
}

// The same seed gives the same colours on every platform, since the standard fixes the output of
// mt19937. With w 7 and 20 colours, pixel 8 takes colour (8 * 7 + 1) % 20 = 17. With one colour
// the picture is a single flat area.
PICTURE Colourful(int w, int h, int nColours, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<RGB> colours;
    for (int i = 0; i < nColours; ++i)
        colours.push_back({static_cast<int>(gen() % 256), static_cast<int>(gen() % 256),
                           static_cast<int>(gen() % 256)});
    PICTURE p{w, h, {}};
    for (int i = 0; i < w * h; ++i)
        p.px.push_back(colours[(i * 7 + i / w) % nColours]);
    return p;
}

// Goes through a shell because the commands redirect the output of the netpbm tools into files
// with ">".
RUNRESULT Shell(const std::string& sCommand) {
    return RunProgram("/bin/sh", {"-c", sCommand});
}

// The colours of a loaded bitmap, through the palette it came with.
PICTURE Seen(const CBMP& bmp, const CDDPALETTE* pPal) {
    PICTURE p{bmp.nW, bmp.nH, {}};
    for (int y = 0; y < bmp.nH; ++y)
        for (int x = 0; x < bmp.nW; ++x) {
            const PALENTRY& e = pPal->aEntry[bmp.ppLine[y][x]];
            p.px.push_back({e.peRed, e.peGreen, e.peBlue});
        }
    return p;
}

// A failed ASSERT leaves only this function, so the comparison stops at the first wrong pixel
// while the caller goes on and can still release its palettes. The size is checked first, as the
// loop indexes both pictures by want's length.
void ExpectSame(const PICTURE& got, const PICTURE& want) {
    ASSERT_EQ(got.w, want.w);
    ASSERT_EQ(got.h, want.h);
    for (size_t i = 0; i < want.px.size(); ++i)
        ASSERT_EQ(got.px[i], want.px[i]) << "pixel " << i % want.w << "," << i / want.w;
}

class PcxTest : public ::testing::Test {
  protected:
    // One of the tests sets up a display with InitDDraw. Resetting after each test keeps that
    // display from reaching the next one.
    void TearDown() override { headless::Reset(0); }
    // Loads a PCX, checks the picture against want and releases the palette.
    void LoadAndCompare(const std::string& sPath, const PICTURE& want) {
        CBMP bmp;
        CDDPALETTE* pPal = nullptr;
        ASSERT_EQ(bmp.LoadPcx(sPath.c_str(), pPal), 1) << sPath;
        ASSERT_NE(pPal, nullptr);
        // A count of 1 means the caller holds the sole reference to the palette that LoadPcx made,
        // and the Release below gives it up.
        EXPECT_EQ(pPal->nRef, 1u);
        ExpectSame(Seen(bmp, pPal), want);
        pPal->Release();
    }
    TempDir dir;
};

TEST_F(PcxTest, NetpbmPicturesLoadWithTheirPixelsAndPalette) {
    struct CASE {
        const char* pszWhat;
        PICTURE pic;
        const char* pszOptions;
    };
    // The number of colours decides how the tool packs the pixels, so each case reaches another
    // layout. Three colours would fit in fewer bits, hence the forced 8. A run holds at most 63
    // pixels, so a flat line of 300 needs several.
    const CASE aCase[] = {
        {"256 colours, odd width", Colourful(7, 5, 20, 1), ""},
        {"forced 8 bits", Colourful(6, 4, 3, 2), "-8bit"},
        {"16 colours in planes", Colourful(9, 3, 12, 3), ""},
        {"4 colours in planes", Colourful(5, 2, 4, 4), ""},
        {"two colours", Colourful(17, 3, 2, 5), ""},
        {"wide runs", Colourful(300, 2, 1, 6), "-8bit"},
    };
    for (const CASE& c : aCase) {
        SCOPED_TRACE(c.pszWhat);
        dir.Write("in.ppm", Ppm(c.pic));
        RUNRESULT r = Shell("ppmtopcx " + std::string(c.pszOptions) + " " + (dir / "in.ppm") +
                            " > " + (dir / "np.pcx"));
        ASSERT_EQ(r.nExit, 0) << r.sErr;
        LoadAndCompare(dir / "np.pcx", c.pic);
    }
}

TEST_F(PcxTest, ImageMagickPicturesLoadWithTheirPixelsAndPalette) {
    for (const PICTURE& pic :
         {Colourful(7, 5, 30, 7), Colourful(4, 6, 200, 8), Colourful(3, 1, 2, 9)}) {
        dir.Write("in.ppm", Ppm(pic));
        // "-type Palette" asks for an indexed picture. A true-colour PCX has three planes of 8
        // bits, a form the loader refuses.
        RUNRESULT r = Shell("convert " + (dir / "in.ppm") + " -type Palette " + (dir / "im.pcx"));
        ASSERT_EQ(r.nExit, 0) << r.sErr;
        LoadAndCompare(dir / "im.pcx", pic);
    }
}

TEST_F(PcxTest, OurPicturesOpenInNetpbmAndImageMagick) {
    // The widths 7 and 1 are odd and need a padding byte on each line, which must not show up as a
    // pixel. 320 x 200 gives runs longer than one code can hold.
    for (auto [w, h] : {std::pair{7, 5}, std::pair{320, 200}, std::pair{1, 1}, std::pair{64, 3}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        CBMP bmp(w, h);
        std::mt19937 gen(w * 31 + h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) // long runs and single bytes of every value
                bmp.ppLine[y][x] = static_cast<BYTE>(x < w / 2 ? y : gen() % 256);
        CDDPALETTE* pPal = new CDDPALETTE;
        // Red differs for each index, so no two indices share a colour and a wrong index cannot go
        // unnoticed. The blue value wraps at 256: entry 100 has 700 - 512 = 188.
        for (int i = 0; i < 256; ++i)
            pPal->aEntry[i] = PALENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                                       static_cast<BYTE>(i * 7), 0};
        ASSERT_EQ(bmp.SavePcx((dir / "ours.pcx").c_str(), pPal), 1);
        PICTURE want = Seen(bmp, pPal);

        RUNRESULT r = Shell("pcxtoppm " + (dir / "ours.pcx") + " > " + (dir / "np.ppm"));
        ASSERT_EQ(r.nExit, 0) << r.sErr;
        PICTURE np;
        ASSERT_TRUE(ParsePpm(ReadFile(dir / "np.ppm"), np));
        ExpectSame(np, want);

        r = Shell("convert " + (dir / "ours.pcx") + " " + (dir / "im.ppm"));
        ASSERT_EQ(r.nExit, 0) << r.sErr;
        PICTURE im;
        ASSERT_TRUE(ParsePpm(ReadFile(dir / "im.ppm"), im));
        ExpectSame(im, want);

        // And back into the library, with the very same indices.
        CBMP back;
        CDDPALETTE* pBack = nullptr;
        ASSERT_EQ(back.LoadPcx((dir / "ours.pcx").c_str(), pBack), 1);
        EXPECT_EQ(memcmp(pBack->aEntry, pPal->aEntry, sizeof(pPal->aEntry)), 0);
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(memcmp(back.ppLine[y], bmp.ppLine[y], w), 0);
        // The loaded palette and the one made above are separate objects, each with its own
        // reference to give up.
        pBack->Release();
        pPal->Release();
    }
}

TEST_F(PcxTest, PaletteComesFromTheDisplayObjectWhenThereIsOne) {
    CBMP bmp(3, 2);
    CDDPALETTE* pPal = nullptr;
    ASSERT_EQ(bmp.SavePcx((dir / "p.pcx").c_str(), pPal), 1); // no palette: grey levels
    ASSERT_TRUE(InitDDraw(nullptr, 320, 200, 8, 1));
    ASSERT_EQ(bmp.LoadPcx((dir / "p.pcx").c_str(), pPal), 1);
    ASSERT_NE(pPal, nullptr);
    // Saving with a null palette wrote grey levels, so entry 77 must hold 77 in its components.
    EXPECT_EQ(pPal->aEntry[77].peGreen, 77);
    // A result of 0 shows that this was the last reference: the display object made the palette
    // but keeps no hold on it.
    EXPECT_EQ(pPal->Release(), 0u);
}

TEST_F(PcxTest, CutOrDamagedFilesAreRefusedAndLeaveTheBitmap) {
    CBMP src(9, 4);
    // The values rise to 8 * 30 + 3 = 243, so the good file holds bytes of 0xC0 and more, which
    // have to be stored as runs. Some of the cuts can then fall between a run code and its value.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            src.ppLine[y][x] = static_cast<BYTE>(x * 30 + y);
    CDDPALETTE* pPal = nullptr;
    ASSERT_EQ(src.SavePcx((dir / "good.pcx").c_str(), pPal), 1);
    const std::string good = ReadFile(dir / "good.pcx");

    CBMP bmp(2, 2);
    bmp.Clear(7);
    auto refused = [&](const std::string& file, const std::string& sWhat) {
        dir.Write("bad.pcx", file);
        // Starts as a non-null pointer that is no palette, so finding null afterwards proves that
        // a failed load sets it. The old size and the 7 show that the bitmap was not touched
        // before the file had been accepted.
        CDDPALETTE* p = reinterpret_cast<CDDPALETTE*>(&bmp); // must be cleared
        EXPECT_EQ(bmp.LoadPcx((dir / "bad.pcx").c_str(), p), 0) << sWhat;
        EXPECT_EQ(p, nullptr) << sWhat;
        EXPECT_EQ(bmp.nW, 2) << sWhat;
        EXPECT_EQ(bmp.ppLine[1][1], 7) << sWhat;
    };
    // Cuts at each byte through the 128-byte header and the first pixel codes, then at every 13th
    // byte to keep the number of files down.
    for (size_t n = 0; n < good.size(); n += (n < 140 ? 1 : 13))
        refused(good.substr(0, n), "cut at " + std::to_string(n));
    auto patched = [&](size_t at, std::initializer_list<int> bytes) {
        std::string s = good;
        for (int b : bytes)
            s[at++] = static_cast<char>(b);
        return s;
    };
    refused(patched(0, {0x0B}), "not a PCX");
    refused(patched(2, {7}), "unknown encoding");
    refused(patched(3, {24}), "24 bits a pixel");
    refused(patched(65, {3}), "three planes of 8 bits");
    refused(patched(8, {0xFF, 0xFF}), "width out of range");
    // The good picture is 9 wide, so its xmax is 8, and an xmin of 9 lies just past it. In the
    // next case 4 bytes a line are too few for 9 pixels of 8 bits.
    refused(patched(4, {9, 0}), "xmin after xmax");
    refused(patched(66, {4, 0}), "bytes per line too few");
    // The palette is the last 768 bytes of the file and its marker the byte before them, hence 769
    // from the end.
    refused(patched(good.size() - 769, {0x0D}), "no palette marker");
    EXPECT_EQ(bmp.LoadPcx((dir / "missing.pcx").c_str(), pPal), 0);
}

TEST(PcxCodec, RunsThatSpillPastTheLastLineAreCut) {
    // A 4 x 1 picture whose single run claims 10 bytes, with the palette behind.
    std::vector<BYTE> file(128, 0);
    file[0] = 0x0A;
    file[1] = 5;
    file[2] = 1;
    file[3] = 8;
    // The header holds the last column, not the width: xmax 3 with xmin 0 makes 4 pixels, and ymax
    // left at 0 makes one line.
    file[8] = 3;
    file[65] = 1;
    file[66] = 4;
    // The top two bits mark a run and the low six give its length, so this byte is 0xCA. Four of
    // the ten 9s fill the line and the other six must be dropped, not written past the end of the
    // pixels.
    file.push_back(0xC0 | 10);
    file.push_back(9);
    file.push_back(0x0C);
    file.resize(file.size() + 768, 1);
    PCXPICTURE pic;
    std::string sError;
    ASSERT_TRUE(DecodePcx(file, pic, sError)) << sError;
    EXPECT_EQ(pic.aPixels, (std::vector<BYTE>{9, 9, 9, 9}));
    EXPECT_EQ(pic.nColors, 256);
}

// A 5 x 1 picture, so each line is padded to 6 bytes: a lone byte below 0xC0 is written as
// itself, a lone byte of 0xC0 or more and a repeat as runs; the header gives 72 dots an inch
// both ways.
TEST(PcxCodec, WrittenBytesAreTheShortestRunsAndTheHeaderNamesItsResolution) {
    // 0xC7 on its own would be read as a run code of length 7, so it has to be written as 0xC1
    // 0xC7. The three 9s take two bytes in place of three.
    const BYTE aPixels[5] = {5, 0xC7, 9, 9, 9};
    PALENTRY aPal[256] = {};
    std::vector<BYTE> file = EncodePcx(5, 1, aPixels, 5, aPal);
    ASSERT_GE(file.size(), 128u + 769u);
    EXPECT_EQ(std::vector<BYTE>(file.begin() + 12, file.begin() + 16),
              (std::vector<BYTE>{72, 0, 72, 0}));
    EXPECT_EQ(std::vector<BYTE>(file.begin() + 128, file.end() - 769),
              (std::vector<BYTE>{5, 0xC1, 0xC7, 0xC3, 9, 0}))
        << "5 alone, 0xC7 as a run of one, 9 three times, the padding byte alone";
    EXPECT_EQ(file[file.size() - 769], 0x0C);
}

TEST(PcxCodec, ReasonsNameTheFault) {
    PCXPICTURE pic;
    std::string sError;
    EXPECT_FALSE(DecodePcx(std::vector<BYTE>(10, 0), pic, sError));
    EXPECT_NE(sError.find("header"), std::string::npos);
    // A full-length header that passes the first check, so the refusal must come from its 3 planes
    // of 8 bits and say so.
    std::vector<BYTE> file(128, 0);
    file[0] = 0x0A;
    file[3] = 8;
    file[65] = 3;
    EXPECT_FALSE(DecodePcx(file, pic, sError));
    EXPECT_NE(sError.find("3 planes"), std::string::npos);
}

} // namespace
