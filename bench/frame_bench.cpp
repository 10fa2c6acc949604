// The cost of a play frame of the stage test data: fade step, ten scrolling layers with placed
// sprites, the per-frame script entry, the waves, the copy to the back screen and the flip.
#include "platform/headless/headless.h"
#include "res/profile.h"
#include "shell/game.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

const std::string kData = std::string(QUILL_BINARY_DIR) + "/testdata/stage";

// A started game in its first stage, as the title leaves it.
class PLAYING {
  public:
    explicit PLAYING(const DISPLAYPROFILE* pProfile) {
        char aCwd[4096];
        sOld = getcwd(aCwd, sizeof(aCwd)) ? aCwd : ".";
        bOk = chdir(kData.c_str()) == 0;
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

void PlayFrame(benchmark::State& state, const DISPLAYPROFILE* pProfile) {
    PLAYING play(pProfile);
    if (!play.bOk) {
        state.SkipWithError("the stage test data did not start (build the testdata first)");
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
    // The time of one frame as a share of the 16 ms it may take.
    state.counters["frame_share"] = benchmark::Counter(
        0.016, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PlayFrame640(benchmark::State& state) {
    PlayFrame(state, &gProfile640);
}
void BM_PlayFrame320(benchmark::State& state) {
    PlayFrame(state, &gProfile320);
}
BENCHMARK(BM_PlayFrame640)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFrame320)->Unit(benchmark::kMicrosecond);

} // namespace
