// The scenery's per-frame work on the 320 x 200 play field: drawing all ten layers with their
// placed sprites, and one fade step. Time per call and its share of a 16 ms frame.
#include "platform/bitmap.h"
#include "platform/display.h"
#include "platform/core/sprite.h"
#include "platform/core/spritecode.h"
#include "scenery/layer.h"
#include "scenery/stage.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// A w x h picture; nHoles in 8 pixels are transparent (0), the rest random colours.
tagSSPR* Picture(int w, int h, int nHoles, unsigned nSeed) {
    std::mt19937 gen(nSeed);
    std::vector<BYTE> px(static_cast<size_t>(w) * h);
    for (BYTE& b : px)
        b = static_cast<int>(gen() % 8) < nHoles ? 0 : static_cast<BYTE>(1 + gen() % 255);
    std::vector<BYTE> bytes = EncodeSprite(w, h, px.data(), 0);
    return MakeSprite(bytes.data(), bytes.size());
}

// A busy stage: an opaque 640-pixel background, nine layers of 640 x 60 with holes over it at
// different speeds, and every layer full of 32 x 32 sprites.
struct BUSYSTAGE {
    BUSYSTAGE() {
        InitDDraw(nullptr, 320, 200, 8, 3);
        pStage = new CSTAGE;
        for (int i = 0; i < kStageLayers; ++i) {
            CLAYER* p = pStage->apLayer[i];
            p->SetMotion(1 + i % 3, 1, 1 + i % 2);
            p->SetPicture(i == 0 ? Picture(640, 200, 0, 1) : Picture(640, 60, 4, 1 + i), 0,
                          i == 0 ? 0 : 14 * i, 1);
            for (int k = 0; k < kLayerSprites; ++k)
                p->AddSprite(16 * k, 8 * i + k, Picture(32, 32, 2, 100 * i + k));
        }
        pStage->ScrollLayersTo(0);
        bmp.Create(320, 200);
    }
    ~BUSYSTAGE() {
        delete pStage;
        CloseDDraw();
    }
    // Sprites leave on the left over time; put them back so every frame stays busy.
    void Refill() {
        for (int i = 0; i < kStageLayers; ++i)
            while (pStage->apLayer[i]->AddSprite(320, 8 * i, Picture(32, 32, 2, 7)))
                ;
    }
    CSTAGE* pStage = nullptr;
    CBMP bmp;
};

void BM_DrawTenLayers(benchmark::State& state) {
    BUSYSTAGE busy;
    int nFrame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kStageLayers; ++i)
            busy.pStage->DrawLayer(&busy.bmp, i);
        benchmark::DoNotOptimize(busy.bmp.ppLine[0][0]);
        if (++nFrame % 64 == 0) {
            state.PauseTiming();
            busy.Refill();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_DrawTenLayers);

// The same ten layers drawn run by run: what the sprites' dense copies save.
void BM_DrawTenLayersByRuns(benchmark::State& state) {
    SetSpriteDraw(SPRDRAW_RUNS);
    BM_DrawTenLayers(state);
    SetSpriteDraw(SPRDRAW_AUTO);
}
BENCHMARK(BM_DrawTenLayersByRuns);

// A fade step that has work to do on every call: the fade is restarted each time.
void BM_FadeStep(benchmark::State& state) {
    InitDDraw(nullptr, 320, 200, 8, 3);
    CSTAGE* pStage = new CSTAGE;
    const int nCode = static_cast<int>(state.range(0));
    pStage->bBright = 50;
    for (auto _ : state) {
        pStage->StartFade(nCode);
        benchmark::DoNotOptimize(pStage->FadeStep());
        if (pStage->bBright == 0 || pStage->bBright == 100)
            pStage->bBright = 50;
    }
    delete pStage;
    CloseDDraw();
}
BENCHMARK(BM_FadeStep)->Arg(2)->Arg(5);

} // namespace
