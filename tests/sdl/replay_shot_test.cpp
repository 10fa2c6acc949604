// Pictures a replay asks for: "# screenshot N FILE" writes the visible screen at the end of worked
// frame N, whatever the machine's speed.
#include "sdl_fixture.h"
#include "tools/png.h"

#include <fstream>
#include <unistd.h>

namespace {

// Runs frames by hand against a replay file and looks at the PNG files that appear in the test's
// folder.
class ReplayShotTest : public SdlTest {
  protected:
    void Open(const std::string& sReplay) {
        // Written before Setting, which has the backend read its settings afresh and so meet the
        // new file.
        std::ofstream(dir / "replay.txt") << sReplay;
        Setting("QUILLOBAR_REPLAY", dir / "replay.txt");
        MakeWindow();
        ASSERT_TRUE(InitDDraw(hWnd, 64, 48, 8, 3));
        // Red is the index itself, so no two entries are alike and a wrong index shows as a wrong
        // colour.
        for (int i = 0; i < 256; ++i)
            aPal[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
        ShowPalette();
    }
    static void Fill(CBMPSCR* p, int nIndex) {
        ASSERT_TRUE(p->Lock());
        p->Clear(nIndex);
        p->Unlock();
    }
    bool Exists(const std::string& sName) const { return access((dir / sName).c_str(), F_OK) == 0; }
    PNGPICTURE Read(const std::string& sName) const {
        PNGPICTURE pic;
        std::string sError;
        EXPECT_TRUE(ReadPng(dir / sName, pic, sError)) << sError;
        return pic;
    }
};

// peFlags is left out: only the colour is compared.
bool Same(const PALENTRY& a, const PALENTRY& b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

TEST_F(ReplayShotTest, PictureIsTheVisibleScreenAtTheEndOfTheNamedFrame) {
    // The second picture has a bare name with spaces inside and after it; it must come out in the
    // replay's folder without the trailing ones.
    Open("# screenshot 2 " + (dir / "two.png") +
         "\n2 +DIK_RETURN\n# screenshot 3 three and more.png  \n"); // beside the replay
    TavuFrameStart();
    Fill(CBmpScrV, 1);
    TavuFrameEnd(1);
    EXPECT_FALSE(Exists("two.png")) << "not after the first frame";

    TavuFrameStart();
    // Drawn on CBmpScrA and shown by Flip, so indices 2 and 3 in the picture prove it was taken
    // after the flip.
    Fill(CBmpScrA, 2);
    ASSERT_TRUE(CBmpScrA->Lock());
    CBmpScrA->ppLine[7][5] = 3;
    CBmpScrA->Unlock();
    EXPECT_FALSE(Exists("two.png")) << "not before the frame's end";
    Flip();
    TavuFrameEnd(1);
    ASSERT_TRUE(Exists("two.png"));
    EXPECT_FALSE(Exists("three and more.png"));
    PNGPICTURE two = Read("two.png");
    ASSERT_EQ(two.nW, 64);
    ASSERT_EQ(two.nH, 48);
    ASSERT_TRUE(two.bIndexed);
    ASSERT_EQ(two.aPixels.size(), 64u * 48u);
    EXPECT_EQ(two.aPixels[0], 2);
    EXPECT_EQ(two.aPixels[7 * 64 + 5], 3);
    EXPECT_EQ(two.aPixels[7 * 64 + 6], 2);
    EXPECT_EQ(two.aPixels[47 * 64 + 63], 2);
    ASSERT_EQ(two.aPalette.size(), 256u);
    EXPECT_TRUE(Same(two.aPalette[2], aPal[2]));
    EXPECT_TRUE(Same(two.aPalette[3], aPal[3]));

    // The palette shown is the one the picture carries.
    TavuFrameStart();
    // Nothing is drawn in this frame: the pixels stay those of frame 2 and only entry 2 has a new
    // colour.
    PALENTRY e = {10, 20, 30, 0};
    ASSERT_EQ(pPal->SetEntries(0, 2, 1, &e), DD_OK);
    TavuFrameEnd(1);
    PNGPICTURE three = Read("three and more.png");
    ASSERT_EQ(three.aPalette.size(), 256u);
    EXPECT_TRUE(Same(three.aPalette[2], e));
    EXPECT_EQ(three.aPixels[7 * 64 + 5], 3);
}

TEST_F(ReplayShotTest, PictureThatCannotBeWrittenIsNamedAndTheRunGoesOn) {
    // The folder none is not made, so the first picture cannot be written while the second, a
    // frame later, must still appear.
    Open("# screenshot 1 " + (dir / "none/one.png") + "\n# screenshot 2 " + (dir / "two.png") +
         "\n");
    testing::internal::CaptureStderr();
    TavuFrameStart();
    Fill(CBmpScrV, 4);
    TavuFrameEnd(1);
    std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_NE(sErr.find("quillobar: " + (dir / "none/one.png") + ": error: "), std::string::npos)
        << sErr;
    TavuFrameStart();
    TavuFrameEnd(1);
    EXPECT_EQ(Read("two.png").aPixels[0], 4);
}

TEST_F(ReplayShotTest, BadScreenshotLineStopsTheProgramNamingFileAndLine) {
    // The threadsafe style runs the test binary anew for the child instead of going on from a bare
    // fork, which matters in a process with other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BADREPLAY aCases[] = {
        {"1 +DIK_RETURN\n# screenshot 0 a.png\n",
         "replay.txt: error: line 2: screenshot frame 0 is not 1 to 100000000"},
        {"# screenshot 100000001 a.png\n",
         "replay.txt: error: line 1: screenshot frame 100000001 is not 1 to 100000000"},
        {"# screenshot 4 \n", "replay.txt: error: line 1: screenshot 4 names no file"},
    };
    for (const auto& c : aCases)
        ExpectReplayRefused(c);
    // Other comments that begin with the word are comments.
    std::ofstream(dir / "replay.txt") << "# screenshot of the title, below\n# screenshots 3 a\n";
    Setting("QUILLOBAR_REPLAY", dir / "replay.txt");
    EXPECT_TRUE(sdlbackend::Replaying());
}

} // namespace
