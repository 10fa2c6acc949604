// The blitters on a 320 x 200 play field: time per call and its share of a 16 ms frame.
#include "platform/bitmap.h"
#include "platform/core/rgbfile.h"
#include "platform/core/sprite.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct SprDeleter {
    void operator()(tagSSPR* p) const { ReleaseSpr(p); }
};

// A 64 x 64 sprite, round with a transparent border, like an actor of the game.
std::unique_ptr<tagSSPR, SprDeleter> ActorSprite() {
    std::vector<BYTE> px(64 * 64, 0);
    std::mt19937 gen(1);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x - 32) * (x - 32) + (y - 32) * (y - 32) < 30 * 30 && gen() % 8)
                px[y * 64 + x] = static_cast<BYTE>(1 + gen() % 255);
    auto bytes = EncodeSprite(64, 64, px.data(), 0);
    return std::unique_ptr<tagSSPR, SprDeleter>(MakeSprite(bytes.data(), bytes.size()));
}

// A colour map of 256 spread colours, loaded through a real file.
CRGBMAP& Map() {
    static CRGBMAP map;
    static bool bLoaded = false;
    if (!bLoaded) {
        PALENTRY aPal[256];
        std::mt19937 gen(7);
        for (auto& e : aPal)
            e = PALENTRY{static_cast<BYTE>(gen()), static_cast<BYTE>(gen()),
                         static_cast<BYTE>(gen()), 0};
        auto bytes = EncodeRgbMap(aPal);
        std::string sPath = "/tmp/quill-bench-" + std::to_string(getpid()) + ".RGB";
        FILE* f = fopen(sPath.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        bLoaded = map.Load(sPath.c_str());
        remove(sPath.c_str());
    }
    return map;
}

// Time of one iteration divided by the 16 ms frame.
// Sprites are drawn at places that cross every edge as well as inside.
const int kaX[] = {-20, 40, 130, 290, 200};
const int kaY[] = {-20, 60, 90, 170, 30};

void BM_SpritePut(benchmark::State& state) {
    CBMP bmp(320, 200);
    auto spr = ActorSprite();
    for (auto _ : state)
        for (int i = 0; i < 5; ++i)
            bmp.Put(kaX[i], kaY[i], spr.get());
    benchmark::DoNotOptimize(bmp.pBits[100]);
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_SpritePut);

void BM_SpritePutTable(benchmark::State& state) {
    CBMP bmp(320, 200);
    auto spr = ActorSprite();
    BYTE aTable[256];
    for (int i = 0; i < 256; ++i)
        aTable[i] = static_cast<BYTE>(255 - i);
    for (auto _ : state)
        for (int i = 0; i < 5; ++i)
            bmp.Put(kaX[i], kaY[i], spr.get(), aTable);
    benchmark::DoNotOptimize(bmp.pBits[100]);
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_SpritePutTable);

void BM_TransPut(benchmark::State& state) {
    CBMP bmp(320, 200);
    auto spr = ActorSprite();
    CTRANS t;
    t.SetTrans(&Map(), 8, 16);
    t.SetBmp(&bmp);
    for (auto _ : state)
        for (int i = 0; i < 5; ++i)
            t.Put(kaX[i], kaY[i], spr.get());
    benchmark::DoNotOptimize(bmp.pBits[100]);
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_TransPut);

// The dialogue panel: 250 x 65, the biggest box the game draws.
void BM_TransBar(benchmark::State& state) {
    CBMP bmp(320, 200);
    CTRANS t;
    t.SetTrans(&Map(), 8, 15);
    t.SetBmp(&bmp);
    for (auto _ : state)
        t.Bar(50, 125, 250, 65, 7);
    benchmark::DoNotOptimize(bmp.pBits[130 * 320 + 60]);
}
BENCHMARK(BM_TransBar);

// A change of strength: what a drawer pays when two users share it with different strengths.
void BM_TransRebuild(benchmark::State& state) {
    CTRANS t;
    int a = 1;
    for (auto _ : state) {
        t.SetTrans(&Map(), a, 16);
        a = a % 14 + 1;
    }
}
BENCHMARK(BM_TransRebuild);

void BM_Color(benchmark::State& state) {
    const CRGBMAP& map = Map();
    std::mt19937 gen(3);
    std::vector<int> colours(3 * 4096);
    for (auto& c : colours)
        c = static_cast<int>(gen() % 256);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.Color(colours[i], colours[i + 1], colours[i + 2]));
        i = (i + 3) % colours.size();
    }
}
BENCHMARK(BM_Color);

void BM_ColorMapLoad(benchmark::State& state) {
    PALENTRY aPal[256];
    std::mt19937 gen(9);
    for (auto& e : aPal)
        e = PALENTRY{static_cast<BYTE>(gen()), static_cast<BYTE>(gen()), static_cast<BYTE>(gen()),
                     0};
    auto bytes = EncodeRgbMap(aPal);
    std::string sPath = "/tmp/quill-bench-load-" + std::to_string(getpid()) + ".RGB";
    FILE* f = fopen(sPath.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    CRGBMAP map;
    for (auto _ : state)
        benchmark::DoNotOptimize(map.Load(sPath.c_str()));
    remove(sPath.c_str());
}
BENCHMARK(BM_ColorMapLoad);

} // namespace

// Weak, so that another benchmark file of the binary may bring its own main.
__attribute__((weak)) int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
