// The demo's sound as the real 640x480 program mixes it with SDL's disk audio driver: stage 1
// from its first frame to the slime king's arrival, played with the winning key script, its song
// and the boss tune under the sword strokes, shots, hits and explosions of the fight.
#include "program_run.h"
#include "sounds.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The demo's data folder is built beside the programs.
const std::string kDemoData = fs::path(QUILL_BIN_640).parent_path() / "data";
const std::string kWin = QUILL_SOURCE_DIR "/tests/data/demo/win.keys";

// Stage 1 begins in frame 454 of the winning play; begun by QUILLOBAR_STAGE, the same stage
// begins in frame 1. The boss tune starts with the slime king, some 2566 frames later.
constexpr long kStageStart = 454;
constexpr long kFrames = 2900;

// The winning play's keys of stage 1, renumbered from the stage's first frame, for kFrames.
std::string StageOneKeys() {
    std::ifstream in(kWin);
    std::ostringstream out;
    out << "# seed 1000\n";
    std::string sLine;
    while (std::getline(in, sLine)) {
        if (sLine.empty() || sLine[0] == '#')
            continue;
        long nFrame = std::stol(sLine);
        if (nFrame >= kStageStart && nFrame - kStageStart + 1 < kFrames)
            out << nFrame - kStageStart + 1 << sLine.substr(sLine.find(' ')) << "\n";
    }
    out << "# frames " << kFrames << "\n";
    return out.str();
}

// Pairs of neighbouring samples of one channel both at the same limit of the 16-bit range.
struct CLIPS {
    long nPairs = 0;
    double nFirstSecond = -1; // where the first pair was heard
};

CLIPS Clips(const AUDIO& a) {
    CLIPS c;
    auto nLimit = [](short v) { return v >= 32767 ? 1 : v <= -32767 ? -1 : 0; };
    for (size_t i = 2; i < a.samples.size(); ++i) {
        int n = nLimit(a.samples[i]);
        if (n == 0 || n != nLimit(a.samples[i - 2]))
            continue;
        double nSecond = static_cast<double>(i / 2) / 44100;
        if (c.nPairs++ == 0 || nSecond < c.nFirstSecond)
            c.nFirstSecond = nSecond;
    }
    return c;
}

double Energy(const AUDIO& a) {
    double n = 0;
    for (short v : a.samples)
        n += static_cast<double>(v) * v;
    return a.samples.empty() ? 0 : n / a.samples.size();
}

class MixTest : public ::testing::Test {
  protected:
    // The stretch played once with the volumes of the settings file; what was heard.
    AUDIO Play(const std::string& sName, int nMusic, int nEffects) {
        fs::create_directories(dir / (sName + "/quillobar"));
        dir.Write(sName + "/quillobar/quillobar.ini",
                  "[sound]\nmusic = " + std::to_string(nMusic) +
                      "\neffects = " + std::to_string(nEffects) + "\n");
        RealRun run(QUILL_BIN_640,
                    {{"SDL_AUDIODRIVER", "disk"},
                     {"SDL_DISKAUDIOFILE", dir / (sName + ".raw")},
                     {"XDG_CONFIG_HOME", dir / sName},
                     {"QUILLOBAR_STAGE", "1"},
                     {"QUILLOBAR_REPLAY", dir / "stage1.txt"}},
                    dir / (sName + ".err"), true, kDemoData);
        int nExit = run.Wait(100000);
        EXPECT_EQ(nExit, 0) << ReadFile(dir / (sName + ".err"));
        std::string sErr = ReadFile(dir / (sName + ".err"));
        EXPECT_EQ(sErr.find("quillobar:"), std::string::npos) << sErr;
        return ReadDiskAudio(dir / (sName + ".raw"));
    }

    TempDir dir;
};

// SDL_mixer adds the song and every effect playing and cuts the sum at the 16-bit limits, so a
// loud moment comes out as a flat top of samples at full scale. One sample at full scale can be
// the honest crest of a wave; two neighbours at the same limit are a top cut flat. The effects
// are written with their peaks between 16 % and 30 % of full scale and the songs peak near half
// of it, so the fight peaks at some three quarters of full scale and no top is cut; the effects
// carry a fair share of the loudness, neither drowned by the music nor drowning it.
TEST_F(MixTest, AFightOverItsMusicNeverReachesFullScale) {
    if (!fs::exists(kDemoData + "/Kipo.O"))
        GTEST_SKIP() << "the demo data is not built (" << kDemoData << ")";
    dir.Write("stage1.txt", StageOneKeys());

    // Both at once: the same replay, once as heard and once without the music.
    AUDIO mix, effects;
    std::thread other([&] { effects = Play("effects", 0, 100); });
    mix = Play("mix", 100, 100);
    other.join();

    const int nSeconds = static_cast<int>(kFrames * 16 / 1000);
    ASSERT_GE(mix.Frames(), (nSeconds - 2) * 44100) << "the whole stretch was heard";
    ASSERT_GE(effects.Frames(), (nSeconds - 2) * 44100);

    RecordProperty("peak", mix.Peak(0, nSeconds * 1000));
    RecordProperty("effects_share_percent",
                   static_cast<int>(std::lround(100 * Energy(effects) / Energy(mix))));
    CLIPS c = Clips(mix);
    EXPECT_EQ(c.nPairs, 0) << "samples cut at full scale, first at " << c.nFirstSecond << " s";
    EXPECT_GT(mix.Peak(0, nSeconds * 1000), 12000) << "the fight is not played quietly";

    // The effects' share of the loudness (mean square) of the mix: the song and the effects do
    // not go up and down together, so their squares add up.
    double nShare = Energy(effects) / Energy(mix);
    EXPECT_GT(nShare, 0.2) << "the effects are lost under the music";
    EXPECT_LT(nShare, 0.6) << "the effects drown the music";
}

} // namespace
