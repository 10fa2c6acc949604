/*
 * Runs the headless runner as a separate process and judges it by its exit code, its error text
 * and the files it leaves. Each test works in its own TempDir, with the game data either there,
 * made by MakeMinimalGame, or in the stage test data of the build folder. Successful runs must
 * exit with 0 and refused ones with 2.
 */
#include "support/minimal_game.h"
#include "support/run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const std::string kRunner = QUILL_HEADLESS_BIN;

TEST(RunnerTest, SameInputAndSeedWriteIdenticalStateFiles) {
    // The stage test data played from the logo into its waves: layers, random decorations,
    // music and fades all take part.
    const std::string sData = std::string(QUILL_BINARY_DIR) + "/testdata/stage";
    TempDir dir;
    dir.Write("keys.txt", "3 +DIK_RETURN\n9 -DIK_RETURN\n300 +DIK_RETURN\n310 -DIK_RETURN\n");
    std::vector<std::string> aState, aEvents;
    for (int i = 0; i < 2; ++i) {
        // Each pass has its own file names, so the second run cannot overwrite what it is compared
        // with.
        std::string sState = dir / ("state" + std::to_string(i) + ".json");
        std::string sEvents = dir / ("events" + std::to_string(i) + ".json");
        RUNRESULT r =
            RunProgram(kRunner, {"--data", sData, "--input", dir / "keys.txt", "--frames", "520",
                                 "--seed", "77", "--state", sState, "--events", sEvents});
        ASSERT_EQ(r.nExit, 0) << r.sErr;
        aState.push_back(ReadFile(sState));
        aEvents.push_back(ReadFile(sEvents));
    }
    // Two runs stuck at the logo would also be identical, so play must show up before the
    // comparison means anything.
    ASSERT_NE(aState[0].find("\"bPlay\":1"), std::string::npos) << "the run reached play";
    EXPECT_EQ(aState[0], aState[1]);
    EXPECT_EQ(aEvents[0], aEvents[1]);
}

TEST(RunnerTest, WritesOneStateLinePerWorkedFrameAndTheExitEvent) {
    TempDir dir;
    MakeMinimalGame(dir);
    RUNRESULT r = RunProgram(kRunner, {"--data", dir.Path(), "--frames", "12", "--state",
                                       dir / "s.json", "--events", dir / "e.json"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    auto lines = ReadLines(dir / "s.json");
    ASSERT_EQ(lines.size(), 12u);
    // rfind with position 0 tests for a prefix. The comma after the number keeps frame 1 apart
    // from frame 12.
    EXPECT_EQ(lines[0].rfind("{\"frame\":1,", 0), 0u) << lines[0];
    EXPECT_EQ(lines[11].rfind("{\"frame\":12,", 0), 0u);
    for (const char* psz : {"\"bPlay\":", "\"bScreen\":", "\"nWave\":", "\"hero\":",
                            "\"enemies\":[", "\"paletteHash\":", "\"screenHash\":"})
        EXPECT_NE(lines[0].find(psz), std::string::npos) << psz;
    auto events = ReadLines(dir / "e.json");
    ASSERT_FALSE(events.empty());
    // The exit event has to be the last line and carry the last worked frame.
    EXPECT_EQ(events.back(), "{\"frame\":12,\"event\":\"exit\",\"code\":0}");
}

TEST(RunnerTest, ShotsArePngPicturesEveryKFrames) {
    TempDir dir;
    MakeMinimalGame(dir);
    // Six frames with a picture every third give frames 3 and 6; frame 4 stands for those that
    // must have none.
    RUNRESULT r = RunProgram(kRunner, {"--data", dir.Path(), "--frames", "6", "--profile", "320",
                                       "--shots", dir / "shots", "--shot-every", "3"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    std::string sPng = ReadFile(dir / "shots/frame000003.png");
    ASSERT_GT(sPng.size(), 8u);
    // A PNG file starts with a non-text byte, so the letters are at offset 1.
    EXPECT_EQ(sPng.substr(1, 3), "PNG");
    EXPECT_FALSE(ReadFile(dir / "shots/frame000006.png").empty());
    struct stat st;
    EXPECT_NE(stat((dir / "shots/frame000004.png").c_str(), &st), 0);
}

TEST(RunnerTest, BadArgumentsAndInputAreRefusedWithAMessage) {
    TempDir dir;
    dir.Write("bad.txt", "5 +DIK_NOPE\n");
    struct {
        std::vector<std::string> args;
        const char* pszMessage;
    } aCases[] = {
        {{}, "--data DIR is required"},
        {{"--data", dir.Path(), "--profile", "800"}, "--profile must be 640 or 320"},
        {{"--data", dir.Path(), "--frames", "ten"}, "--frames: 'ten' is not a number"},
        {{"--data", dir.Path(), "--input", dir / "bad.txt"}, "line 1: unknown key 'DIK_NOPE'"},
        {{"--data", dir.Path(), "--input", dir / "none.txt"}, "none.txt: cannot read"},
        {{"--data", dir / "nowhere", "--frames", "1"}, "cannot enter the data folder"},
        {{"--data", dir.Path(), "--bogus", "1"}, "unknown option --bogus"},
    };
    for (const auto& c : aCases) {
        RUNRESULT r = RunProgram(kRunner, c.args);
        EXPECT_EQ(r.nExit, 2) << c.pszMessage;
        // The message is looked for anywhere in the error text, so a path or prefix around it does
        // not matter.
        EXPECT_NE(r.sErr.find(c.pszMessage), std::string::npos) << r.sErr;
    }
}

TEST(RunnerTest, FailedRunLeavesNoHalfWrittenOutput) {
    TempDir dir;
    // The data folder does not exist, so the run fails after being told where to write its state.
    RUNRESULT r = RunProgram(kRunner, {"--data", dir / "nowhere", "--state", dir / "s.json"});
    EXPECT_EQ(r.nExit, 2);
    struct stat st;
    EXPECT_NE(stat((dir / "s.json").c_str(), &st), 0);
    // The .part name is checked too, since a leftover under it would also be half-written output.
    EXPECT_NE(stat((dir / "s.json.part").c_str(), &st), 0);
}

} // namespace
