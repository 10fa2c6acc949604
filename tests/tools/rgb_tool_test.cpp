// quill rgb build: colour maps from text lists, PNG and PCX pictures, and its errors.
#include "platform/bitmap.h"
#include "support/run.h"
#include "tools/png.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

bool Exists(const std::string& s) {
    struct stat st;
    return stat(s.c_str(), &st) == 0;
}

class RgbToolTest : public ::testing::Test {
  protected:
    // Each build in a test writes to the same out.RGB in that test's own folder, so a test can
    // look afterwards whether the file is missing, unchanged or new. The exit code is left to the
    // caller.
    RUNRESULT Build(const std::string& sIn) {
        return RunProgram(QUILL_BIN, {"rgb", "build", sIn, "-o", dir / "out.RGB"});
    }
    // Builds, loads the result and returns its colours.
    std::vector<PALENTRY> Colours(const std::string& sIn) {
        RUNRESULT r = Build(sIn);
        // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that
        // returns void. After a failed build the code therefore goes on to the load.
        EXPECT_EQ(r.nExit, 0) << r.sErr;
        CRGBMAP map;
        EXPECT_TRUE(map.Load((dir / "out.RGB").c_str()));
        // Copies all 256 entries, since the map goes away when the function returns.
        return std::vector<PALENTRY>(map.aPal, map.aPal + 256);
    }
    TempDir dir;
};

// The flags byte must be 0 as well, so an entry with the right colour but a set flag does not
// match.
bool Is(const PALENTRY& e, int r, int g, int b) {
    return e.peRed == r && e.peGreen == g && e.peBlue == b && e.peFlags == 0;
}

TEST_F(RgbToolTest, TextListGivesItsColoursInOrderAndBlackAfter) {
    // The first three bytes are a UTF-8 byte order mark, which must not hide the # after it. The
    // other lines try leading blanks, a comment after the numbers, an empty line and a tab between
    // numbers.
    dir.Write("c.txt", "\xEF\xBB\xBF# the stage's colours\n"
                       "0 0 0\n"
                       "  255 255 255   # white\n"
                       "\n"
                       "12\t34 56\n");
    auto pal = Colours(dir / "c.txt");
    EXPECT_TRUE(Is(pal[0], 0, 0, 0));
    EXPECT_TRUE(Is(pal[1], 255, 255, 255));
    EXPECT_TRUE(Is(pal[2], 12, 34, 56));
    for (int i = 3; i < 256; ++i)
        EXPECT_TRUE(Is(pal[i], 0, 0, 0)) << i;
}

TEST_F(RgbToolTest, InputIsReadWithStandardInputClosed) {
    // The input is then opened as descriptor 0.
    dir.Write("c.txt", "1 2 3\n");
    // The shell closes descriptor 0 through <&- before the program starts. POSIX open returns the
    // lowest free number, so a check that takes 0 for a failure would break this build. The quotes
    // keep each path one word.
    RUNRESULT r =
        RunProgram("/bin/sh", {"-c", std::string("'") + QUILL_BIN + "' rgb build '" +
                                         (dir / "c.txt") + "' -o '" + (dir / "out.RGB") + "' <&-"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    CRGBMAP map;
    ASSERT_TRUE(map.Load((dir / "out.RGB").c_str()));
    EXPECT_TRUE(Is(map.aPal[0], 1, 2, 3));
}

TEST_F(RgbToolTest, TextErrorsNameTheLineAndWriteNothing) {
    struct CASE {
        std::string text;
        std::string where;
        std::string what;
    };
    std::string s257;
    for (int i = 0; i < 257; ++i)
        s257 += std::to_string(i % 256) + " 0 0\n";
    // The last case has no line number, since the fault belongs to the whole file; its empty third
    // text is found in any output.
    const CASE aCase[] = {
        {"1 2 3\n1 2\n", ":2:", "three numbers"},
        {"1 2 3 4\n", ":1:", "three numbers"},
        {"256 0 0\n", ":1:", "'256' is not a number from 0 to 255"},
        {"0 -1 0\n", ":1:", "'-1'"},
        {"# nothing\n\n1 x 3\n", ":3:", "'x'"},
        {"0 0 1e2\n", ":1:", "'1e2'"},
        {s257, ":257:", "more than 256 colours"},
        {"# only a comment\n", ": error: no colours", ""},
    };
    for (const CASE& c : aCase) {
        SCOPED_TRACE(c.text.substr(0, 20));
        dir.Write("bad.txt", c.text);
        // Written again for each case, so a build that empties or removes the output before it has
        // read the whole input is caught below.
        dir.Write("out.RGB", "the old file");
        RUNRESULT r = Build(dir / "bad.txt");
        EXPECT_NE(r.nExit, 0);
        EXPECT_NE(r.sErr.find(dir / "bad.txt" + c.where), std::string::npos) << r.sErr;
        EXPECT_NE(r.sErr.find(c.what), std::string::npos) << r.sErr;
        EXPECT_EQ(ReadFile(dir / "out.RGB"), "the old file");
    }
}

TEST_F(RgbToolTest, IndexedPngGivesItsPalette) {
    // The three channels run differently, entry 10 being 10, 5, 245, so channels in the wrong
    // order would show.
    PALENTRY aPal[256] = {};
    for (int i = 0; i < 256; ++i)
        aPal[i] =
            PALENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i / 2), static_cast<BYTE>(255 - i), 0};
    // The picture uses four indices, yet all 256 entries are compared below: the palette comes
    // over whole, not just the colours in use.
    std::vector<BYTE> px = {0, 1, 2, 3};
    std::string sError;
    ASSERT_TRUE(WritePngIndexed(dir / "p.png", 2, 2, px.data(), aPal, sError)) << sError;
    auto pal = Colours(dir / "p.png");
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(Is(pal[i], i, i / 2, 255 - i)) << i;
}

TEST_F(RgbToolTest, TrueColourPngGivesItsColoursInOrderOfFirstUse) {
    // Read row by row, the six pixels hold four different colours. The second 9 9 9 and the second
    // 200 0 0 must add nothing, so 1 2 3 lands in entry 3 and entry 4 stays black.
    dir.Write("in.ppm", "P3\n3 2\n255\n9 9 9  200 0 0  9 9 9\n0 0 200  200 0 0  1 2 3\n");
    // The PNG32: prefix makes ImageMagick write RGBA pixels; without it so few colours could end
    // up as an indexed PNG.
    RUNRESULT r =
        RunProgram("/bin/sh", {"-c", "convert " + (dir / "in.ppm") + " PNG32:" + (dir / "t.png")});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    auto pal = Colours(dir / "t.png");
    EXPECT_TRUE(Is(pal[0], 9, 9, 9));
    EXPECT_TRUE(Is(pal[1], 200, 0, 0));
    EXPECT_TRUE(Is(pal[2], 0, 0, 200));
    EXPECT_TRUE(Is(pal[3], 1, 2, 3));
    EXPECT_TRUE(Is(pal[4], 0, 0, 0));
}

TEST_F(RgbToolTest, PngWithTooManyColoursIsRefused) {
    std::string ppm = "P3\n300 1\n255\n";
    // Green steps up when red wraps, 255 0 7 being followed by 0 1 7, so all 300 colours differ.
    for (int i = 0; i < 300; ++i)
        ppm += std::to_string(i % 256) + " " + std::to_string(i / 256) + " 7\n";
    dir.Write("in.ppm", ppm);
    RUNRESULT r =
        RunProgram("/bin/sh", {"-c", "convert " + (dir / "in.ppm") + " PNG32:" + (dir / "m.png")});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    r = Build(dir / "m.png");
    EXPECT_NE(r.nExit, 0);
    EXPECT_NE(r.sErr.find(dir / "m.png" + ": error: more than 256 colours"), std::string::npos)
        << r.sErr;
    EXPECT_FALSE(Exists(dir / "out.RGB"));
}

TEST_F(RgbToolTest, PcxPaletteFromNetpbm) {
    dir.Write("in.ppm", "P3\n2 1\n255\n10 20 30  40 50 60\n");
    // The PCX data gets the extension .Plt, and the build must take it as a picture all the same.
    RUNRESULT r = RunProgram(
        "/bin/sh", {"-c", "ppmtopcx -8bit " + (dir / "in.ppm") + " > " + (dir / "p.Plt")});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    auto pal = Colours(dir / "p.Plt");
    // Counts matches over the whole palette, because the test does not rely on where ppmtopcx puts
    // the two colours.
    int nFound = 0;
    for (const PALENTRY& e : pal)
        nFound += Is(e, 10, 20, 30) || Is(e, 40, 50, 60);
    EXPECT_GE(nFound, 2);
}

TEST_F(RgbToolTest, BadInputsAndArgumentsAreReported) {
    RUNRESULT r = Build(dir / "missing.txt");
    EXPECT_NE(r.nExit, 0);
    EXPECT_NE(r.sErr.find(dir / "missing.txt" + ": error:"), std::string::npos) << r.sErr;
    dir.Write("bad.pcx", "not a picture at all, but long enough to hold a header.................."
                         "..........................................................");
    r = Build(dir / "bad.pcx");
    EXPECT_NE(r.nExit, 0);
    EXPECT_NE(r.sErr.find(dir / "bad.pcx" + ": error: not a PCX picture"), std::string::npos);
    dir.Write("bad.png", "not a png");
    r = Build(dir / "bad.png");
    EXPECT_NE(r.nExit, 0);
    EXPECT_NE(r.sErr.find(dir / "bad.png" + ": error:"), std::string::npos);
    // Covers the three refused builds above at once, as they share this output path.
    EXPECT_FALSE(Exists(dir / "out.RGB"));
    // Exit code 2 stands for a wrong command line: here the -o is missing, and below the verb is
    // unknown.
    EXPECT_EQ(RunProgram(QUILL_BIN, {"rgb", "build", dir / "x.txt"}).nExit, 2);
    EXPECT_EQ(RunProgram(QUILL_BIN, {"rgb", "make"}).nExit, 2);
}

} // namespace
