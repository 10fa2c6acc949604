// Starting the demo at a stage of its list: the logo and the title are skipped and play begins at
// that stage through the normal move to the next stage, in both display profiles.
#include "shell/game.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the headless program as a child process with different stage choices and judges it from its
// exit code, its error text and the state and event lines it writes. A choice from the flag or the
// environment variable must put play in that stage from the first state line. An unlisted stage
// must still exit with 0 after one frame, while a name that cannot be encoded or is too long must
// exit with 2.
const std::string kData = QUILL_BINARY_DIR "/data";

// pszStage and pszName differ only when the stage is chosen by number: "2" must come out as 노을해안.
struct STAGECASE {
    const char* pszProfile;
    const char* pszStage; // as given on the command line
    long nStageNo;
    const char* pszName;
    const char* pszSong;
};

struct STARTED {
    RUNRESULT result;
    std::vector<std::string> states, events;
};

// Both output files are read back before returning, because a later call with the same dir writes
// to the same two paths.
STARTED StartAt(const TempDir& dir, const std::vector<std::string>& more) {
    std::vector<std::string> args = {"--data",  kData,     "--frames", "40",
                                     "--state", dir / "s", "--events", dir / "e"};
    args.insert(args.end(), more.begin(), more.end());
    STARTED r;
    r.result = RunProgram(QUILL_HEADLESS_BIN, args);
    r.states = ReadLines(dir / "s");
    r.events = ReadLines(dir / "e");
    return r;
}

class DemoFirstStage : public ::testing::TestWithParam<STAGECASE> {};

TEST_P(DemoFirstStage, PlayBeginsAtTheStageWithItsMusicAndNoLogoOrTitle) {
    const STAGECASE& c = GetParam();
    TempDir dir;
    STARTED r = StartAt(dir, {"--profile", c.pszProfile, "--stage", c.pszStage});
    ASSERT_EQ(r.result.nExit, 0) << r.result.sErr;
    // One state line per frame, so the loop below covers the first frame too: a single frame of
    // logo or title would fail it.
    ASSERT_EQ(r.states.size(), 40u);
    for (const auto& s : r.states) {
        EXPECT_EQ(JsonNumber(s, "bPlay", -1), 1) << s;
        EXPECT_EQ(JsonNumber(s, "bScreen", -1), SCREEN_NONE) << s;
        EXPECT_EQ(JsonNumber(s, "nStageNo", -1), c.nStageNo) << s;
        EXPECT_EQ(JsonText(s, "stage"), c.pszName) << s;
        EXPECT_EQ(JsonNumber(s, "bStageEnd", -1), 0) << s;
    }
    std::vector<std::string> songs;
    for (const auto& e : r.events) {
        EXPECT_EQ(e.find("\"messagebox\""), std::string::npos) << e;
        EXPECT_EQ(e.find("\"open-failed\""), std::string::npos) << e;
        if (JsonText(e, "event") == "music")
            songs.push_back(JsonText(e, "op") + " " + JsonText(e, "name"));
    }
    // The comparison is exact and ordered: Open.Mid is still started once before the stage's song,
    // and any further music event, whatever its op, fails the test.
    EXPECT_EQ(songs, (std::vector<std::string>{"play Open.Mid", std::string("play ") + c.pszSong}));
}

INSTANTIATE_TEST_SUITE_P(
    EachStageBothProfiles, DemoFirstStage,
    ::testing::Values(STAGECASE{"640", "푸른숲", 1, "푸른숲", "Stage1.Mid"},
                      STAGECASE{"640", "노을해안", 2, "노을해안", "Stage2.Mid"},
                      STAGECASE{"640", "달빛봉우리", 3, "달빛봉우리", "Stage3.Mid"},
                      STAGECASE{"320", "푸른숲", 1, "푸른숲", "Stage1.Mid"},
                      STAGECASE{"320", "노을해안", 2, "노을해안", "Stage2.Mid"},
                      STAGECASE{"320", "달빛봉우리", 3, "달빛봉우리", "Stage3.Mid"},
                      STAGECASE{"640", "2", 2, "노을해안", "Stage2.Mid"},
                      STAGECASE{"320", "3", 3, "달빛봉우리", "Stage3.Mid"}));

TEST(DemoFirstStageOption, TheVariableNamesTheStageAndTheFlagWinsOverIt) {
    TempDir dir;
    setenv("QUILLOBAR_STAGE", "달빛봉우리", 1);
    STARTED fromVariable = StartAt(dir, {});
    STARTED flagWins = StartAt(dir, {"--stage", "노을해안"});
    // Cleared before the first ASSERT, since a failing ASSERT leaves the test at once and would
    // let the variable reach later tests in this process.
    unsetenv("QUILLOBAR_STAGE");
    ASSERT_EQ(fromVariable.result.nExit, 0) << fromVariable.result.sErr;
    ASSERT_FALSE(fromVariable.states.empty());
    EXPECT_EQ(JsonText(fromVariable.states[0], "stage"), "달빛봉우리");
    ASSERT_EQ(flagWins.result.nExit, 0) << flagWins.result.sErr;
    ASSERT_FALSE(flagWins.states.empty());
    EXPECT_EQ(JsonText(flagWins.states[0], "stage"), "노을해안");
}

TEST(DemoFirstStageOption, AStageNotInTheListEndsTheGameWithAMessageBoxNamingIt) {
    TempDir dir;
    STARTED r = StartAt(dir, {"--stage", "없는곳"});
    ASSERT_EQ(r.result.nExit, 0) << r.result.sErr;
    ASSERT_EQ(r.states.size(), 1u) << "the game ends in its first frame";
    EXPECT_EQ(JsonNumber(r.states[0], "bPlay", -1), 0);
    std::vector<std::string> boxes;
    for (const auto& e : r.events)
        if (JsonText(e, "event") == "messagebox")
            boxes.push_back(JsonText(e, "text"));
    EXPECT_EQ(boxes, (std::vector<std::string>{"없는곳 스테이지가 목록에 없습니다."}));
    // 0 and 4 lie just outside the list's numbers 1 to 3; 20 is a two-digit number beyond it.
    for (const char* psz : {"0", "4", "20"}) {
        STARTED n = StartAt(dir, {"--stage", psz});
        ASSERT_EQ(n.states.size(), 1u) << psz;
        EXPECT_EQ(JsonNumber(n.states[0], "bPlay", -1), 0) << psz;
    }
}

TEST(DemoFirstStageOption, ANameThatCannotBeAStageNameIsRefusedBeforeTheGameStarts) {
    TempDir dir;
    // Sixteen Hangul syllables take two bytes each in CP949, 32 in all, one more than the 31
    // allowed.
    RUNRESULT tooLong = RunProgram(
        QUILL_HEADLESS_BIN, {"--data", kData, "--stage", "가나다라마바사아자차카타파하거너"});
    EXPECT_EQ(tooLong.nExit, 2);
    EXPECT_EQ(tooLong.sErr,
              "quillobar-headless: --stage: '가나다라마바사아자차카타파하거너' is longer "
              "than a stage name can be (31 bytes)\n");
    // Short enough to pass the length limit, but an emoji has no CP949 form, so the other message
    // is expected.
    RUNRESULT notCp949 = RunProgram(QUILL_HEADLESS_BIN, {"--data", kData, "--stage", "😀"});
    EXPECT_EQ(notCp949.nExit, 2);
    EXPECT_EQ(notCp949.sErr, "quillobar-headless: --stage: '😀' is not a stage name\n");
}

} // namespace
