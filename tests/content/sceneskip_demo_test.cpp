// The demo game's opening scene cut short with Return in the headless runner: held through the
// scene or pressed a second time while the scene goes down, the scene ends, the music stops and
// the waves begin.
#include "support/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SCENERUN {
    std::vector<std::string> states;
    std::vector<std::string> events;
};

// Skips the logo at frame 100, picks the title's first item at frame 400, then the given keys.
SCENERUN RunDemo(const TempDir& dir, const std::string& sKeys, int nFrames) {
    dir.Write("keys.txt", "100 +DIK_RETURN\n110 -DIK_RETURN\n" + sKeys);
    RUNRESULT r = RunProgram(QUILL_HEADLESS_BIN,
                             {"--data", QUILL_BINARY_DIR "/data", "--input", dir / "keys.txt",
                              "--frames", std::to_string(nFrames), "--state", dir / "state.json",
                              "--events", dir / "events.json"});
    EXPECT_EQ(r.nExit, 0) << r.sErr;
    return {ReadLines(dir / "state.json"), ReadLines(dir / "events.json")};
}

struct SKIPRUN {
    const char* pszName;
    const char* pszKeys;
};

// The opening scene comes up at frame 455 and, untouched, gives play back at frame 1005; the
// first wave follows 61 frames later.
const SKIPRUN kaRuns[] = {
    {"held from the title to long after the scene", "400 +DIK_RETURN\n2000 -DIK_RETURN\n"},
    {"pressed, then again while the scene goes down",
     "400 +DIK_RETURN\n410 -DIK_RETURN\n770 +DIK_RETURN\n771 -DIK_RETURN\n"
     "850 +DIK_RETURN\n851 -DIK_RETURN\n"},
    {"pressed twice in a row", "400 +DIK_RETURN\n410 -DIK_RETURN\n770 +DIK_RETURN\n771 "
                               "-DIK_RETURN\n773 +DIK_RETURN\n774 -DIK_RETURN\n"},
};

TEST(SceneSkipDemoTest, ReturnNeverLeavesThePlayFrozen) {
    for (const SKIPRUN& c : kaRuns) {
        SCOPED_TRACE(c.pszName);
        TempDir dir;
        SCENERUN run = RunDemo(dir, c.pszKeys, 1300);
        ASSERT_EQ(run.states.size(), 1300u);
        long nSceneFrames = 0, nFirstWave = 0;
        for (const auto& s : run.states) {
            nSceneFrames += JsonNumber(s, "bScene", -1) == 1;
            if (!nFirstWave && JsonNumber(s, "nWave", -1) >= 1)
                nFirstWave = JsonNumber(s, "frame", -1);
        }
        EXPECT_GT(nSceneFrames, 300) << "the scene came up";
        EXPECT_GT(nFirstWave, 0) << "the waves began";
        EXPECT_LE(nFirstWave, 1066) << "no later than without the skip";
        const std::string& sLast = run.states.back();
        EXPECT_EQ(JsonNumber(sLast, "bScene", -1), 0);
        EXPECT_EQ(JsonNumber(sLast, "nDlgPos", -2), -1) << "the list ended";
        EXPECT_GE(JsonNumber(sLast, "nWave", -1), 3) << "the waves go on";
        int nStops = 0;
        for (const auto& e : run.events)
            nStops += JsonText(e, "event") == "music" && JsonText(e, "op") == "stop";
        EXPECT_EQ(nStops, 1) << "the scene's music stopped";
    }
}

} // namespace
