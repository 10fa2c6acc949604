/*
 * Checks how a stage's script entries are found and run, using small scripts compiled on the spot.
 * A test compiles its source with Scripts and runs Zanbel.시작, which fills the stage list.
 * NextStage then moves to the next listed stage, and Work plays it frame by frame. That order
 * matters, since NextStage has nothing to go to until the list is filled. Results are read from
 * the recorded play events, the messages shown and the fields of pGame.
 */
#include "enemy/enemydef.h"
#include "platform/core/backend.h"
#include "scenery/stage.h"
#include "shell/random.h"
#include "support/folder_fixture.h"
#include "support/game_fixture.h"
#include "support/main_pack.h"
#include "support/script_fixture.h"

#include <string>
#include <vector>

namespace {

// A game object in play, its scripts compiled into a folder of their own.
class StageProgramTest : public FolderTest<BareGameTest> {
  protected:
    // The base set-up comes first because Dress writes into dir and works on pGame.
    void SetUp() override {
        FolderTest::SetUp();
        Dress();
    }
    // Gives the game what a stage change touches: the colour map, the translation tables and the
    // stage itself. It runs again after a change of profile, so both profiles start from the same
    // state.
    void Dress() {
        WriteTestColourMap(dir / "Stage1.RGB");
        ASSERT_TRUE(gpRgbMap->Load("Stage1.RGB"));
        for (auto& p : gapTrans)
            p = new CTRANS;
        RemakeStage(pGame);
    }
    void UseProfile(const DISPLAYPROFILE* pProfile) {
        Restart(pProfile);
        Dress();
    }
    // Compiles the source, loads its keyword table and writes the songs it names, so that
    // every song started shows as an event.
    void Scripts(const std::string& sSource, const std::vector<std::string>& songs = {}) {
        MakeScripts(dir, sSource);
        // The file holds just the four-byte tag that opens a MIDI file, with no track behind it. A
        // song left out of the list has no file, which the failing-start test relies on.
        for (const auto& s : songs)
            dir.Write(s, "MThd");
        // Files have just been added to the folder, so remembered paths are dropped before the
        // keyword table is loaded.
        ResetDataPathCache();
        ASSERT_TRUE(pGame->LoadKeywords("Kipo.KWI"));
    }
    // The songs started, with the worked frame each started in.
    std::vector<std::pair<int, std::string>> Songs() {
        std::vector<std::pair<int, std::string>> a;
        for (const auto& e : headless::Events()) {
            // The operation and the name are matched as one piece of text, so an event of another
            // kind is passed over.
            const std::string sKey = "\"op\":\"play\",\"name\":\"";
            size_t n = e.find(sKey);
            if (n == std::string::npos)
                continue;
            // Eight is the length of the text "frame": with its quotes and colon, so atoi starts
            // on the first digit and stops after the last.
            int nFrame = atoi(e.c_str() + e.find("\"frame\":") + 8);
            size_t nStart = n + sKey.size();
            a.push_back({nFrame, e.substr(nStart, e.find('"', nStart) - nStart)});
        }
        return a;
    }
    // NextStage, then play frames until the given worked frame.
    void PlayUntil(int nFrame) {
        ASSERT_EQ(pGame->NextStage(), 1);
        // Waves and the repeat entry belong to play frames, so play is switched on by hand once
        // the stage is set.
        pGame->bPlay = 1;
        // The count is the total of worked frames, not those since this call: 62 asks for frame 62
        // itself.
        while (headless::WorkedFrames() < nFrame)
            ASSERT_EQ(Work(), 1);
    }
};

const char kForest[] = R"(
entry Zanbel.시작 {
    Stage.SetStage(1, "숲");
    Stage.SetStage(2, "동굴");
}
)";

TEST_F(StageProgramTest, EmptyFirstEntryEndsWithTheNoMoreStagesMessage) {
    // Only place 2 is filled. The first NextStage looks at place 1, finds it empty and stops there
    // without searching on to 동굴.
    Scripts("entry Zanbel.시작 { Stage.SetStage(2, \"동굴\"); }");
    // Entry names are handed to the game in code page 949, while the scripts and the expected
    // messages here are written as they stand in the source.
    ASSERT_EQ(pGame->RunScript("Kipo.O", Cp949("Zanbel.시작").c_str()), 1);
    EXPECT_EQ(pGame->NextStage(), 0);
    EXPECT_EQ(pGame->nStageNo, 1) << "the stage number stays advanced";
    EXPECT_EQ(Messages(), std::vector<std::string>{"더 이상 스테이지가 없습니다."});
}

TEST_F(StageProgramTest, TheListHoldsNineteenStagesAndTheTwentiethFails) {
    std::string sSource = "entry Zanbel.시작 {\n";
    for (int i = 1; i < 20; ++i)
        sSource +=
            "    Stage.SetStage(" + std::to_string(i) + ", \"s" + std::to_string(i) + "\");\n";
    sSource += "}\n";
    // Every listed stage needs a start entry of its own, or NextStage would fail on that instead
    // of on the end of the list.
    for (int i = 1; i < 20; ++i)
        sSource += "entry s" + std::to_string(i) + ".시작 { }\n";
    Scripts(sSource);
    ASSERT_EQ(pGame->RunScript("Kipo.O", Cp949("Zanbel.시작").c_str()), 1);
    for (int i = 1; i < 20; ++i) {
        ASSERT_EQ(pGame->NextStage(), 1) << i;
        EXPECT_EQ(std::string(pGame->pszStage), "s" + std::to_string(i));
    }
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(pGame->NextStage(), 0);
    EXPECT_EQ(pGame->nStageNo, 20);
    EXPECT_EQ(Messages(), std::vector<std::string>{"더 이상 스테이지가 없습니다."});
    EXPECT_EQ(std::string(pGame->pszStage), "s19") << "no name past the list to point at";
    // A failed call still counts: the number goes from 20 to 21 although there was no stage to
    // enter.
    EXPECT_EQ(pGame->NextStage(), 0);
    EXPECT_EQ(pGame->nStageNo, 21);
}

TEST_F(StageProgramTest, EnemySetUpRunsBeforeStartAndNeitherOutlivesTheReset) {
    // Both entries leave two traces, a song and an end request. The songs show the order of
    // running, and the requests show whether anything is cleared afterwards.
    Scripts(std::string(kForest) + R"(
entry 숲.적설정 {
    Stage.Music("setup.mid");
    Stage.EndStage(10);
}
entry 숲.시작 {
    Stage.Music("start.mid");
    Stage.EndStage(20);
}
)",
            {"setup.mid", "start.mid"});
    ASSERT_EQ(pGame->RunScript("Kipo.O", Cp949("Zanbel.시작").c_str()), 1);
    // Stale values are planted in the enemy counts, the translation tables, the wave and the tick,
    // so that the checks below can't pass on fields that were zero all along.
    pGame->apEnemyDef[4] = new CENEMYDEF;
    pGame->apEnemyDef[4]->nSpawned = 5;
    pGame->apEnemyDef[4]->nKilled = 3;
    for (auto& p : gapTrans)
        ASSERT_TRUE(p->SetTrans(gpRgbMap, 1, 2));
    pGame->nWave = 9;
    pGame->nTick = 33;

    ASSERT_EQ(pGame->NextStage(), 1);
    std::vector<std::pair<int, std::string>> songs = Songs();
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0].second, "setup.mid");
    EXPECT_EQ(songs[1].second, "start.mid");
    // Both entries asked for the end, with 10 and then 20, so END_NONE here means that the reset
    // comes after both have run.
    EXPECT_EQ(pGame->bStageEnd, END_NONE);
    EXPECT_EQ(pGame->nWave, 0);
    EXPECT_EQ(pGame->nTick, 0);
    // The repeat entry's name is made from the stage name even though this source has no such
    // entry, and its absence brings no message.
    EXPECT_EQ(std::string(pGame->szRepeat), Cp949("숲.반복"));
    EXPECT_EQ(pGame->apEnemyDef[4]->nSpawned, 0);
    EXPECT_EQ(pGame->apEnemyDef[4]->nKilled, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(gapTrans[i]->nA, -1) << i;
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StageProgramTest, MissingSetUpIsSilentAndMissingStartIsReportedWithTheStageName) {
    // 숲 has a start entry but no enemy set-up, and 동굴 has neither. The first change therefore
    // passes silently and the second fails.
    Scripts(std::string(kForest) + "entry 숲.시작 { }\n");
    ASSERT_EQ(pGame->RunScript("Kipo.O", Cp949("Zanbel.시작").c_str()), 1);
    EXPECT_EQ(pGame->NextStage(), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(pGame->NextStage(), 0);
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"동굴 클래스의 시작 스크립트 내용을 읽을 수가 없습니다."});
}

TEST_F(StageProgramTest, StartEntryThatFailsEndsTheStageChange) {
    // The song isn't passed to Scripts, so Stage.Music fails. Two messages follow, first the
    // file's and then the one that a missing start entry would also give.
    Scripts(std::string(kForest) + "entry 숲.시작 { Stage.Music(\"missing.mid\"); }\n");
    ASSERT_EQ(pGame->RunScript("Kipo.O", Cp949("Zanbel.시작").c_str()), 1);
    EXPECT_EQ(pGame->NextStage(), 0);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"missing.mid 파일을 읽을 수 없습니다.",
                                        "숲 클래스의 시작 스크립트 내용을 읽을 수가 없습니다."}));
}

TEST_F(StageProgramTest, NewStageBlanksTheScreensToBlackOnlyIn640) {
    for (const DISPLAYPROFILE* p : {&gProfile640, &gProfile320}) {
        UseProfile(p);
        Scripts(std::string(kForest) + "entry 숲.시작 { }\n");
        ASSERT_EQ(pGame->RunScript("Kipo.O", Cp949("Zanbel.시작").c_str()), 1);
        for (int i = 0; i < 4; ++i) {
            // All four buffers are painted with 99 beforehand, so a screen that was left alone can
            // be told from one that was blanked.
            headless::SCREENVIEW v = headless::Screen(i);
            std::fill(const_cast<BYTE*>(v.pPixels), const_cast<BYTE*>(v.pPixels) + v.nW * v.nH,
                      BYTE(99));
        }
        int nFlips = headless::FlipCount();
        ASSERT_EQ(pGame->NextStage(), 1);
        const int nBlack = kTestBlack;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(headless::Screen(i).pPixels[0], p->bClearOnNextStage ? nBlack : 99)
                << p->pszName << " screen " << i;
        // Three flips go with four blanked screens: the visible one needs no flip, and each of the
        // three behind it takes one.
        EXPECT_EQ(headless::FlipCount() - nFlips, p->bClearOnNextStage ? 3 : 0);
    }
}

// The numbering has a gap from 3 to 9, and the end waves have names of their own, so a song tells
// which series and which number ran.
const char kWaves[] = R"(
entry 숲.시작 { }
entry 숲.0 { Stage.Music("w0.mid"); }
entry 숲.1 { Stage.Music("w1.mid"); }
entry 숲.2 { Stage.Music("w2.mid"); }
entry 숲.10 { Stage.Music("w10.mid"); }
entry 숲.끝0 { Stage.Music("e0.mid"); }
entry 숲.끝1 { Stage.Music("e1.mid"); }
)";
const std::vector<std::string> kWaveSongs = {"w0.mid",  "w1.mid", "w2.mid",
                                             "w10.mid", "e0.mid", "e1.mid"};

TEST_F(StageProgramTest, FirstWaveRunsOnTheSixtySecondPlayFrameAndThenEverySixtyOne) {
    Scripts(std::string(kForest) + kWaves, kWaveSongs);
    ASSERT_EQ(pGame->RunScript("Kipo.O", Cp949("Zanbel.시작").c_str()), 1);
    headless::ClearEvents();
    // Wave n is due on frame 62 + 61n, so wave 10 falls on 672, the last frame played here.
    PlayUntil(62 + 61 * 10);
    using SONG = std::pair<int, std::string>;
    // Waves 3 to 9 have no entry and are skipped; wave 10 is named with two digits.
    EXPECT_EQ(Songs(),
              (std::vector<SONG>{
                  {62, "w0.mid"}, {123, "w1.mid"}, {184, "w2.mid"}, {62 + 61 * 10, "w10.mid"}}));
    // The field holds the number of the next wave, so it stands at 11 once wave 10 has run.
    EXPECT_EQ(pGame->nWave, 11);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StageProgramTest, EndRequestRestartsTheNumberingWithTheEndWaves) {
    Scripts(std::string(kForest) + kWaves + "entry 숲.반복 { }\n", kWaveSongs);
    ASSERT_EQ(pGame->RunScript("Kipo.O", Cp949("Zanbel.시작").c_str()), 1);
    headless::ClearEvents();
    // Frame 130 lies between wave 1 on 123 and wave 2 on 184, so w2.mid must never be heard.
    PlayUntil(130);
    // Requested in the middle of the wave series.
    pGame->bStageEnd = END_REQUESTED;
    // Frame 131 takes up the request and zeroes both counters. The end waves then count from
    // there: 131 + 62 = 193 for the first and 254 for the second.
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(pGame->bStageEnd, END_RUNNING);
    EXPECT_EQ(pGame->nWave, 0);
    EXPECT_EQ(pGame->nTick, 0);
    while (headless::WorkedFrames() < 131 + 62 + 61)
        ASSERT_EQ(Work(), 1);
    using SONG = std::pair<int, std::string>;
    EXPECT_EQ(
        Songs(),
        (std::vector<SONG>{
            {62, "w0.mid"}, {123, "w1.mid"}, {131 + 62, "e0.mid"}, {131 + 62 + 61, "e1.mid"}}));
    // Set again while the end phase runs: the end waves begin anew at 0.
    pGame->bStageEnd = END_REQUESTED;
    // The new request is taken up on frame 255, so end wave 0 comes 62 frames later, on 317.
    while (headless::WorkedFrames() < 131 + 62 + 61 + 1 + 62)
        ASSERT_EQ(Work(), 1);
    EXPECT_EQ(Songs().back(), (SONG{131 + 62 + 61 + 1 + 62, "e0.mid"}));
}

TEST_F(StageProgramTest, AnyOtherEndValueUsesTheEndNamesAndNothingElse) {
    Scripts(std::string(kForest) + kWaves, kWaveSongs);
    ASSERT_EQ(pGame->RunScript("Kipo.O", Cp949("Zanbel.시작").c_str()), 1);
    headless::ClearEvents();
    // This stops one frame before the first wave is due, so the changed value already decides the
    // name of wave 0.
    PlayUntil(61);
    pGame->bStageEnd = 7;
    // Unlike a request, the value 7 doesn't restart the counters: the waves keep to frames 62 and
    // 123 and only their names change.
    while (headless::WorkedFrames() < 123)
        ASSERT_EQ(Work(), 1);
    using SONG = std::pair<int, std::string>;
    EXPECT_EQ(Songs(), (std::vector<SONG>{{62, "e0.mid"}, {123, "e1.mid"}}));
    EXPECT_EQ(pGame->bStageEnd, 7);
    EXPECT_EQ(pGame->bPlay, 1);
}

TEST_F(StageProgramTest, RepeatEntryRunsInEveryPlayFrame) {
    // Each decoration draws two random numbers, so the generator counts the runs.
    Scripts(std::string(kForest) +
            "entry 숲.시작 { }\nentry 숲.반복 { Stage.Decorate(3, 0, 0, 0, 0); }\n");
    ASSERT_EQ(pGame->RunScript("Kipo.O", Cp949("Zanbel.시작").c_str()), 1);
    ASSERT_EQ(pGame->NextStage(), 1);
    pGame->bPlay = 1;
    gnRandState = 12345;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Work(), 1);
    uint32_t s = 12345;
    // A hundred frames with two draws each make 200 steps of the generator. The unsigned 32-bit
    // arithmetic wraps round, as the generator's state must.
    for (int i = 0; i < 200; ++i)
        s = s * 214013u + 2531011u;
    EXPECT_EQ(gnRandState, s);
    // Only wave 0, on frame 62, has fallen due in 100 frames; the next would be on 123.
    EXPECT_EQ(pGame->nWave, 1) << "a stage without wave entries still counts its waves";
}

TEST_F(StageProgramTest, StageCommandEndingTheStageOpensTheTallyAtTheEndOfTheFrame) {
    Scripts(std::string(kForest) + "entry 숲.시작 { }\nentry 숲.0 { Stage.EndStage(10); }\n");
    ASSERT_EQ(pGame->RunScript("Kipo.O", Cp949("Zanbel.시작").c_str()), 1);
    // Frame 61 is the last before wave 0, so play is still on. The very next frame runs the entry
    // and must also open the tally.
    PlayUntil(61);
    EXPECT_EQ(pGame->bPlay, 1);
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(pGame->bPlay, 0);
    EXPECT_EQ(pGame->bScreen, SCREEN_TALLY);
    // Wave 0 has run, yet the number is back at 0 instead of standing at 1.
    EXPECT_EQ(pGame->nWave, 0);
}

} // namespace
