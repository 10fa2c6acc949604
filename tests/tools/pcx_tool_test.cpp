// quill pcx from-png and to-png: pictures and palette files through real files and tools.
#include "platform/bitmap.h"
#include "platform/display.h"
#include "platform/core/rgbfile.h"
#include "support/run.h"
#include "tools/png.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

// Any failure of stat counts as absent, so a path under a missing folder gives false as well.
bool Exists(const std::string& s) {
    struct stat st;
    return stat(s.c_str(), &st) == 0;
}

RUNRESULT Quill(const std::vector<std::string>& args) {
    return RunProgram(QUILL_BIN, args);
}
RUNRESULT Shell(const std::string& s) {
    return RunProgram("/bin/sh", {"-c", s});
}

// Gives each test a folder of its own and one shared palette. ExpectPcx reads the tool's output
// with the library's loader, so the tool and the library have to agree on the format.
class PcxToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Green equals the index, so no two entries are alike and a wrong index shows as a wrong
        // colour. Red wraps at 256: entry 10 is (30, 10, 245), entry 100 is (44, 100, 155).
        for (int i = 0; i < 256; ++i)
            aPal[i] = PALENTRY{static_cast<BYTE>(i * 3), static_cast<BYTE>(i),
                               static_cast<BYTE>(255 - i), 0};
    }
    // Loads a PCX through the library and checks indices and palette.
    void ExpectPcx(const std::string& sPath, int w, int h, const std::vector<BYTE>& px,
                   const PALENTRY* pWant) {
        CBMP bmp;
        CDDPALETTE* pPal = nullptr;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(bmp.LoadPcx(sPath.c_str(), pPal), 1);
        ASSERT_EQ(bmp.nW, w);
        ASSERT_EQ(bmp.nH, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(bmp.ppLine[y][x], px[y * w + x]) << x << "," << y;
        // 1024 bytes are 256 entries of 4, so the fourth byte of an entry has to come back as 0
        // too.
        EXPECT_EQ(memcmp(pPal->aEntry, pWant, 1024), 0);
        pPal->Release();
    }
    TempDir dir;
    PALENTRY aPal[256];
};

TEST_F(PcxToolTest, IndexedPngKeepsItsIndicesAndPalette) {
    const int w = 7, h = 3; // an odd width: the lines are padded
    std::vector<BYTE> px;
    // Modulo 256 the 21 values are all different. The seventh is 222, with both top bits set; PCX
    // marks run counts that way, so this pixel has to be stored as a run of one.
    for (int i = 0; i < w * h; ++i)
        px.push_back(static_cast<BYTE>(i * 37));
    std::string sError;
    ASSERT_TRUE(WritePngIndexed(dir / "in.png", w, h, px.data(), aPal, sError)) << sError;
    // The extension does not matter: Title.Plt is read back below as an ordinary PCX.
    RUNRESULT r = Quill({"pcx", "from-png", dir / "in.png", dir / "Title.Plt"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    ExpectPcx(dir / "Title.Plt", w, h, px, aPal);
    // netpbm reads it too.
    r = Shell("pcxtoppm " + (dir / "Title.Plt") + " > /dev/null");
    EXPECT_EQ(r.nExit, 0) << r.sErr;
}

TEST_F(PcxToolTest, TrueColourPngIsMappedThroughTheColourMap) {
    // Both temporaries live to the end of the statement, so the encoded bytes stay valid during
    // the write and the stream has closed the file before the tool opens it.
    std::ofstream(dir / "m.RGB", std::ios::binary)
        .write(reinterpret_cast<const char*>(EncodeRgbMap(aPal).data()), 1036);
    // Entry 10's own colour, then two colours that only have nearest entries.
    dir.Write("in.ppm", "P3\n3 1\n255\n30 10 245  255 200 55  31 11 244\n");
    // PNG32 forces RGBA. Left to choose, convert may store three colours with a palette, and no
    // map would be needed.
    RUNRESULT r = Shell("convert " + (dir / "in.ppm") + " PNG32:" + (dir / "in.png"));
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    r = Quill({"pcx", "from-png", dir / "in.png", dir / "out.pcx"});
    EXPECT_NE(r.nExit, 0);
    EXPECT_NE(
        r.sErr.find(dir / "in.png" + ": error: a picture without a palette needs a colour map"),
        std::string::npos)
        << r.sErr;
    EXPECT_FALSE(Exists(dir / "out.pcx"));
    r = Quill({"pcx", "from-png", dir / "in.png", dir / "out.pcx", "--map", dir / "m.RGB"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    CRGBMAP map;
    ASSERT_TRUE(map.Load((dir / "m.RGB").c_str()));
    // Index 10 is written out because its colour is an exact match. The nearest entries come from
    // the library's own search, and the palette stored in the PCX has to be the map's.
    ExpectPcx(
        dir / "out.pcx", 3, 1,
        {10, static_cast<BYTE>(map.Color(255, 200, 55)), static_cast<BYTE>(map.Color(31, 11, 244))},
        aPal);
}

TEST_F(PcxToolTest, ToPngGivesTheIndicesAndPaletteOfAForeignPcx) {
    dir.Write(
        "in.ppm",
        "P3\n5 2\n255\n1 2 3  4 5 6  1 2 3  7 8 9  4 5 6\n7 8 9  7 8 9  1 2 3  4 5 6  1 2 3\n");
    // Three colours would fit a smaller depth; -8bit makes netpbm write the 256-colour form.
    RUNRESULT r = Shell("ppmtopcx -8bit " + (dir / "in.ppm") + " > " + (dir / "np.pcx"));
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    r = Quill({"pcx", "to-png", dir / "np.pcx", dir / "out.png"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    PNGPICTURE pic;
    std::string sError;
    ASSERT_TRUE(ReadPng(dir / "out.png", pic, sError)) << sError;
    ASSERT_TRUE(pic.bIndexed);
    ASSERT_EQ(pic.nW, 5);
    ASSERT_EQ(pic.nH, 2);
    const int want[10][3] = {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}, {7, 8, 9}, {4, 5, 6},
                             {7, 8, 9}, {7, 8, 9}, {1, 2, 3}, {4, 5, 6}, {1, 2, 3}};
    for (int i = 0; i < 10; ++i) {
        // The order of the palette is netpbm's choice, so colours are compared and not indices. An
        // index past the palette makes at() throw, which fails the test.
        const PALENTRY& e = pic.aPalette.at(pic.aPixels[i]);
        EXPECT_EQ(e.peRed, want[i][0]) << i;
        EXPECT_EQ(e.peGreen, want[i][1]) << i;
        EXPECT_EQ(e.peBlue, want[i][2]) << i;
    }
}

TEST_F(PcxToolTest, UnknownOptionsAndUnwritableOutputsAreNamed) {
    std::string sError;
    std::vector<BYTE> px(4, 7);
    ASSERT_TRUE(WritePngIndexed(dir / "in.png", 2, 2, px.data(), aPal, sError));
    ASSERT_EQ(Quill({"pcx", "from-png", dir / "in.png", dir / "in.pcx"}).nExit, 0);
    RUNRESULT r = Quill({"pcx", "to-png", "-q", dir / "in.pcx", dir / "out.png"});
    EXPECT_EQ(r.nExit, 2);
    // rfind from position 0 can match only at the start, so the message has to come first in the
    // error output.
    EXPECT_EQ(r.sErr.rfind("quill pcx: unknown option -q\n", 0), 0u) << r.sErr;
    EXPECT_FALSE(Exists(dir / "out.png"));
    // The folder "no" does not exist. A failed write exits with 1, a wrong command line with 2.
    r = Quill({"pcx", "to-png", dir / "in.pcx", dir / "no/out.png"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr.rfind(dir / "no/out.png: error: ", 0), 0u) << r.sErr;
}

TEST_F(PcxToolTest, BadInputsAreReportedAndWriteNothing) {
    dir.Write("bad.png", "not a png");
    RUNRESULT r = Quill({"pcx", "from-png", dir / "bad.png", dir / "out.pcx"});
    EXPECT_NE(r.nExit, 0);
    EXPECT_NE(r.sErr.find(dir / "bad.png" + ": error:"), std::string::npos) << r.sErr;
    // A PCX cut in its picture data.
    std::string sError;
    std::vector<BYTE> px(64 * 8);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<BYTE>(i * 13);
    ASSERT_TRUE(WritePngIndexed(dir / "in.png", 64, 8, px.data(), aPal, sError));
    ASSERT_EQ(Quill({"pcx", "from-png", dir / "in.png", dir / "good.pcx"}).nExit, 0);
    // Neighbouring pixels differ, so runs cannot shrink the 512 data bytes. After the 128-byte PCX
    // header, 300 bytes leave 172 of them, and the cut falls inside the picture.
    dir.Write("cut.pcx", ReadFile(dir / "good.pcx").substr(0, 300));
    r = Quill({"pcx", "to-png", dir / "cut.pcx", dir / "out.png"});
    EXPECT_NE(r.nExit, 0);
    EXPECT_NE(r.sErr.find(dir / "cut.pcx" + ": error: picture data cut short"), std::string::npos)
        << r.sErr;
    // A damaged colour map is named.
    dir.Write("in.ppm", "P3\n1 1\n255\n1 2 3\n");
    ASSERT_EQ(Shell("convert " + (dir / "in.ppm") + " PNG32:" + (dir / "t.png")).nExit, 0);
    // This is the length of a valid map, so the contents have to be refused and not the size.
    dir.Write("bad.RGB", std::string(1036, 'x'));
    r = Quill({"pcx", "from-png", dir / "t.png", dir / "out.pcx", "--map", dir / "bad.RGB"});
    EXPECT_NE(r.nExit, 0);
    EXPECT_NE(r.sErr.find(dir / "bad.RGB" + ": error: not a colour map"), std::string::npos)
        << r.sErr;
    // Checked once after all the failed runs: two of them were to write out.pcx and one out.png.
    EXPECT_FALSE(Exists(dir / "out.pcx"));
    EXPECT_FALSE(Exists(dir / "out.png"));
    EXPECT_EQ(Quill({"pcx", "from-png", dir / "in.png"}).nExit, 2);
    EXPECT_EQ(Quill({"pcx", "sideways", "a", "b"}).nExit, 2);
}

} // namespace
