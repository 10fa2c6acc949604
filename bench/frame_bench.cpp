// The cost of a play frame: of the stage test data (layers, scripts, copy and flip), and of the
// demo game in the thick of a stage (hero, enemies and their shots besides).
#include "platform/headless/headless.h"
#include "res/profile.h"
#include "enemy/enemy.h"
#include "shell/game.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

const std::string kStageData = std::string(QUILL_BINARY_DIR) + "/testdata/stage";
const std::string kDemoData = std::string(QUILL_BINARY_DIR) + "/data";

// A started game in its first stage, as the title leaves it.
class PLAYING {
  public:
    PLAYING(const std::string& sData, const DISPLAYPROFILE* pProfile) {
        char aCwd[4096];
        sOld = getcwd(aCwd, sizeof(aCwd)) ? aCwd : ".";
        bOk = chdir(sData.c_str()) == 0;
        headless::Reset(1000);
        gpProfile = pProfile;
        gpGame = new CGAME;
        bOk = bOk && gpGame->Start() && gpGame->NextStage();
        gpGame->bPlay = 1;
        gpGame->bScreen = 0;
    }
    ~PLAYING() {
        gpGame->Close();
        delete gpGame;
        gpGame = nullptr;
        headless::Reset(0);
        if (chdir(sOld.c_str()) != 0)
            perror(sOld.c_str());
    }
    int Frame() {
        headless::SetClock(static_cast<DWORD>(gdwNextFrame) + 1);
        return gpGame->Frame();
    }
    bool bOk = false;

  private:
    std::string sOld;
};

// Plays until the scene is over and enemies fill the field, so the measured frames are busy:
// hero, enemies, their shots, ten layers, the status display and the scripts.
bool WarmUp(PLAYING& play) {
    for (int i = 0; i < 6000; ++i) {
        if (!play.Frame())
            return false;
        int nActive = 0;
        for (CENEMY* p : gpGame->apEnemy)
            nActive += p && p->bActive;
        if (!gpGame->bScene && gpGame->nDlgPos < 0 && nActive >= 3)
            return true;
    }
    return false;
}

void PlayFrame(benchmark::State& state, const std::string& sData, const DISPLAYPROFILE* pProfile,
               bool bBusy) {
    PLAYING play(sData, pProfile);
    if (!play.bOk || (bBusy && !WarmUp(play))) {
        state.SkipWithError("the data did not start or never got busy (build everything first)");
        return;
    }
    for (auto _ : state) {
        if (!play.Frame()) {
            state.SkipWithError("the stage ended during the benchmark");
            break;
        }
        // Stay in the first stage's waves: the end phase is not what is measured here.
        if (gpGame->bStageEnd)
            gpGame->bStageEnd = 0;
    }
}

void BM_PlayFrame640(benchmark::State& state) {
    PlayFrame(state, kStageData, &gProfile640, false);
}
void BM_PlayFrame320(benchmark::State& state) {
    PlayFrame(state, kStageData, &gProfile320, false);
}
void BM_BusyDemoFrame640(benchmark::State& state) {
    PlayFrame(state, kDemoData, &gProfile640, true);
}
void BM_BusyDemoFrame320(benchmark::State& state) {
    PlayFrame(state, kDemoData, &gProfile320, true);
}
BENCHMARK(BM_PlayFrame640)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFrame320)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyDemoFrame640)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyDemoFrame320)->Unit(benchmark::kMicrosecond);

} // namespace
