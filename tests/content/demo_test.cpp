// The demo game as built into build/data: it starts and plays in the headless runner, its data
// holds everything its scripts and packs name, its pictures, songs and sounds are what the
// engine expects, and its generators write the same bytes on every run.
#include "platform/core/backend.h"
#include "platform/core/midi.h"
#include "platform/bitmap.h"
#include "platform/pack.h"
#include "platform/core/sprite.h"
#include "shell/game.h"
#include "support/game_fixture.h"
#include "support/pack_fixture.h"
#include "support/run.h"
#include "support/script_fixture.h"
#include "demo_sources.h"
#include "tools/png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kData = QUILL_BINARY_DIR "/data";

bool Exists(const std::string& sPath) {
    return fs::exists(fs::u8path(sPath));
}

// A number or a text field of one JSON line of the runner's output.
long Number(const std::string& sLine, const std::string& sKey) {
    return static_cast<long>(JsonNumber(sLine, sKey, -1000000));
}

std::string Text(const std::string& sLine, const std::string& sKey) {
    return JsonText(sLine, sKey);
}

struct FRAME {
    long nFrame, bPlay, bScreen, bStageEnd, nStageNo, nPalette, nScreen, bShake;
    std::string sStage;
    long bScene, nDlgPos;
    bool bHero;
    long nHeroX, nHeroY, nHeroHp, nEnemies;
    std::vector<long> enemyDefs; // the definition slot of each live enemy
};

struct DEMORUN {
    RUNRESULT result;
    std::vector<FRAME> frames;
    std::vector<std::string> events;
};

// Skips the logo with Return at frame 100 and picks the title's first item at frame 400.
const char kStartKeys[] = "100 +DIK_RETURN\n"
                          "110 -DIK_RETURN\n"
                          "400 +DIK_RETURN\n"
                          "410 -DIK_RETURN\n";

// The live enemies' definition slots in one state line.
std::vector<long> EnemyDefs(const std::string& sLine) {
    std::vector<long> a;
    for (const std::string& s : JsonObjects(sLine, "enemies"))
        a.push_back(static_cast<long>(JsonNumber(s, "def", -1)));
    return a;
}

DEMORUN RunDemo(const TempDir& dir, int nFrames, const std::string& sProfile,
                const std::string& sShots = {}, int nShotEvery = 1,
                const std::string& sData = kData, const std::string& sMoreKeys = {}) {
    dir.Write("keys.txt", kStartKeys + sMoreKeys);
    std::vector<std::string> args = {"--data",    sData,
                                     "--profile", sProfile,
                                     "--input",   dir / "keys.txt",
                                     "--frames",  std::to_string(nFrames),
                                     "--state",   dir / "state.json",
                                     "--events",  dir / "events.json"};
    if (!sShots.empty()) {
        args.insert(args.end(), {"--shots", sShots, "--shot-every", std::to_string(nShotEvery)});
        fs::create_directories(sShots);
    }
    DEMORUN run;
    run.result = RunProgram(QUILL_HEADLESS_BIN, args);
    for (const auto& s : ReadLines(dir / "state.json"))
        run.frames.push_back({Number(s, "frame"), Number(s, "bPlay"), Number(s, "bScreen"),
                              Number(s, "bStageEnd"), Number(s, "nStageNo"),
                              Number(s, "paletteHash"), Number(s, "screenHash"),
                              Number(s, "bShake"), Text(s, "stage"), Number(s, "bScene"),
                              Number(s, "nDlgPos"), s.find("\"hero\":{") != std::string::npos,
                              Number(s, "nX"), Number(s, "nY"), Number(s, "nHp"), 0, EnemyDefs(s)});
    for (auto& f : run.frames)
        f.nEnemies = static_cast<long>(f.enemyDefs.size());
    run.events = ReadLines(dir / "events.json");
    return run;
}

// The events of one kind, and whether any of them is a message box or a file that failed.
std::vector<std::string> Songs(const DEMORUN& run) {
    std::vector<std::string> a;
    for (const auto& e : run.events)
        if (Text(e, "event") == "music")
            a.push_back(Text(e, "op") + " " + Text(e, "name"));
    return a;
}

bool Troubled(const DEMORUN& run) {
    for (const auto& e : run.events)
        if (e.find("\"messagebox\"") != std::string::npos ||
            e.find("\"open-failed\"") != std::string::npos)
            return true;
    return false;
}

// The first worked frame of play, or -1.
long FirstPlayFrame(const DEMORUN& run) {
    for (const auto& f : run.frames)
        if (f.bPlay)
            return f.nFrame;
    return -1;
}

// The first frame after nFrom in which no dialogue plays, or -1.
long DialogueOver(const DEMORUN& run, long nFrom) {
    for (const auto& f : run.frames)
        if (f.nFrame > nFrom && f.nDlgPos < 0)
            return f.nFrame;
    return -1;
}

// Frames of play frozen by a scene picture up to nUntil: scenery, waves and scripts stand still.
long SceneFrames(const DEMORUN& run, long nUntil) {
    long n = 0;
    for (const auto& f : run.frames)
        n += f.nFrame < nUntil && f.bPlay && f.bScene;
    return n;
}

class DemoStart : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoStart, GoesFromTheLogoThroughTheTitleIntoTheFirstStageWithItsMusic) {
    TempDir dir;
    const long nFrames = 1500;
    DEMORUN run = RunDemo(dir, nFrames, GetParam());
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    ASSERT_EQ(run.frames.size(), static_cast<size_t>(nFrames));

    // The screens in the order they were shown.
    std::vector<std::pair<long, long>> screens;
    for (const auto& f : run.frames)
        if (screens.empty() || screens.back() != std::make_pair(f.bPlay, f.bScreen))
            screens.push_back({f.bPlay, f.bScreen});
    std::vector<std::pair<long, long>> expected = {
        {0, SCREEN_LOGO}, {0, SCREEN_TITLE}, {1, SCREEN_NONE}};
    EXPECT_EQ(screens, expected) << "logo, title, play";

    long nPlay = FirstPlayFrame(run);
    ASSERT_GT(nPlay, 400);
    for (const auto& f : run.frames) {
        if (f.nFrame < nPlay)
            continue;
        EXPECT_EQ(f.nStageNo, 1) << "frame " << f.nFrame;
        EXPECT_EQ(f.sStage, "푸른숲") << "frame " << f.nFrame;
        EXPECT_EQ(f.bStageEnd, 0) << "frame " << f.nFrame;
    }

    std::vector<std::string> songs;
    for (const auto& e : run.events) {
        EXPECT_EQ(e.find("\"messagebox\""), std::string::npos) << e;
        EXPECT_EQ(e.find("\"open-failed\""), std::string::npos) << e;
        if (Text(e, "event") == "music") {
            songs.push_back(Text(e, "op") + " " + Text(e, "name"));
            if (Text(e, "name") == "Stage1.Mid") {
                EXPECT_EQ(Number(e, "frame"), nPlay) << "the stage's music starts with the stage";
            }
        }
    }
    EXPECT_EQ(songs, (std::vector<std::string>{"play Open.Mid", "play Stage1.Mid"}));
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(Text(run.events.back(), "event"), "exit");
    EXPECT_EQ(Number(run.events.back(), "code"), 0);

    // Once the opening dialogue is over (its scene ends with a fade-in into the stage's colours)
    // the palette holds still while the picture keeps moving.
    long nSettled = DialogueOver(run, nPlay) + 1;
    ASSERT_GT(nSettled, nPlay + 110);
    ASSERT_LT(nSettled + 50, nFrames);
    const FRAME& first = run.frames[nSettled - 1];
    for (long k = nSettled; k < nSettled + 50; ++k) {
        const FRAME& f = run.frames[k];
        EXPECT_EQ(f.nPalette, first.nPalette) << "frame " << f.nFrame;
        EXPECT_NE(f.nScreen, run.frames[k - 1].nScreen)
            << "frame " << f.nFrame << " did not scroll";
    }
}

INSTANTIATE_TEST_SUITE_P(BothProfiles, DemoStart, ::testing::Values("640", "320"));

// The horizontal shift s (0..nMax) for which row band y0..y1 of picture b best matches picture a
// moved s pixels to the left, with the share of pixels that match at that shift.
std::pair<int, double> BestShift(const PNGPICTURE& a, const PNGPICTURE& b, int x0, int y0, int y1,
                                 int nMax) {
    int nBest = -1;
    double nBestShare = -1;
    for (int s = 0; s <= nMax; ++s) {
        long nSame = 0, nAll = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x + s < x0 + 320; ++x, ++nAll)
                nSame += b.aPixels[static_cast<size_t>(y) * b.nW + x] ==
                         a.aPixels[static_cast<size_t>(y) * a.nW + x + s];
        double nShare = static_cast<double>(nSame) / nAll;
        if (nShare > nBestShare) {
            nBestShare = nShare;
            nBest = s;
        }
    }
    return {nBest, nBestShare};
}

TEST(DemoScenery, TheTreesAndTheGroundScrollAtTheirOwnSpeeds) {
    TempDir dir;
    const int nEvery = 12, nFrames = 1600;
    DEMORUN run = RunDemo(dir, nFrames, "640", dir / "shots", nEvery);
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    long nPlay = FirstPlayFrame(run);
    ASSERT_GT(nPlay, 0);
    // The opening dialogue's panel lies over the trees and the ground: look after it.
    long nOver = DialogueOver(run, nPlay);
    ASSERT_GT(nOver, 0) << "the opening dialogue never ended";
    long nFrame = (nOver + 1 + nEvery - 1) / nEvery * nEvery;
    ASSERT_LE(nFrame + nEvery, nFrames);
    auto Shot = [&](long n) {
        char aName[64];
        snprintf(aName, sizeof(aName), "/shots/frame%06ld.png", n);
        PNGPICTURE p;
        std::string sError;
        EXPECT_TRUE(ReadPng(dir.Path() + aName, p, sError)) << sError;
        return p;
    };
    PNGPICTURE a = Shot(nFrame), b = Shot(nFrame + nEvery);
    ASSERT_TRUE(a.bIndexed && b.bIndexed);
    ASSERT_EQ(a.nW, 640);
    // The play field sits at (160, 140) of the 640x480 screen.
    auto [nTrees, nTreesShare] = BestShift(a, b, 160, 140 + 140, 140 + 158, 40);
    auto [nGround, nGroundShare] = BestShift(a, b, 160, 140 + 172, 140 + 186, 40);
    EXPECT_EQ(nTrees, nEvery) << "the trees move a pixel a frame";
    EXPECT_GT(nTreesShare, 0.8);
    EXPECT_EQ(nGround, 2 * nEvery) << "the ground moves two pixels a frame";
    EXPECT_GT(nGroundShare, 0.8);
}

// Zanbel is on stage from the first frame of play at the place the stage gives him, and the
// arrow keys and the numeric keypad move him at his speed.
TEST(DemoHero, StandsWhereTheStagePutsHimAndWalksWithTheArrowKeys) {
    TempDir dir;
    const char kWalk[] = "1300 +DIK_RIGHT\n"
                         "1320 -DIK_RIGHT\n"
                         "1340 +DIK_NUMPAD2\n"
                         "1350 -DIK_NUMPAD2\n"
                         "1360 +DIK_LEFT\n"
                         "1365 -DIK_LEFT\n";
    DEMORUN run = RunDemo(dir, 1400, "640", {}, 1, kData, kWalk);
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    EXPECT_FALSE(Troubled(run));
    long nPlay = FirstPlayFrame(run);
    ASSERT_GT(nPlay, 0);
    ASSERT_GT(DialogueOver(run, nPlay), 0);
    ASSERT_LT(DialogueOver(run, nPlay), 1300) << "the walk must begin after the dialogue";
    const FRAME& first = run.frames[nPlay - 1];
    ASSERT_TRUE(first.bHero);
    EXPECT_EQ(first.nHeroX, 40);
    EXPECT_EQ(first.nHeroY, 90);
    EXPECT_EQ(first.nHeroHp, 300);
    auto At = [&](long n) { return run.frames[n - 1]; };
    // Keys are read in the frame they change; the state is taken after each frame.
    EXPECT_EQ(At(1299).nHeroX, 40) << "standing until the key";
    EXPECT_EQ(At(1319).nHeroX - At(1299).nHeroX, 20 * 3) << "three pixels a frame to the right";
    EXPECT_EQ(At(1339).nHeroX, At(1319).nHeroX) << "still once the key is let go";
    EXPECT_EQ(At(1349).nHeroY - At(1339).nHeroY, 10 * 3) << "down with the keypad's 2";
    EXPECT_EQ(At(1364).nHeroX - At(1359).nHeroX, -5 * 3) << "back to the left";
}

// Waves come every 61 play frames; each stage ends when its boss, beaten, falls out of its
// bounds, and the end-phase waves 0, 1, 2 follow at the same pace.
constexpr long kWaveFrames = 61;

TEST(DemoDialogue, TheOpeningSceneFreezesPlayAndReturnCutsItShort) {
    TempDir dir;
    DEMORUN run = RunDemo(dir, 1500, "640");
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    EXPECT_FALSE(Troubled(run));
    long nPlay = FirstPlayFrame(run), nSkip = -1;
    for (const auto& f : run.frames)
        if (nSkip < 0 && f.bScene && f.nDlgPos == 4)
            nSkip = f.nFrame + 1;
    ASSERT_GT(nSkip, nPlay) << "the scene's second page was never typed";
    long nOver = DialogueOver(run, nPlay);
    ASSERT_GT(nOver, nSkip);

    TempDir skipped;
    skipped.Write("keys.txt", std::string(kStartKeys) + std::to_string(nSkip) + " +DIK_RETURN\n" +
                                  std::to_string(nSkip + 1) + " -DIK_RETURN\n");
    RUNRESULT r = RunProgram(QUILL_HEADLESS_BIN,
                             {"--data", kData, "--profile", "640", "--input", skipped / "keys.txt",
                              "--frames", "1500", "--state", skipped / "state.json", "--events",
                              skipped / "events.json"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    long nSkippedOver = -1, nMaxPos = -1;
    for (const auto& s : ReadLines(skipped / "state.json")) {
        long nFrame = Number(s, "frame"), nPos = Number(s, "nDlgPos");
        if (nFrame > nSkip && nPos < 0 && nSkippedOver < 0)
            nSkippedOver = nFrame;
        if (nFrame > nSkip && nSkippedOver < 0 && nPos > nMaxPos)
            nMaxPos = nPos;
    }
    ASSERT_GT(nSkippedOver, nSkip);
    EXPECT_LT(nSkippedOver, nOver - 100) << "the speakers' part is cut";
    EXPECT_LE(nMaxPos, 8) << "slide out, scene down, music stop, end";
    bool bStopped = false;
    for (const auto& e : ReadLines(skipped / "events.json"))
        bStopped |= Text(e, "event") == "music" && Text(e, "op") == "stop";
    EXPECT_TRUE(bStopped);
}

// The winning key script of the playthrough tests, past its start keys.
std::string WinningKeys() {
    return ReadFile(QUILL_SOURCE_DIR "/tests/data/demo/win.keys");
}

TEST(DemoStages, TheFirstStageEndsWhenItsBossFallsAndOpensTheTally) {
    TempDir dir;
    DEMORUN run = RunDemo(dir, 6200, "640", {}, 1, kData, WinningKeys());
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    EXPECT_FALSE(Troubled(run));
    long nPlay = FirstPlayFrame(run), nEndPhase = -1, nTally = -1, nBoss = -1, nBossLast = -1;
    for (const auto& f : run.frames) {
        if (nEndPhase < 0 && f.bStageEnd == 2)
            nEndPhase = f.nFrame;
        if (nTally < 0 && f.bScreen == SCREEN_TALLY)
            nTally = f.nFrame;
        if (f.bPlay && std::count(f.enemyDefs.begin(), f.enemyDefs.end(), 3) > 0) {
            if (nBoss < 0)
                nBoss = f.nFrame;
            nBossLast = f.nFrame;
        }
    }
    ASSERT_GT(nPlay, 0);
    ASSERT_GT(nBoss, 0) << "the slime king never came";
    // The opening scene's frozen frames count no waves; the king comes in wave 33.
    long nFrozen = SceneFrames(run, nBoss);
    EXPECT_GT(nFrozen, 200) << "the opening scene";
    EXPECT_NEAR(nBoss - nPlay - nFrozen, 34 * kWaveFrames, 2);
    ASSERT_GT(nEndPhase, 0) << "the stage never came to its end";
    EXPECT_EQ(nEndPhase, nBossLast + 1) << "the king's fall ends the stage";
    ASSERT_GT(nTally, 0) << "the tally never opened";
    EXPECT_NEAR(nTally - nEndPhase, 2 * kWaveFrames, 2) << "the second end-phase wave opens it";
    EXPECT_EQ(run.frames[nTally - 1].bStageEnd, 10);
    EXPECT_EQ(run.frames[nTally - 1].bPlay, 0);
}

// Stage 1's waves: nothing comes before wave 1, bats fly from wave 1 and slimes crawl from
// wave 7, each appearing past the right edge and staying alive until they leave or fall.
TEST(DemoEnemies, TheFirstStageSendsBatsAndThenSlimesInItsWaves) {
    TempDir dir;
    DEMORUN run = RunDemo(dir, 2400, "640");
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    EXPECT_FALSE(Troubled(run));
    long nPlay = FirstPlayFrame(run);
    ASSERT_GT(nPlay, 0);
    long nFirst[2] = {-1, -1}, nMost = 0;
    for (const auto& f : run.frames) {
        nMost = std::max(nMost, f.nEnemies);
        for (long d : f.enemyDefs) {
            ASSERT_TRUE(d == 0 || d == 1) << "frame " << f.nFrame << ": definition " << d;
            if (nFirst[d] < 0)
                nFirst[d] = f.nFrame;
        }
    }
    ASSERT_GT(nFirst[0], 0) << "no bat came";
    ASSERT_GT(nFirst[1], 0) << "no slime came";
    long nFrozen = SceneFrames(run, nFirst[0]);
    EXPECT_NEAR(nFirst[0] - nPlay - nFrozen, 2 * kWaveFrames, 2) << "bats in wave 1";
    EXPECT_NEAR(nFirst[1] - nFirst[0], 6 * kWaveFrames, 2) << "slimes in wave 7";
    EXPECT_GE(nMost, 3) << "a whole group is on stage at once";
    for (const auto& f : run.frames) {
        if (f.bPlay) {
            EXPECT_TRUE(f.bHero) << "frame " << f.nFrame;
        }
    }
}

// The last stage alone, without the crystal, the giant and the wisps (which would end a
// motionless hero before the rumble), with a hero who does nothing: after its opening scene it
// shakes in wave 14, sends the fire spirit in wave 20, and the spirit keeps the field until the
// hero has fallen.
TEST(DemoStages, TheLastStageShakesAndItsBossStaysUntilTheIdleHeroFalls) {
    TempDir dir;
    std::string sError = BuildLastStageOnly(dir, {"달빛봉우리.3", "달빛봉우리.8", "달빛봉우리.12"});
    ASSERT_EQ(sError, "");

    DEMORUN run = RunDemo(dir, 6000, "640", {}, 1, dir / "data");
    ASSERT_EQ(run.result.nExit, 0) << run.result.sErr;
    EXPECT_FALSE(Troubled(run));
    ASSERT_FALSE(run.frames.empty());
    long nPlay = FirstPlayFrame(run), nShake = -1, nOver = -1;
    for (const auto& f : run.frames) {
        if (nShake < 0 && f.bShake > 0)
            nShake = f.nFrame;
        if (nOver < 0 && nPlay > 0 && f.nFrame > nPlay && !f.bPlay && f.bScreen == SCREEN_GAME_OVER)
            nOver = f.nFrame;
    }
    ASSERT_GT(nShake, 0) << "the rumble never came";
    long nFrozen = SceneFrames(run, nShake);
    EXPECT_GT(nFrozen, 100) << "the opening scene";
    EXPECT_NEAR(nShake - nPlay - nFrozen, 15 * kWaveFrames, 2) << "in wave 14";
    long nBossFirst = -1, nBossLast = -1;
    for (const auto& f : run.frames) {
        EXPECT_LE(std::count(f.enemyDefs.begin(), f.enemyDefs.end(), 2), 1) << f.nFrame;
        EXPECT_EQ(f.bStageEnd, 0) << "frame " << f.nFrame;
        if (!f.bPlay || std::count(f.enemyDefs.begin(), f.enemyDefs.end(), 2) == 0)
            continue;
        if (nBossFirst < 0)
            nBossFirst = f.nFrame;
        nBossLast = f.nFrame;
    }
    ASSERT_GT(nBossFirst, 0) << "the boss never came";
    EXPECT_NEAR(nBossFirst - nPlay - nFrozen, 21 * kWaveFrames, 2) << "in wave 20";
    ASSERT_GT(nOver, nBossFirst) << "the hero outlived the spirit's fire";
    EXPECT_EQ(nBossLast, nOver - 1) << "the spirit was still there when the hero fell";
    EXPECT_EQ(Songs(run), (std::vector<std::string>{"play Open.Mid", "play Stage3.Mid",
                                                    "play Boss.Mid", "play GameOver.Mid"}));
}

// The texts in double quotes that follow sLead in the output of a tool.
std::vector<std::string> Quoted(const std::string& sOut, const std::string& sLead) {
    std::vector<std::string> a;
    std::string sOpen = sLead + "\"";
    for (size_t n = sOut.find(sOpen); n != std::string::npos; n = sOut.find(sOpen, n)) {
        n += sOpen.size();
        size_t nEnd = sOut.find('"', n);
        if (nEnd == std::string::npos)
            break;
        a.push_back(sOut.substr(n, nEnd - n));
        n = nEnd + 1;
    }
    return a;
}

// Every quoted text of the compiled scripts, as the disassembler prints them.
std::vector<std::string> ScriptTexts() {
    RUNRESULT r = RunQuill({"script", "disasm", kData});
    EXPECT_EQ(r.nExit, 0) << r.sErr;
    return Quoted(r.sOut, "");
}

bool HasSuffix(const std::string& s, const std::string& sEnd) {
    if (s.size() < sEnd.size())
        return false;
    return strcasecmp(s.c_str() + s.size() - sEnd.size(), sEnd.c_str()) == 0;
}

TEST(DemoData, EveryFileTheEngineTheScriptsAndThePacksNameIsThere) {
    for (const char* psz :
         {"Lumorian.Tdp", "Kipo.KWI", "Kipo.O", "Stage1.RGB", "TavuLogo.Plt", "Title.Plt",
          "GameOver.Plt", "Open.Mid", "GameOver.Mid", "Clear.Mid", "wave/Vantre 기모으기.wav"})
        EXPECT_TRUE(Exists(kData + "/" + psz)) << psz;

    std::set<std::string> songs, packs;
    for (const auto& s : ScriptTexts()) {
        if (HasSuffix(s, ".Mid"))
            songs.insert(s);
        if (HasSuffix(s, ".Tdp"))
            packs.insert(s);
        if (HasSuffix(s, ".Mid") || HasSuffix(s, ".Tdp") || HasSuffix(s, ".RGB")) {
            EXPECT_TRUE(Exists(kData + "/" + s)) << s << " is named by a script";
        }
    }
    EXPECT_EQ(songs, (std::set<std::string>{"Boss.Mid", "End.Mid", "Stage1.Mid", "Stage2.Mid",
                                            "Stage3.Mid"}));
    EXPECT_GE(packs.size(), 8u) << "layers and placed sprites of three stages, and the shots";

    // Frame sounds: the game plays them from the folder "wave".
    std::set<std::string> sounds;
    for (const auto& sPack : packs) {
        RUNRESULT r = RunQuill({"pack", "list", kData + "/" + sPack});
        EXPECT_EQ(r.nExit, 0) << sPack << ": " << r.sErr;
        for (const auto& s : Quoted(r.sOut, "sound "))
            sounds.insert(s);
    }
    EXPECT_FALSE(sounds.empty());
    for (const auto& s : sounds)
        EXPECT_TRUE(Exists(kData + "/wave/" + s)) << s << " is named by an animation";
}

// One animation pack as `quill pack list` describes it: per animation entry its frames and the
// number of pieces of each frame, and whether the last entry is the hit table.
struct ANILIST {
    std::vector<std::vector<int>> anims; // pieces per frame
    bool bHitTableLast = false;
    std::vector<int> emptyBoxes; // sprites whose boxes touch nothing
};

ANILIST ListAnimations(const std::string& sPack) {
    ANILIST list;
    RUNRESULT r = RunQuill({"pack", "list", kData + "/" + sPack});
    EXPECT_EQ(r.nExit, 0) << sPack << ": " << r.sErr;
    std::istringstream in(r.sOut);
    std::string sLine;
    bool bTable = false;
    while (std::getline(in, sLine)) {
        if (sLine.rfind("entry ", 0) == 0) {
            bTable = sLine.find(": hit table ") != std::string::npos;
            list.bHitTableLast = bTable;
            if (sLine.find(": animation ") != std::string::npos)
                list.anims.emplace_back();
        } else if (sLine.rfind("  frame ", 0) == 0 && !list.anims.empty()) {
            list.anims.back().push_back(atoi(sLine.c_str() + sLine.find(':') + 1));
        } else if (bTable && sLine.rfind("  box ", 0) == 0) {
            int n, l, t, rgt, b;
            if (sscanf(sLine.c_str(), "  box %d: left %d, top %d, right %d, bottom %d", &n, &l, &t,
                       &rgt, &b) == 5 &&
                (rgt <= l || b <= t))
                list.emptyBoxes.push_back(n);
        }
    }
    return list;
}

// The hero's pack has an animation for every number his rules play, long enough for the frame
// each attack fires at, and the swings and the diving cut carry the blade's piece.
TEST(DemoData, TheHerosAnimationsCoverEveryPoseAndShotHisAttacksUse) {
    ANILIST hero = ListAnimations("ZanbelAni.Tdp");
    ASSERT_EQ(hero.anims.size(), 29u) << "animations 0 to 28, then the hit table";
    EXPECT_TRUE(hero.bHitTableLast);
    EXPECT_TRUE(hero.emptyBoxes.empty()) << "sprite " << hero.emptyBoxes.front();
    // Animation, the frame its attack fires at (or 0).
    const std::pair<int, int> aFire[] = {{5, 2},  {6, 2},  {7, 2},  {10, 5}, {11, 5},
                                         {12, 5}, {14, 4}, {15, 4}, {16, 5}};
    for (auto [nAni, nFrame] : aFire)
        EXPECT_GT(static_cast<int>(hero.anims[nAni].size()), nFrame) << "animation " << nAni;
    for (int nAni : {5, 6, 7, 13}) {
        const auto& frames = hero.anims[nAni];
        EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](int n) { return n >= 2; }))
            << "animation " << nAni << " has no blade";
    }
    for (size_t i = 0; i < hero.anims.size(); ++i)
        EXPECT_FALSE(hero.anims[i].empty()) << "animation " << i;
}

// Each enemy's pack holds the animations its definition names (idle, fire, hit, death, the
// direction animations), and the animation of a close attack strikes: some of its frames carry
// the second piece whose box is the blow, and not all of them (the blow has a wind-up).
TEST(DemoData, EveryEnemyPackHoldsTheAnimationsItsDefinitionNames) {
    struct {
        const char* pszPack;
        size_t nAnims;
        int nCloseAttack; // the close attack's animation, or -1
    } const aPack[] = {{"BatAni.Tdp", 3, -1},     {"SlimeAni.Tdp", 4, -1},
                       {"BossAni.Tdp", 4, -1},    {"KingSlimeAni.Tdp", 4, -1},
                       {"KingBatAni.Tdp", 3, -1}, {"CrabAni.Tdp", 5, 2},
                       {"WispAni.Tdp", 4, -1},    {"GiantAni.Tdp", 4, 1},
                       {"CrystalAni.Tdp", 4, -1}, {"SlabAni.Tdp", 3, -1}};
    for (const auto& p : aPack) {
        ANILIST list = ListAnimations(p.pszPack);
        ASSERT_EQ(list.anims.size(), p.nAnims) << p.pszPack;
        EXPECT_TRUE(list.bHitTableLast) << p.pszPack;
        EXPECT_TRUE(list.emptyBoxes.empty()) << p.pszPack;
        for (size_t i = 0; i < list.anims.size(); ++i) {
            const auto& frames = list.anims[i];
            long nStrikes =
                std::count_if(frames.begin(), frames.end(), [](int n) { return n >= 2; });
            if (static_cast<int>(i) == p.nCloseAttack) {
                EXPECT_GT(nStrikes, 0) << p.pszPack << " " << i;
                EXPECT_LT(nStrikes, static_cast<long>(frames.size())) << p.pszPack << " " << i;
            } else {
                EXPECT_EQ(nStrikes, 0) << p.pszPack << " " << i << " strikes";
            }
        }
    }
}

// A game-less test with the data folder as its working directory, reading through the
// platform's own file layer.
class DemoDataFiles : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        pCwd = std::make_unique<WorkingDir>(kData);
        ResetDataPathCache();
    }
    void TearDown() override {
        pCwd.reset();
        ResetDataPathCache();
        HeadlessTest::TearDown();
    }
    std::unique_ptr<WorkingDir> pCwd;
};

struct PICTURE {
    int nEntry;
    const char* pszRole;
    int nMinW, nMinH, nMaxW, nMaxH;
};

// What the screens and the status display draw, and the room each has where it is drawn.
constexpr PICTURE kaMainPack[] = {
    {0, "logo, centred in 320x200 and 640x480", 1, 1, 320, 200},
    {1, "title at (0, 0) of the play field", 320, 200, 320, 200},
    {2, "menu at (5, 155)", 1, 1, 315, 45},
    {3, "menu at (5, 155)", 1, 1, 315, 45},
    {4, "menu at (5, 155)", 1, 1, 315, 45},
    {5, "menu at (5, 155)", 1, 1, 315, 45},
    {6, "bars at (5, 5) framing bars from (16, 9) to (115, 35)", 112, 32, 195, 60},
    {7, "experience at (195, 20) framing bars from (212, 24) to (311, 37)", 118, 18, 125, 40},
    {8, "enemy gauge at (5, 185) framing a bar from (15, 189) to (114, 193)", 111, 10, 315, 15},
    {9, "level at (195, 5) behind the digit at (235, 5)", 48, 10, 125, 15},
    {10, "notice at (255, 2)", 1, 1, 65, 18},
    {21, "game over at (0, 0) of the play field", 320, 200, 320, 200},
};

TEST_F(DemoDataFiles, TheMainPackHoldsEveryPictureTheScreensDrawInTheRoomTheyHave) {
    CTDPL pack;
    ASSERT_TRUE(pack.Open("Lumorian.Tdp"));
    EXPECT_EQ(pack.GetTDN(), 22);
    for (const auto& p : kaMainPack) {
        tagSSPR* pSpr = pack.LoadSpr(p.nEntry);
        ASSERT_NE(pSpr, nullptr) << p.nEntry;
        EXPECT_GE(pSpr->nW, p.nMinW) << p.nEntry << ": " << p.pszRole;
        EXPECT_GE(pSpr->nH, p.nMinH) << p.nEntry << ": " << p.pszRole;
        EXPECT_LE(pSpr->nW, p.nMaxW) << p.nEntry << ": " << p.pszRole;
        EXPECT_LE(pSpr->nH, p.nMaxH) << p.nEntry << ": " << p.pszRole;
        ReleaseSpr(pSpr);
    }
    // Digits stand 7 pixels apart.
    for (int d = 0; d < 10; ++d) {
        tagSSPR* pSpr = pack.LoadSpr(11 + d);
        ASSERT_NE(pSpr, nullptr) << "digit " << d;
        EXPECT_LE(pSpr->nW, 7) << "digit " << d;
        EXPECT_GE(pSpr->nH, 7) << "digit " << d;
        ReleaseSpr(pSpr);
    }
}

// The full-screen scenes of the dialogue: the clearing (stage 1 and the ending), the coast at
// sundown (stage 2) and the peaks by night (stage 3), each filling the play field with a picture
// of its own in the scenes' colour map.
TEST_F(DemoDataFiles, TheScenePackHoldsAFullScreenPictureForEachStage) {
    CTDPL pack;
    ASSERT_TRUE(pack.Open("Scenes.Tdp"));
    ASSERT_EQ(pack.GetTDN(), 3);
    std::vector<std::vector<BYTE>> pictures;
    for (int n = 0; n < 3; ++n) {
        tagSSPR* pSpr = pack.LoadSpr(n);
        ASSERT_NE(pSpr, nullptr) << n;
        EXPECT_EQ(pSpr->nW, 320) << n;
        EXPECT_EQ(pSpr->nH, 200) << n;
        std::vector<BYTE> px;
        ASSERT_TRUE(DecodeSprite(pSpr, 0, px));
        ReleaseSpr(pSpr);
        EXPECT_GT(std::set<int>(px.begin(), px.end()).size(), 30u) << n << " is hardly a picture";
        EXPECT_EQ(std::count(px.begin(), px.end(), 0), 0) << n << " has holes";
        for (const auto& other : pictures)
            EXPECT_NE(px, other) << n;
        pictures.push_back(px);
    }
}

// Triples the engine asks the colour map for during play: text, outlines and the status bars.
constexpr int kaAsked[][3] = {
    {255, 255, 255}, {0, 0, 0},       {64, 64, 128}, {128, 64, 64}, {128, 128, 64}, {128, 128, 128},
    {99, 124, 181},  {155, 109, 160}, {96, 84, 76},  {96, 150, 96}, {61, 27, 27},
};

TEST_F(DemoDataFiles, EveryStageColourMapHoldsTheStatusColoursAndThePicturesDrawnInAllStages) {
    CRGBMAP maps[3];
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(maps[k].Load(("Stage" + std::to_string(k + 1) + ".RGB").c_str())) << k;
    for (const auto& c : kaAsked) {
        int i = maps[0].Color(c[0], c[1], c[2]);
        ASSERT_GE(i, 0);
        const PALENTRY& e = maps[0].aPal[i];
        EXPECT_TRUE(e.peRed == c[0] && e.peGreen == c[1] && e.peBlue == c[2])
            << "(" << c[0] << ", " << c[1] << ", " << c[2] << ") has no exact entry";
        for (int k = 1; k < 3; ++k)
            EXPECT_EQ(maps[k].Color(c[0], c[1], c[2]), i) << "stage " << k + 1;
    }

    // The status pictures, the digits and the common shots are drawn in every stage: each index
    // they use must be the same colour in all three maps.
    auto CheckPack = [&](const char* pszPack, int nFirst, int nLast) {
        CTDPL pack;
        ASSERT_TRUE(pack.Open(pszPack)) << pszPack;
        if (nLast < 0)
            nLast = pack.GetTDN() - 1;
        for (int n = nFirst; n <= nLast; ++n) {
            tagSSPR* pSpr = pack.LoadSpr(n);
            ASSERT_NE(pSpr, nullptr) << pszPack << " " << n;
            std::vector<BYTE> px;
            ASSERT_TRUE(DecodeSprite(pSpr, 0, px));
            std::set<int> used(px.begin(), px.end());
            used.erase(0);
            ReleaseSpr(pSpr);
            for (int i : used)
                for (int k = 1; k < 3; ++k) {
                    const PALENTRY &a = maps[0].aPal[i], &b = maps[k].aPal[i];
                    EXPECT_TRUE(a.peRed == b.peRed && a.peGreen == b.peGreen &&
                                a.peBlue == b.peBlue)
                        << pszPack << " entry " << n << " uses index " << i
                        << ", which differs in stage " << k + 1;
                }
        }
    };
    CheckPack("Lumorian.Tdp", 6, 20);
    CheckPack("Common.Tdp", 0, -1);
}

// Standard MIDI files as our writer makes them: format 1, one tempo track, every track ending
// at the same tick, a whole number of 4/4 bars, so that the replay on the song's end is seamless.
TEST(DemoData, EverySongIsAWholeNumberOfBarsEndingInAllTracksAtOnce) {
    int nSongs = 0;
    for (const auto& e : fs::directory_iterator(kData)) {
        std::string sName = e.path().filename().string();
        if (!HasSuffix(sName, ".Mid"))
            continue;
        ++nSongs;
        std::string s = ReadFile(e.path().string());
        MIDISONG m;
        std::string sError;
        ASSERT_TRUE(ReadMidi(reinterpret_cast<const unsigned char*>(s.data()), s.size(), m, sError))
            << sName << ": " << sError;
        EXPECT_EQ(m.nHeaderLength, 6u) << sName;
        EXPECT_EQ(m.nFormat, 1) << sName;
        EXPECT_EQ(m.nOtherChunks, 0) << sName << ": a chunk is not a track";
        EXPECT_EQ(m.nDeclaredTracks, static_cast<int>(m.tracks.size())) << sName;
        EXPECT_GE(m.tracks.size(), 3u) << sName << ": a tempo track and instruments";
        int nNotes = 0;
        std::set<unsigned long> ends;
        for (size_t k = 0; k < m.tracks.size(); ++k) {
            const MIDITRACK& t = m.tracks[k];
            EXPECT_TRUE(t.bEndMark) << sName << " track " << k << " has no end";
            EXPECT_FALSE(t.bAfterEnd) << sName << " track " << k << ": events after its end";
            EXPECT_EQ(t.nStrayOffs, 0) << sName << " track " << k << ": a note ends unstarted";
            EXPECT_EQ(t.nHanging, 0) << sName << " track " << k << ": a note never ends";
            nNotes += t.nNotes;
            ends.insert(t.nEnd);
        }
        EXPECT_GE(nNotes, 40) << sName;
        ASSERT_EQ(ends.size(), 1u) << sName << ": all tracks end at the same tick";
        unsigned long nEnd = *ends.begin();
        EXPECT_GT(nEnd, 0u) << sName;
        EXPECT_EQ(nEnd % (4 * m.nDivision), 0u) << sName << " stops inside a bar";
    }
    EXPECT_EQ(nSongs, 8);
}

TEST(DemoData, EverySoundEffectIsAudible16BitPcm) {
    int nSounds = 0;
    for (const auto& e : fs::directory_iterator(kData + "/wave")) {
        std::string sName = e.path().filename().string();
        std::string s = ReadFile(e.path().string());
        ++nSounds;
        auto U = [&](size_t i, int n) {
            unsigned long v = 0;
            for (int k = n - 1; k >= 0; --k)
                v = v << 8 | static_cast<unsigned char>(s.at(i + k));
            return v;
        };
        ASSERT_GE(s.size(), 44u) << sName;
        EXPECT_EQ(s.compare(0, 4, "RIFF"), 0) << sName;
        EXPECT_EQ(U(4, 4), s.size() - 8) << sName;
        EXPECT_EQ(s.compare(8, 8, "WAVEfmt "), 0) << sName;
        EXPECT_EQ(U(20, 2), 1u) << sName << ": PCM";
        EXPECT_EQ(U(34, 2), 16u) << sName << ": 16 bits";
        EXPECT_EQ(s.compare(36, 4, "data"), 0) << sName;
        ASSERT_EQ(U(40, 4), s.size() - 44) << sName;
        int nPeak = 0;
        for (size_t i = 44; i + 1 < s.size(); i += 2)
            nPeak = std::max(nPeak, std::abs(static_cast<int16_t>(U(i, 2))));
        EXPECT_GT(nPeak, 3000) << sName << " is nearly silent";
        EXPECT_LT(U(40, 4) / 2.0 / U(24, 4), 2.0) << sName << " lasts too long for an effect";
    }
    EXPECT_GE(nSounds, 6);
}

// Every file below a folder with its bytes, by path relative to the folder.
std::map<std::string, std::string> Tree(const std::string& sDir) {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::recursive_directory_iterator(sDir))
        if (e.is_regular_file())
            m[fs::relative(e.path(), sDir).string()] = ReadFile(e.path().string());
    return m;
}

struct GENERATOR {
    const char* pszProgram;
    std::vector<std::string> extra;
    size_t nMinFiles;
};

TEST(DemoGenerators, WriteTheSameBytesOnEveryRun) {
    const GENERATOR aGen[] = {
        {QUILL_DEMO_ART, {QUILL_DEMO_UNIFONT}, 60},
        {QUILL_DEMO_MUSIC, {}, 6},
        {QUILL_DEMO_SOUND, {}, 7},
    };
    for (const auto& g : aGen) {
        TempDir a, b;
        std::vector<std::string> argsA = {a / "out"}, argsB = {b / "out"};
        argsA.insert(argsA.end(), g.extra.begin(), g.extra.end());
        argsB.insert(argsB.end(), g.extra.begin(), g.extra.end());
        RUNRESULT ra = RunProgram(g.pszProgram, argsA);
        RUNRESULT rb = RunProgram(g.pszProgram, argsB);
        ASSERT_EQ(ra.nExit, 0) << g.pszProgram << ": " << ra.sErr;
        ASSERT_EQ(rb.nExit, 0) << g.pszProgram << ": " << rb.sErr;
        auto ta = Tree(a / "out"), tb = Tree(b / "out");
        EXPECT_GE(ta.size(), g.nMinFiles) << g.pszProgram;
        ASSERT_EQ(ta.size(), tb.size()) << g.pszProgram;
        for (const auto& [sName, sBytes] : ta) {
            auto it = tb.find(sName);
            ASSERT_NE(it, tb.end()) << g.pszProgram << " " << sName;
            EXPECT_TRUE(it->second == sBytes) << g.pszProgram << ": " << sName << " differs";
        }
    }
}

TEST(DemoGenerators, RefuseAMissingGlyphFileWithItsName) {
    TempDir dir;
    RUNRESULT r = RunProgram(QUILL_DEMO_ART, {dir / "out", dir / "none.hex"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find(dir / "none.hex"), std::string::npos) << r.sErr;
}

} // namespace
