// The data set tests/data/stage played from start to end by the headless runner: logo, title,
// one stage with its scenery, music and waves, an end phase and the end of the program.
#include "platform/headless/headless.h"
#include "shell/game.h"
#include "support/run.h"
#include "tools/png.h"

#include <climits>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kData = QUILL_BINARY_DIR "/testdata/stage";

long long Num(const std::string& sLine, const std::string& sKey) {
    long long n = JsonNumber(sLine, sKey, LLONG_MIN);
    if (n == LLONG_MIN) {
        ADD_FAILURE() << "no " << sKey << " in " << sLine;
        return -999;
    }
    return n;
}

std::string Str(const std::string& sLine, const std::string& sKey) {
    return JsonText(sLine, sKey);
}

struct RUN {
    std::vector<std::string> state; // line i: worked frame i + 1
    std::vector<std::string> events;
    std::string sShots;
    int nExit = -1;
    // The state after worked frame n.
    const std::string& At(int n) const { return state.at(static_cast<size_t>(n - 1)); }
    // The first worked frame in play.
    int PlayStart() const {
        for (const auto& s : state)
            if (Num(s, "bPlay") == 1)
                return static_cast<int>(Num(s, "frame"));
        return -1;
    }
    // Frame of the first event holding every one of the texts, -1 when none does.
    int EventFrame(std::initializer_list<const char*> texts) const {
        for (const auto& e : events) {
            bool bAll = true;
            for (const char* p : texts)
                bAll = bAll && e.find(p) != std::string::npos;
            if (bAll)
                return static_cast<int>(Num(e, "frame"));
        }
        return -1;
    }
};

// Return held for the logo's first frames, let go, then pressed on the title.
const char kKeys[] = "1 +DIK_RETURN\n5 -DIK_RETURN\n300 +DIK_RETURN\n305 -DIK_RETURN\n";

RUN Play(const TempDir& out, const std::string& sProfile, bool bShots) {
    out.Write("keys.txt", kKeys);
    std::vector<std::string> args = {
        "--data",   kData,  "--profile", sProfile,           "--input",  out / "keys.txt",
        "--frames", "3000", "--state",   out / "state.json", "--events", out / "events.json"};
    RUN r;
    if (bShots) {
        r.sShots = out / "shots";
        args.insert(args.end(), {"--shots", r.sShots, "--shot-every", "1"});
    }
    RUNRESULT p = RunProgram(QUILL_HEADLESS_BIN, args);
    EXPECT_EQ(p.nExit, 0) << p.sErr;
    r.nExit = p.nExit;
    r.state = ReadLines(out / "state.json");
    r.events = ReadLines(out / "events.json");
    return r;
}

PNGPICTURE Shot(const RUN& r, int nFrame) {
    char aName[32];
    snprintf(aName, sizeof(aName), "/frame%06d.png", nFrame);
    PNGPICTURE pic;
    std::string sError;
    EXPECT_TRUE(ReadPng(r.sShots + aName, pic, sError)) << sError;
    EXPECT_TRUE(pic.bIndexed);
    return pic;
}

// Rows y0..y1 of the play field in the later shot are the earlier shot's moved left by dx.
void ExpectScrolled(const PNGPICTURE& a, const PNGPICTURE& b, int y0, int y1, int dx) {
    int nMoved = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = 160; x + dx < 480; ++x) {
            int sy = 140 + y;
            ASSERT_EQ(b.aPixels[sy * 640 + x], a.aPixels[sy * 640 + x + dx])
                << "play field (" << x - 160 << ", " << y << ")";
            nMoved += a.aPixels[sy * 640 + x] != a.aPixels[sy * 640 + x + 1];
        }
    }
    EXPECT_GT(nMoved, 0) << "a flat picture shows no scrolling";
}

class StageRunTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        pOut = std::make_unique<TempDir>();
        pRun = std::make_unique<RUN>(Play(*pOut, "640", true));
    }
    static void TearDownTestSuite() {
        pRun.reset();
        pOut.reset();
    }
    static inline std::unique_ptr<TempDir> pOut;
    static inline std::unique_ptr<RUN> pRun;
};

TEST_F(StageRunTest, EveryFileIsFoundAndNoMessageIsShown) {
    ASSERT_FALSE(pRun->events.empty());
    for (const auto& e : pRun->events) {
        EXPECT_EQ(e.find("\"open-failed\""), std::string::npos) << e;
        EXPECT_EQ(e.find("\"messagebox\""), std::string::npos) << e;
    }
    EXPECT_EQ(pRun->events.front(), "{\"frame\":0,\"event\":\"music\",\"op\":\"play\","
                                    "\"name\":\"Open.Mid\"}");
}

TEST_F(StageRunTest, LogoEndsInItsTwoHundredFortySeventhFrameAndTheTitleStartsTheStage) {
    const RUN& r = *pRun;
    ASSERT_GT(r.state.size(), 400u);
    for (int n = 1; n <= 246; ++n)
        ASSERT_EQ(Num(r.At(n), "bScreen"), SCREEN_LOGO) << "frame " << n;
    EXPECT_EQ(Num(r.At(247), "bScreen"), SCREEN_TITLE);
    EXPECT_NE(Num(r.At(2), "paletteHash"), Num(r.At(120), "paletteHash")) << "the logo fades";
    int s = r.PlayStart();
    // The title fades to black after Return from frame 300, then begins the stage.
    EXPECT_GT(s, 300);
    EXPECT_LT(s, 300 + 140);
    for (int n = 248; n < s; ++n)
        ASSERT_EQ(Num(r.At(n), "bScreen"), SCREEN_TITLE) << "frame " << n;
    EXPECT_EQ(Num(r.At(s), "nStageNo"), 1);
    EXPECT_EQ(Str(r.At(s), "stage"), "숲");
    EXPECT_EQ(r.EventFrame({"\"play\"", "Forest.Mid"}), s);
}

TEST_F(StageRunTest, WavesEverySixtyOneFramesThenTheEndPhaseAndTheEndOfTheProgram) {
    const RUN& r = *pRun;
    int s = r.PlayStart();
    ASSERT_GT(s, 0);
    // Waves 0 and 1 shake the screen.
    EXPECT_EQ(Num(r.At(s + 61), "bShake"), 0);
    EXPECT_EQ(Num(r.At(s + 62), "bShake"), 4);
    EXPECT_EQ(Num(r.At(s + 62), "nWave"), 1);
    EXPECT_EQ(Num(r.At(s + 123), "bShake"), 6);
    EXPECT_EQ(Num(r.At(s + 123), "nWave"), 2);
    // Wave 2 asks for the end: the end phase restarts the numbering in the same frame.
    EXPECT_EQ(Num(r.At(s + 183), "bStageEnd"), 0);
    EXPECT_EQ(Num(r.At(s + 184), "bStageEnd"), 2);
    EXPECT_EQ(Num(r.At(s + 184), "nWave"), 0);
    EXPECT_EQ(Num(r.At(s + 184), "nTick"), 0);
    // End wave 0 changes the music, end wave 1 fades out, end wave 2 ends the program.
    EXPECT_EQ(r.EventFrame({"\"play\"", "End.Mid"}), s + 184 + 62);
    EXPECT_EQ(Num(r.At(s + 184 + 62), "nWave"), 1);
    long long nBefore = Num(r.At(s + 184 + 123), "paletteHash");
    EXPECT_NE(Num(r.At(s + 184 + 123 + 30), "paletteHash"), nBefore);
    int nEnd = s + 184 + 184;
    ASSERT_EQ(r.state.size(), static_cast<size_t>(nEnd)) << "the program ended by itself";
    EXPECT_EQ(Num(r.At(nEnd), "bStageEnd"), 20);
    std::vector<BYTE> black(640 * 480, 0);
    EXPECT_EQ(Num(r.At(nEnd), "screenHash"), headless::Hash(black.data(), black.size()))
        << "the screens are blanked";
    EXPECT_NE(Num(r.At(nEnd - 1), "screenHash"), headless::Hash(black.data(), black.size()));
    EXPECT_EQ(r.events.back(),
              "{\"frame\":" + std::to_string(nEnd) + ",\"event\":\"exit\",\"code\":0}");
}

TEST_F(StageRunTest, LayersScrollAtTheirOwnSpeeds) {
    const RUN& r = *pRun;
    int s = r.PlayStart();
    ASSERT_GT(s, 0);
    PNGPICTURE a = Shot(r, s + 150);
    PNGPICTURE b = Shot(r, s + 151);
    ASSERT_EQ(a.nW, 640);
    // The sky of layer 0 moves one pixel a frame, the foot of the hills of layer 5 three.
    ExpectScrolled(a, b, 0, 139, 1);
    ExpectScrolled(a, b, 192, 199, 3);
    EXPECT_NE(Num(r.At(s + 10), "screenHash"), Num(r.At(s + 11), "screenHash"));
}

TEST(StageRun320Test, SameProgrammeWithTheShakeCountedDownByTheCopy) {
    TempDir out;
    RUN r = Play(out, "320", false);
    ASSERT_EQ(r.nExit, 0);
    int s = r.PlayStart();
    ASSERT_GT(s, 0);
    EXPECT_EQ(Num(r.At(247), "bScreen"), SCREEN_TITLE);
    EXPECT_EQ(Num(r.At(s + 62), "bShake"), 3) << "wave 0 shakes, the copy takes one off";
    EXPECT_EQ(r.state.size(), static_cast<size_t>(s + 184 + 184));
    EXPECT_NE(r.events.back().find("\"event\":\"exit\",\"code\":0"), std::string::npos);
}

} // namespace
