// The demo game played in the headless runner with the key scripts in tests/data/demo: the
// winning play goes from the logo through every stage, beats every boss, sees every dialogue and
// the ending and leaves with the end of the game; a hero who does nothing after the title falls
// in the first stage; Escape in play brings the game-over screen; holding one direction and
// swinging without aim loses by the second stage.
#include "shell/game.h"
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
const std::string kKeys = QUILL_SOURCE_DIR "/tests/data/demo";

constexpr long kWaveFrames = 61;

long Number(const std::string& sLine, const std::string& sKey) {
    return static_cast<long>(JsonNumber(sLine, sKey, -1000000));
}

std::string Text(const std::string& sLine, const std::string& sKey) {
    return JsonText(sLine, sKey);
}

struct ENEMY {
    long nDef, nHp, bDying;
};

struct FRAME {
    long nFrame, bPlay, bScreen, bStageEnd, nStageNo, nWave, bScene, nDlgPos, bShake, nPalette;
    std::string sStage;
    bool bHero;
    long nHeroHp, bHeroDying;
    std::vector<ENEMY> enemies;
};

// The live enemies of one state line: each object of "enemies" read on its own, so that no
// field of the hero or of another enemy is taken for it.
std::vector<ENEMY> Enemies(const std::string& sLine) {
    std::vector<ENEMY> a;
    for (const std::string& sOne : JsonObjects(sLine, "enemies"))
        a.push_back({Number(sOne, "def"), Number(sOne, "nHp"), Number(sOne, "bDying")});
    return a;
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

PLAYTHROUGH Play(const TempDir& dir, const std::string& sKeys, const std::string& sProfile,
                 long nFrames, const std::string& sData = kData) {
    PLAYTHROUGH run;
    run.result =
        RunProgram(QUILL_HEADLESS_BIN, {"--data", sData, "--profile", sProfile, "--input", sKeys,
                                        "--frames", std::to_string(nFrames), "--state",
                                        dir / "s.json", "--events", dir / "e.json"});
    for (const auto& s : ReadLines(dir / "s.json")) {
        bool bHero = s.find("\"hero\":{") != std::string::npos;
        size_t nHero = s.find("\"hero\":{");
        std::string sHero = bHero ? s.substr(nHero, s.find('}', nHero) - nHero + 1) : "";
        run.frames.push_back(
            {Number(s, "frame"), Number(s, "bPlay"), Number(s, "bScreen"), Number(s, "bStageEnd"),
             Number(s, "nStageNo"), Number(s, "nWave"), Number(s, "bScene"), Number(s, "nDlgPos"),
             Number(s, "bShake"), Number(s, "paletteHash"), Text(s, "stage"), bHero,
             bHero ? Number(sHero, "nHp") : 0, bHero ? Number(sHero, "bDying") : 0, Enemies(s)});
    }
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
        bool bTally = !f.bPlay && f.bScreen == SCREEN_TALLY;
        if (!f.bPlay && !bTally)
            continue; // logo, title and game over
        if (a.empty() || a.back().bTally != bTally || a.back().nStageNo != f.nStageNo)
            a.push_back({f.nFrame, f.nFrame, bTally, f.nStageNo, f.sStage});
        a.back().nLast = f.nFrame;
    }
    return a;
}

// One boss's time on the field: the frames it was there, its hit points when it came, and the
// first frame it was seen falling (bDying), or -1.
struct BOSS {
    long nFirst = -1, nLast = -1, nHpFirst = -1, nDying = -1;
};

BOSS FindBoss(const PLAYTHROUGH& run, long nStageNo, long nDef) {
    BOSS b;
    for (const auto& f : run.frames) {
        if (f.nStageNo != nStageNo || !f.bPlay)
            continue;
        for (const auto& e : f.enemies) {
            if (e.nDef != nDef)
                continue;
            if (b.nFirst < 0) {
                b.nFirst = f.nFrame;
                b.nHpFirst = e.nHp;
            }
            b.nLast = f.nFrame;
            if (e.bDying && b.nDying < 0)
                b.nDying = f.nFrame;
        }
    }
    return b;
}

const FRAME& At(const PLAYTHROUGH& run, long nFrame) {
    return run.frames.at(static_cast<size_t>(nFrame - 1));
}

class Winning : public ::testing::TestWithParam<const char*> {};

TEST_P(Winning, PlaysEveryStageBeatsEveryBossSeesTheEndingAndEndsTheGame) {
    TempDir dir;
    constexpr long kLimit = 18000;
    PLAYTHROUGH run = Play(dir, kKeys + "/win.keys", GetParam(), kLimit);
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    EXPECT_EQ(run.nExitCode, 0);
    EXPECT_TRUE(run.troubles.empty()) << run.troubles.front();
    ASSERT_FALSE(run.frames.empty());
    ASSERT_LT(run.frames.size(), static_cast<size_t>(kLimit)) << "the game did not end";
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
    // Zanbel plays every frame of every stage and lives to its end.
    for (const SPAN& s : spans) {
        if (s.bTally)
            continue;
        for (long n = s.nFirst; n <= s.nLast; ++n) {
            const FRAME& f = At(run, n);
            ASSERT_TRUE(f.bHero) << "frame " << n;
            ASSERT_GT(f.nHeroHp, 0) << "frame " << n;
            ASSERT_EQ(f.bHeroDying, 0) << "frame " << n;
        }
    }
    // A tally takes a frame to begin, twenty for the slots, the fade, and the frame that ends it.
    for (size_t i : {1u, 3u}) {
        long nTallyFrames = spans[i + 1].nFirst - spans[i].nFirst;
        EXPECT_GT(nTallyFrames, 1 + 20 + 1) << "tally " << i / 2 + 1;
        EXPECT_LT(nTallyFrames, 400) << "tally " << i / 2 + 1;
    }

    // Each stage's boss (the slime king in slot 3, the bat king in slot 4, the fire spirit in
    // slot 2) comes in its wave, stays on the field through a fight, is beaten (seen falling)
    // and its fall out of bounds ends the stage: the end phase begins the frame after it is gone.
    struct {
        long nDef, nHp, nWave;
    } const aBoss[] = {{3, 240, 33}, {4, 400, 33}, {2, 600, 20}};
    for (int k = 0; k < 3; ++k) {
        const SPAN& s = spans[2 * k];
        BOSS b = FindBoss(run, k + 1, aBoss[k].nDef);
        ASSERT_GT(b.nFirst, 0) << "no boss in stage " << k + 1;
        EXPECT_EQ(b.nHpFirst, aBoss[k].nHp) << "stage " << k + 1;
        EXPECT_EQ(At(run, b.nFirst).nWave, aBoss[k].nWave + 1) << "stage " << k + 1;
        EXPECT_GT(b.nLast - b.nFirst, 10 * kWaveFrames) << "a fight, stage " << k + 1;
        ASSERT_GT(b.nDying, b.nFirst) << "the boss of stage " << k + 1 << " was never beaten";
        EXPECT_LT(b.nDying, b.nLast) << "it falls before it leaves, stage " << k + 1;
        EXPECT_EQ(At(run, b.nLast).bStageEnd, 0) << "stage " << k + 1;
        EXPECT_EQ(At(run, b.nLast + 1).bStageEnd, 2) << "its leaving ends stage " << k + 1;
        EXPECT_LE(b.nLast, s.nLast);
    }

    // A dialogue plays in every stage, each opening with its full-screen scene picture, and the
    // last ends with the ending's scene picture after its boss has gone.
    for (int k = 0; k < 3; ++k) {
        const SPAN& s = spans[2 * k];
        long nTalk = 0, nScene = 0;
        for (long n = s.nFirst; n <= s.nLast; ++n) {
            nTalk += At(run, n).nDlgPos >= 0;
            nScene += At(run, n).bScene != 0;
        }
        EXPECT_GT(nTalk, 150) << "stage " << k + 1;
        EXPECT_GT(nScene, k == 0 ? 200 : 100) << "the opening scene of stage " << k + 1;
        EXPECT_NE(At(run, s.nFirst + 20).bScene, 0) << "stage " << k + 1 << " opens with it";
    }
    BOSS last = FindBoss(run, 3, 2);
    long nEnding = -1;
    for (long n = last.nLast + 1; n <= spans[4].nLast; ++n)
        if (nEnding < 0 && At(run, n).bScene)
            nEnding = n;
    ASSERT_GT(nEnding, 0) << "no ending scene";
    EXPECT_GT(spans[4].nLast - nEnding, 300) << "the ending's pages are typed";
    EXPECT_GE(At(run, spans[4].nLast).nDlgPos, 0) << "the game ends from the ending's list";
    EXPECT_NE(At(run, spans[4].nLast - 1).nPalette, At(run, spans[4].nLast - 60).nPalette)
        << "the picture fades out";

    // The rumble in the last stage's wave 14.
    long nShake = -1;
    for (long n = spans[4].nFirst; n <= spans[4].nLast; ++n)
        if (nShake < 0 && At(run, n).bShake > 0)
            nShake = n;
    ASSERT_GT(nShake, 0) << "the rumble never came";
    EXPECT_EQ(At(run, nShake).nWave, 15);

    EXPECT_EQ(SongNames(run),
              (std::vector<std::string>{"play Open.Mid", "play Stage1.Mid", "play Boss.Mid",
                                        "play Clear.Mid", "stop Clear.Mid", "play Stage2.Mid",
                                        "play Boss.Mid", "play Clear.Mid", "stop Clear.Mid",
                                        "play Stage3.Mid", "play Boss.Mid", "play End.Mid",
                                        "stop End.Mid"}));
    ASSERT_EQ(run.songs.size(), 13u);
    // The boss tune starts with the boss, the clear song in the tally's first frame, and the
    // next stage's song in the frame it begins.
    EXPECT_EQ(run.songs[2].nFrame, FindBoss(run, 1, 3).nFirst);
    EXPECT_EQ(run.songs[3].nFrame, spans[1].nFirst + 1);
    EXPECT_EQ(run.songs[4].nFrame, spans[2].nFirst);
    EXPECT_EQ(run.songs[5].nFrame, spans[2].nFirst);
    EXPECT_EQ(run.songs[7].nFrame, spans[3].nFirst + 1);
    EXPECT_EQ(run.songs[9].nFrame, spans[4].nFirst);
    EXPECT_EQ(run.songs[11].nFrame + 1, nEnding) << "the ending tune with the ending's picture";
}

INSTANTIATE_TEST_SUITE_P(BothProfiles, Winning, ::testing::Values("640", "320"));

// The first frame of the game-over screen after play, or -1.
long GameOver(const PLAYTHROUGH& run) {
    bool bPlayed = false;
    for (const auto& f : run.frames) {
        bPlayed |= f.bPlay != 0;
        if (bPlayed && !f.bPlay && f.bScreen == SCREEN_GAME_OVER)
            return f.nFrame;
    }
    return -1;
}

class Losing : public ::testing::TestWithParam<const char*> {};

TEST_P(Losing, AHeroWhoDoesNothingAfterTheTitleFallsInTheFirstStage) {
    TempDir dir;
    PLAYTHROUGH run = Play(dir, kKeys + "/idle.keys", GetParam(), 4200);
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    EXPECT_TRUE(run.troubles.empty()) << run.troubles.front();
    long nOver = GameOver(run);
    ASSERT_GT(nOver, 0) << "the hero never fell";
    const FRAME& before = At(run, nOver - 1);
    EXPECT_EQ(before.bPlay, 1);
    EXPECT_EQ(before.nStageNo, 1);
    EXPECT_EQ(before.sStage, "푸른숲");
    long nFall = -1;
    for (const auto& f : run.frames)
        if (nFall < 0 && f.bHero && f.bHeroDying)
            nFall = f.nFrame;
    ASSERT_GT(nFall, 0);
    EXPECT_LT(nFall, nOver);
    EXPECT_LE(At(run, nFall).nHeroHp, 0);
    // The slime king stood through it all.
    BOSS b = FindBoss(run, 1, 3);
    ASSERT_GT(b.nFirst, 0);
    EXPECT_LT(b.nFirst, nFall);
    EXPECT_EQ(b.nDying, -1);
    for (long n = nOver; n <= static_cast<long>(run.frames.size()); ++n)
        ASSERT_EQ(At(run, n).bScreen, SCREEN_GAME_OVER) << "frame " << n;
    ASSERT_FALSE(run.songs.empty());
    // Its song once the play field has faded out.
    EXPECT_EQ(run.songs.back().sWhat, "play GameOver.Mid");
    EXPECT_GT(run.songs.back().nFrame, nOver);
    EXPECT_LT(run.songs.back().nFrame, nOver + 200);
}

TEST_P(Losing, EscapeInPlayBringsTheGameOverScreen) {
    TempDir dir;
    PLAYTHROUGH run = Play(dir, kKeys + "/escape.keys", GetParam(), 1800);
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    EXPECT_TRUE(run.troubles.empty()) << run.troubles.front();
    long nOver = GameOver(run);
    ASSERT_EQ(nOver, 1500) << "Escape is held from frame 1500";
    EXPECT_EQ(At(run, 1499).bPlay, 1);
    EXPECT_GT(At(run, 1499).nHeroHp, 0) << "the hero was not beaten";
    EXPECT_EQ(run.songs.back().sWhat, "play GameOver.Mid");
    EXPECT_GT(run.songs.back().nFrame, nOver);
    for (long n = nOver; n <= static_cast<long>(run.frames.size()); ++n)
        ASSERT_EQ(At(run, n).bScreen, SCREEN_GAME_OVER) << "frame " << n;
}

INSTANTIATE_TEST_SUITE_P(BothProfiles, Losing, ::testing::Values("640", "320"));

// Holding one arrow key and swinging the sword every eight frames, from the title on.
class OneDirection : public ::testing::TestWithParam<const char*> {};

TEST_P(OneDirection, LosesByTheSecondStage) {
    TempDir dir;
    std::string sKeys = dir / "keys.txt";
    std::string s = "100 +DIK_RETURN\n110 -DIK_RETURN\n400 +DIK_RETURN\n410 -DIK_RETURN\n";
    s += "420 +" + std::string(GetParam()) + "\n";
    for (int n = 420; n < 8000; n += 8)
        s += std::to_string(n) + " +DIK_SPACE\n" + std::to_string(n + 4) + " -DIK_SPACE\n";
    dir.Write("keys.txt", s);
    PLAYTHROUGH run = Play(dir, sKeys, "640", 8000);
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    long nOver = GameOver(run);
    ASSERT_GT(nOver, 0) << "holding " << GetParam() << " cleared the second stage";
    EXPECT_LE(At(run, nOver - 1).nStageNo, 2);
    for (const auto& f : run.frames)
        ASSERT_LE(f.nStageNo, 2) << "frame " << f.nFrame;
}

INSTANTIATE_TEST_SUITE_P(EachArrow, OneDirection,
                         ::testing::Values("DIK_UP", "DIK_DOWN", "DIK_LEFT", "DIK_RIGHT"));

TEST(PlaythroughFailure, WithoutTheClearSongTheFirstTallyEndsTheProgramWithItsMessage) {
    TempDir dir;
    std::string sData = dir / "data";
    fs::copy(kData, sData, fs::copy_options::recursive);
    ASSERT_TRUE(fs::remove(sData + "/Clear.Mid"));
    PLAYTHROUGH run = Play(dir, kKeys + "/win.keys", "640", 8000, sData);
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    EXPECT_EQ(run.nExitCode, 0);
    ASSERT_FALSE(run.frames.empty());
    ASSERT_LT(run.frames.size(), 8000u);
    const FRAME& last = run.frames.back();
    EXPECT_EQ(last.bPlay, 0);
    EXPECT_EQ(last.bScreen, SCREEN_TALLY);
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
    EXPECT_EQ(SongNames(run), (std::vector<std::string>{"play Open.Mid", "play Stage1.Mid",
                                                        "play Boss.Mid", "failed Clear.Mid"}));
}

// A boss whose pictures cannot be read never shows and can never be beaten; the stage still
// comes to an end in its last wave, and the game goes on to the next stage.
TEST(PlaythroughFailure, AStageWhoseBossCannotBeLoadedStillEnds) {
    TempDir dir;
    std::string sData = dir / "data";
    fs::copy(kData, sData, fs::copy_options::recursive);
    ASSERT_TRUE(fs::remove(sData + "/Slime.Tdp"));
    PLAYTHROUGH run = Play(dir, kKeys + "/win.keys", "640", 10600, sData);
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    long nEnd = -1;
    for (const auto& f : run.frames)
        if (nEnd < 0 && f.nStageNo == 1 && f.bStageEnd == 2)
            nEnd = f.nFrame;
    ASSERT_GT(nEnd, 0) << "stage 1 never ended";
    // The frame before shows wave 150 as the one due: it ran in this frame and asked for the end.
    EXPECT_EQ(At(run, nEnd - 1).nWave, 150);
    bool bStage2 = false;
    for (const auto& f : run.frames)
        bStage2 |= f.nStageNo == 2 && f.bPlay;
    EXPECT_TRUE(bStage2);
}

} // namespace
