// Animations of five pieces, opaque and see-through, drawn on the play field: time per draw and
// its share of a 16 ms frame. The packs are built by the pack builder and loaded as the game
// loads them.
#include "platform/core/rgbfile.h"
#include "shell/game.h"
#include "sprite/ani.h"
#include "sprite/anipack.h"
#include "tools/packbuild.h"
#include "tools/png.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Writes the whole of `a` to sPath, replacing what was there. If the file can't be opened it
// returns without a message, and a caller learns of it only when the file is used.
void WriteFile(const std::string& sPath, const std::vector<BYTE>& a) {
    FILE* f = fopen(sPath.c_str(), "wb");
    if (!f)
        return;
    fwrite(a.data(), 1, a.size(), f);
    fclose(f);
}

// The game's drawers and colour map, and one pack pair: animation 0 has four frames of two
// ticks, each of five 40 x 40 pieces: three opaque, two see-through (levels 8 and 4).
struct ANISCENE {
    ANISCENE() {
        // The process id keeps the folders of two runs at the same time apart.
        sDir = "/tmp/quill-anibench-" + std::to_string(getpid());
        if (mkdir(sDir.c_str(), 0777) != 0)
            fprintf(stderr, "ani_bench: cannot make %s\n", sDir.c_str());
        // The seed is fixed, so every run draws the same colours and pixels and its times can be
        // compared with those of another run.
        std::mt19937 gen(3);
        PALENTRY aPal[256];
        for (auto& e : aPal)
            e = PALENTRY{static_cast<BYTE>(gen()), static_cast<BYTE>(gen()),
                         static_cast<BYTE>(gen()), 0};
        WriteFile(sDir + "/bench.RGB", EncodeRgbMap(aPal));
        // The map and the drawers are globals, made here and freed by the destructor.
        gpRgbMap = new CRGBMAP;
        gpRgbMap->Load((sDir + "/bench.RGB").c_str());
        for (auto& p : gapTrans)
            p = new CTRANS;

        std::string sSprites = "pack sprites\n";
        for (int k = 0; k < 5; ++k) {
            std::vector<BYTE> px(40 * 40, 0);
            // Only pixels inside a circle of radius 19 around (20, 20) are set: in row 20 that is
            // x = 2 to 38, since 19 * 19 is not below 361. About one in eight of these stays 0 as
            // a hole. The others get 1 to 255, so 0 is left for the transparent index named in the
            // manifest.
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    if ((x - 20) * (x - 20) + (y - 20) * (y - 20) < 19 * 19 && gen() % 8)
                        px[y * 40 + x] = static_cast<BYTE>(1 + gen() % 255);
            std::string sFile = sDir + "/s" + std::to_string(k) + ".png";
            std::string sError;
            WritePngIndexed(sFile, 40, 40, px.data(), aPal, sError);
            sSprites += "sprite \"" + sFile + "\" transparent=0\n";
        }
        std::string sAni = "pack animations\nsprites \"" + sDir + "/spr.tdp\"\n";
        sAni += "animation \"five\" ticks=2\n";
        // The four frames are alike, so the work of a draw does not depend on which one is
        // showing.
        for (int f = 0; f < 4; ++f) {
            sAni += "  frame\n";
            sAni += "    piece 0 x=0 y=0\n    piece 1 x=30 y=10\n    piece 2 x=60 y=0\n";
            sAni += "    piece 3 x=15 y=25 trans=8\n    piece 4 x=45 y=25 trans=4\n";
        }
        WriteFile(sDir + "/spr.manifest", std::vector<BYTE>(sSprites.begin(), sSprites.end()));
        WriteFile(sDir + "/ani.manifest", std::vector<BYTE>(sAni.begin(), sAni.end()));
        auto Quiet = [](const std::string&) {};
        std::string sError;
        // The sprite pack comes first because the animation manifest names spr.tdp. If it fails,
        // || skips the second build and sError keeps the first message.
        if (!BuildPackFile(sDir + "/spr.manifest", sDir + "/spr.tdp", Quiet, sError) ||
            !BuildPackFile(sDir + "/ani.manifest", sDir + "/ani.tdp", Quiet, sError))
            fprintf(stderr, "%s\n", sError.c_str());
        // The order matters: sprites are opened before the animations that use them, and apAni[0]
        // is tested before nFrame is read through it. After a failed build this still runs, and
        // bReady alone tells the benchmarks whether they may draw.
        bReady = table.OpenSpr((sDir + "/spr.tdp").c_str()) &&
                 table.OpenAni((sDir + "/ani.tdp").c_str()) && table.apAni[0] &&
                 table.apAni[0]->nFrame == 4;
        if (!bReady)
            fprintf(stderr, "ani_bench: the animation packs did not load\n");
    }
    // Runs at program exit, as the scene is a static. The body comes before the members are
    // destroyed, so sDir is still valid for the removal.
    ~ANISCENE() {
        // By reference, so that the global slots themselves are cleared.
        for (auto& p : gapTrans) {
            delete p;
            p = nullptr;
        }
        delete gpRgbMap;
        gpRgbMap = nullptr;
        if (system(("rm -rf '" + sDir + "'").c_str()) != 0)
            fprintf(stderr, "ani_bench: %s was not removed\n", sDir.c_str());
    }
    std::string sDir;
    CANIPACK table;
    bool bReady = false;
};

ANISCENE& Scene() {
    // Built on the first call and then shared, so the packs are made once, outside the timed
    // loops.
    static ANISCENE scene;
    return scene;
}

// Places on the play field, some crossing its edges.
const int kaX[] = {-30, 40, 130, 260, 180};
// Read in pairs with kaX: index 3 is the place (260, 170).
const int kaY[] = {-20, 60, 90, 170, 30};

// Times five draws per iteration through fnDraw, one at each place. The reported time is therefore
// for five draws, while the item rate counts single ones.
template <class FN> void DrawFive(benchmark::State& state, FN fnDraw) {
    ANISCENE& s = Scene();
    if (!s.bReady) {
        state.SkipWithError("animation packs did not load");
        // SkipWithError does not leave the function, and apAni[0] may be null here.
        return;
    }
    // Made once and not cleared between iterations, so see-through pieces blend over what earlier
    // draws left.
    CBMP bmp(320, 200);
    CANI* pAni = s.table.apAni[0];
    for (auto _ : state)
        for (int i = 0; i < 5; ++i)
            fnDraw(pAni, &bmp, kaX[i], kaY[i]);
    benchmark::DoNotOptimize(bmp.pBits[100]);
    state.SetItemsProcessed(state.iterations() * 5);
}

void BM_AniDraw(benchmark::State& state) {
    DrawFive(state, [](CANI* p, CBMP* b, int x, int y) { p->Draw(b, x, y); });
}
BENCHMARK(BM_AniDraw);

void BM_AniDrawBack(benchmark::State& state) {
    DrawFive(state, [](CANI* p, CBMP* b, int x, int y) { p->DrawBack(b, x, y); });
}
BENCHMARK(BM_AniDrawBack);

void BM_AniDrawFade(benchmark::State& state) {
    DrawFive(state, [](CANI* p, CBMP* b, int x, int y) { p->DrawFade(b, x, y, 10); });
}
BENCHMARK(BM_AniDrawFade);

void BM_AniDrawRemap(benchmark::State& state) {
    // Static, so the lambda can use it without a capture. It reverses the indices: 0 becomes 255
    // and 255 becomes 0.
    static BYTE aTable[256];
    for (int i = 0; i < 256; ++i)
        aTable[i] = static_cast<BYTE>(255 - i);
    DrawFive(state, [](CANI* p, CBMP* b, int x, int y) { p->DrawRemap(b, x, y, aTable); });
}
BENCHMARK(BM_AniDrawRemap);

// A busy play frame: fifty clones of the animation (enemies and shots), each at its own tick.
void BM_AniFiftyClones(benchmark::State& state) {
    ANISCENE& s = Scene();
    if (!s.bReady) {
        state.SkipWithError("animation packs did not load");
        return;
    }
    CBMP bmp(320, 200);
    // The clones are owned here and made before the timed loop, so cloning is not measured.
    std::vector<std::unique_ptr<CANI>> apClone;
    for (int i = 0; i < 50; ++i)
        apClone.emplace_back(s.table.apAni[0]->Clone(i));
    // One iteration is a whole frame of fifty draws. The places spread over x = -20 to 299 and y =
    // -20 to 179: clone 9 gets x = 333 % 320 - 20 = -7 and y = 477 % 200 - 20 = 57.
    for (auto _ : state)
        for (int i = 0; i < 50; ++i)
            apClone[i]->Draw(&bmp, (i * 37) % 320 - 20, (i * 53) % 200 - 20);
    benchmark::DoNotOptimize(bmp.pBits[100]);
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_AniFiftyClones);

} // namespace
