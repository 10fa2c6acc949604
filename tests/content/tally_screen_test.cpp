// The demo's first stage-clear tally as the headless runner shows it, in both profiles: the
// winning play up to a few frames into the tally. The tally picture stands at (160, 120) of the
// 640x480 screen, 20 rows above the play field at (160, 140); what it does not cover is blank,
// not the last play frame. It carries the heading "STAGE CLEAR" above its cells.
#include "shell/game.h"
#include "support/run.h"
#include "tools/png.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kData = QUILL_BINARY_DIR "/data";
const std::string kWin = QUILL_SOURCE_DIR "/tests/data/demo/win.keys";

struct PROFILECASE {
    const char* pszProfile;
    int nW, nH;
    int nTallyX, nTallyY; // the tally picture on the screen
};

// The first frame of the first tally of the winning play, or -1.
long FirstTallyFrame(const TempDir& dir, const std::string& sProfile) {
    RUNRESULT r =
        RunProgram(QUILL_HEADLESS_BIN, {"--data", kData, "--profile", sProfile, "--input", kWin,
                                        "--frames", "6000", "--state", dir / "s.json"});
    EXPECT_EQ(r.nExit, 0) << r.sErr;
    for (const auto& s : ReadLines(dir / "s.json"))
        if (JsonNumber(s, "bPlay", -1) == 0 && JsonNumber(s, "bScreen", -1) == SCREEN_TALLY)
            return static_cast<long>(JsonNumber(s, "frame", -1));
    return -1;
}

bool Bright(const PALENTRY& e) {
    return e.peRed >= 192 && e.peGreen >= 192 && e.peBlue >= 192;
}

TEST(DemoTally, CoversWhatThePlayFieldShowedAndCarriesItsHeading) {
    const PROFILECASE aCase[] = {
        {"640", 640, 480, 160, 120},
        {"320", 320, 200, 0, 0},
    };
    for (const PROFILECASE& c : aCase) {
        SCOPED_TRACE(c.pszProfile);
        TempDir dir;
        long nTally = FirstTallyFrame(dir, c.pszProfile);
        ASSERT_GT(nTally, 0) << "the winning play reaches the first tally";
        // Ten frames in: the cells are being counted, the fade has not begun.
        long nShot = nTally + 10;
        RUNRESULT r =
            RunProgram(QUILL_HEADLESS_BIN, {"--data", kData, "--profile", c.pszProfile, "--input",
                                            kWin, "--frames", std::to_string(nShot), "--shots",
                                            dir / "shots", "--shot-every", std::to_string(nShot)});
        ASSERT_EQ(r.nExit, 0) << r.sErr;
        char szName[32];
        snprintf(szName, sizeof(szName), "/frame%06ld.png", nShot);
        PNGPICTURE pic;
        std::string sError;
        ASSERT_TRUE(ReadPng(dir / "shots" + szName, pic, sError)) << sError;
        ASSERT_TRUE(pic.bIndexed);
        ASSERT_EQ(pic.nW, c.nW);
        ASSERT_EQ(pic.nH, c.nH);
        auto at = [&](int x, int y) { return pic.aPixels[static_cast<size_t>(y) * pic.nW + x]; };
        auto colour = [&](int x, int y) { return pic.aPalette.at(at(x, y)); };

        // The heading: "STAGE CLEAR", 11 cells of 8 pixels centred on the picture's 320, in
        // white (the font's colour; the darkened field has nothing that bright) from row 2.
        int nHeading = 0;
        for (int y = 2; y < 18; ++y)
            for (int x = 116; x < 204; ++x)
                nHeading += Bright(colour(c.nTallyX + x, c.nTallyY + y));
        EXPECT_GT(nHeading, 100) << "the heading's letters";

        // Below the tally picture, in the play field's place: in the 640 profile the play
        // field's last 20 rows (its status line "Atk ... Def ..." in white among them) stood
        // here; they are the blank of the screen around the field now.
        if (c.nTallyY + 200 < c.nH) {
            const BYTE nBlank = at(0, 0);
            int nLeft = 0;
            for (int y = c.nTallyY + 200; y < 140 + 200; ++y)
                for (int x = 160; x < 480; ++x)
                    nLeft += at(x, y) != nBlank;
            EXPECT_EQ(nLeft, 0) << "pixels of the last play frame under the tally";
        }
        // The tally picture's own last rows are the darkened field: no white text of play.
        int nBrightBottom = 0;
        for (int y = 180; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                nBrightBottom += Bright(colour(c.nTallyX + x, c.nTallyY + y));
        EXPECT_EQ(nBrightBottom, 0) << "the field's status line is darkened with the rest";
    }
}

} // namespace
