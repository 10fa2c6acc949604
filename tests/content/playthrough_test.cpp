// The demo game from the title to its end in the headless runner: every stage is played, each
// of the first two ends in the stage-clear tally that leads into the next, and the last ends the
// program; without the clear song the program ends at the first tally with its message.
#include "support/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kData = QUILL_BINARY_DIR "/data";

// Return skips the logo in frame 100 and picks the title's first item in frame 400.
const char kKeys[] = "100 +DIK_RETURN\n"
                     "110 -DIK_RETURN\n"
                     "400 +DIK_RETURN\n"
                     "410 -DIK_RETURN\n";

constexpr int kFrameLimit = 12000;

long Number(const std::string& sLine, const std::string& sKey) {
    return static_cast<long>(JsonNumber(sLine, sKey, -1000000));
}

std::string Text(const std::string& sLine, const std::string& sKey) {
    return JsonText(sLine, sKey);
}

struct FRAME {
    long nFrame, bPlay, bScreen, bStageEnd, nStageNo;
    std::string sStage;
    bool bHero;
    long nEnemies, nHeroHp;
};

long Count(const std::string& s, const std::string& sWhat) {
    long n = 0;
    for (size_t k = s.find(sWhat); k != std::string::npos; k = s.find(sWhat, k + 1))
        ++n;
    return n;
}

struct SONG {
    long nFrame;
    std::string sWhat; // "play NAME" or "stop NAME"
};

struct PLAYTHROUGH {
    RUNRESULT result;
    std::vector<FRAME> frames;
    std::vector<SONG> songs;
    std::vector<std::string> troubles; // message boxes and files that could not be opened
    long nExitCode = -1;
};

PLAYTHROUGH Play(const TempDir& dir, const std::string& sData, const std::string& sProfile) {
    dir.Write("keys.txt", kKeys);
    PLAYTHROUGH run;
    run.result =
        RunProgram(QUILL_HEADLESS_BIN, {"--data", sData, "--profile", sProfile, "--input",
                                        dir / "keys.txt", "--frames", std::to_string(kFrameLimit),
                                        "--state", dir / "s.json", "--events", dir / "e.json"});
    for (const auto& s : ReadLines(dir / "s.json"))
        run.frames.push_back({Number(s, "frame"), Number(s, "bPlay"), Number(s, "bScreen"),
                              Number(s, "bStageEnd"), Number(s, "nStageNo"), Text(s, "stage"),
                              s.find("\"hero\":{") != std::string::npos, Count(s, "\"slot\":"),
                              Number(s, "nHp")});
    for (const auto& e : ReadLines(dir / "e.json")) {
        std::string sEvent = Text(e, "event");
        if (sEvent == "music")
            run.songs.push_back({Number(e, "frame"), Text(e, "op") + " " + Text(e, "name")});
        else if (sEvent == "messagebox" || sEvent == "open-failed")
            run.troubles.push_back(e);
        else if (sEvent == "exit")
            run.nExitCode = Number(e, "code");
    }
    return run;
}

std::vector<std::string> SongNames(const PLAYTHROUGH& run) {
    std::vector<std::string> a;
    for (const auto& s : run.songs)
        a.push_back(s.sWhat);
    return a;
}

// A stretch of frames on one screen of play or of the tally.
struct SPAN {
    long nFirst, nLast;
    bool bTally;
    long nStageNo;
    std::string sStage;
};

std::vector<SPAN> Spans(const PLAYTHROUGH& run) {
    std::vector<SPAN> a;
    for (const auto& f : run.frames) {
        bool bTally = !f.bPlay && f.bScreen == 4;
        if (!f.bPlay && !bTally)
            continue; // logo and title
        if (a.empty() || a.back().bTally != bTally || a.back().nStageNo != f.nStageNo)
            a.push_back({f.nFrame, f.nFrame, bTally, f.nStageNo, f.sStage});
        a.back().nLast = f.nFrame;
    }
    return a;
}

class Playthrough : public ::testing::TestWithParam<const char*> {};

TEST_P(Playthrough, EveryStageIsPlayedAndTheTalliesLeadIntoTheNextUntilTheGameEnds) {
    TempDir dir;
    PLAYTHROUGH run = Play(dir, kData, GetParam());
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    EXPECT_EQ(run.nExitCode, 0);
    EXPECT_TRUE(run.troubles.empty()) << run.troubles.front();
    ASSERT_FALSE(run.frames.empty());
    ASSERT_LT(run.frames.size(), static_cast<size_t>(kFrameLimit)) << "the game did not end";
    EXPECT_EQ(run.frames.back().bStageEnd, 20);

    std::vector<SPAN> spans = Spans(run);
    ASSERT_EQ(spans.size(), 5u) << "stage, tally, stage, tally, stage";
    const char* const aStage[] = {"푸른숲", "노을해안", "달빛봉우리"};
    for (size_t i = 0; i < spans.size(); ++i) {
        const SPAN& s = spans[i];
        EXPECT_EQ(s.bTally, i % 2 == 1) << "span " << i;
        EXPECT_EQ(s.nStageNo, static_cast<long>(i / 2 + 1)) << "span " << i;
        EXPECT_EQ(s.sStage, aStage[i / 2]) << "span " << i;
        if (i > 0) {
            EXPECT_EQ(s.nFirst, spans[i - 1].nLast + 1) << "span " << i << " follows at once";
        }
    }
    // Zanbel plays every frame of every stage and survives the journey standing still, and every
    // stage sends enemies at him.
    for (const SPAN& s : spans) {
        if (s.bTally)
            continue;
        long nMost = 0;
        for (long n = s.nFirst; n <= s.nLast; ++n) {
            const FRAME& f = run.frames[n - 1];
            ASSERT_TRUE(f.bHero) << "frame " << n;
            EXPECT_GT(f.nHeroHp, 0) << "frame " << n;
            nMost = std::max(nMost, f.nEnemies);
        }
        EXPECT_GT(nMost, 0) << "no enemies in " << s.sStage;
    }
    // The state is taken after each frame, so a tally span opens with the play frame that
    // ended the stage, and the tally's last frame already shows the next stage. A tally takes
    // a frame to begin, twenty for the slots, the fade, and the frame that ends it.
    for (size_t i : {1u, 3u}) {
        long nTallyFrames = spans[i + 1].nFirst - spans[i].nFirst;
        EXPECT_GT(nTallyFrames, 1 + 20 + 1) << "tally " << i / 2 + 1;
        EXPECT_LT(nTallyFrames, 400) << "tally " << i / 2 + 1;
    }

    EXPECT_EQ(SongNames(run),
              (std::vector<std::string>{"play Open.Mid", "play Stage1.Mid", "play Clear.Mid",
                                        "stop Clear.Mid", "play Stage2.Mid", "play Clear.Mid",
                                        "stop Clear.Mid", "play Stage3.Mid", "stop Stage3.Mid"}));
    ASSERT_EQ(run.songs.size(), 9u);
    // The song starts in the tally's first frame and stops in the frame the next stage begins.
    EXPECT_EQ(run.songs[2].nFrame, spans[1].nFirst + 1);
    EXPECT_EQ(run.songs[3].nFrame, spans[2].nFirst);
    EXPECT_EQ(run.songs[4].nFrame, spans[2].nFirst);
    EXPECT_EQ(run.songs[5].nFrame, spans[3].nFirst + 1);
    EXPECT_EQ(run.songs[7].nFrame, spans[4].nFirst);
}

INSTANTIATE_TEST_SUITE_P(BothProfiles, Playthrough, ::testing::Values("640", "320"));

TEST(PlaythroughFailure, WithoutTheClearSongTheFirstTallyEndsTheProgramWithItsMessage) {
    TempDir dir;
    std::string sData = dir / "data";
    fs::copy(kData, sData, fs::copy_options::recursive);
    ASSERT_TRUE(fs::remove(sData + "/Clear.Mid"));
    PLAYTHROUGH run = Play(dir, sData, "640");
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    EXPECT_EQ(run.nExitCode, 0);
    ASSERT_FALSE(run.frames.empty());
    const FRAME& last = run.frames.back();
    EXPECT_EQ(last.bPlay, 0);
    EXPECT_EQ(last.bScreen, 4);
    EXPECT_EQ(last.nStageNo, 1);
    // The play frame that opened the tally, then the tally's first frame, which ends it.
    ASSERT_GE(run.frames.size(), 3u);
    EXPECT_EQ(run.frames[run.frames.size() - 2].bStageEnd, 10);
    EXPECT_EQ(run.frames[run.frames.size() - 3].bPlay, 1);
    bool bMessage = false;
    for (const auto& e : run.troubles)
        bMessage |= Text(e, "text") == "ClearMid 파일을 읽을 수 없습니다." &&
                    Text(e, "caption") == "스크립트 에러";
    EXPECT_TRUE(bMessage);
    EXPECT_EQ(SongNames(run),
              (std::vector<std::string>{"play Open.Mid", "play Stage1.Mid", "failed Clear.Mid"}));
}

} // namespace
