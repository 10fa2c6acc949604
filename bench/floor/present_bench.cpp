// The real backend's presenter (platform/sdl/display.cpp) on SDL's dummy video driver: the window
// surface is plain memory and its update shows nothing, so what is timed is the presenter's own
// work, finding the changed rows and columns and scaling them into the window, per flip. The
// *Texture cases take the texture path instead: the changed rectangle converted into a texture,
// which SDL's software renderer (the only one on the dummy driver) scales into the window. With
// SDL_VIDEODRIVER=x11 and a DISPLAY, the same cases run on that display (the texture path then on
// SDL's default renderer).
//
// The game's two pictures as they reach the screen of 1280 x 1024 that scripts/bench --running
// uses: 640 x 480 shown 2x in 1280 x 960 (all changing, or only the 320 x 200 play field at
// (160, 140), as in play), and 320 x 200 shown 4 x 4.8 in 1280 x 960. Each flip shows the other
// of two pictures, so every pixel of the changing area differs from the one shown before.
#include "platform/core/backend.h"
#include "platform/core/flipchain.h"
#include "platform/display.h"
#include "platform/messages.h"
#include "platform/sdl/state.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

struct AREA {
    int nX, nY, nW, nH; // the part of the picture that changes from flip to flip
};

LRESULT Proc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

// The program's window on the dummy driver, windowed at 1280 x 960, once for all benchmarks.
HWND Window() {
    static HWND hWnd = nullptr;
    if (hWnd)
        return hWnd;
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("quill-present-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "quillobar");
    std::ofstream(dir / "quillobar" / "quillobar.ini")
        << "[display]\nmode = window\nsize = 1280x960\n";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "Quillobar";
    RegisterClass(&wc);
    hWnd = CreateWindowEx(0, "Quillobar", "Quillobar", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                          nullptr, nullptr);
    return hWnd;
}

// A picture of nW x nH in the two screens of the chain, differing everywhere inside the area.
bool Open(int nW, int nH, AREA a) {
    if (!InitDDraw(Window(), nW, nH, 8, 1))
        return false;
    PALENTRY aPal[256];
    std::mt19937 gen(5);
    for (auto& e : aPal)
        e = PALENTRY{static_cast<BYTE>(gen()), static_cast<BYTE>(gen()), static_cast<BYTE>(gen()),
                     0};
    CDDPALETTE* pPal = nullptr;
    if (lpDD->CreatePalette(DDPCAPS_8BIT, aPal, &pPal, nullptr) != DD_OK)
        return false;
    SetPalette(pPal);
    pPal->Release();
    for (int i = 0; i < 2; ++i) {
        BYTE* p = gScreens.Buffer(i);
        memset(p, 7, static_cast<size_t>(nW) * nH);
        for (int y = a.nY; y < a.nY + a.nH; ++y)
            for (int x = a.nX; x < a.nX + a.nW; ++x)
                p[y * nW + x] = static_cast<BYTE>(gen());
        // The other picture differs in every pixel of the area.
        if (i == 1) {
            BYTE* q = gScreens.Buffer(0);
            for (int y = a.nY; y < a.nY + a.nH; ++y)
                for (int x = a.nX; x < a.nX + a.nW; ++x)
                    if (p[y * nW + x] == q[y * nW + x])
                        p[y * nW + x] ^= 1;
        }
    }
    Flip();
    Flip();
    return true;
}

void Flips(benchmark::State& state, int nW, int nH, AREA a, const char* pszPath = "surface") {
    setenv("QUILLOBAR_RENDERER", pszPath, 1);
    sdlbackend::ResetSettings();
    if (!Open(nW, nH, a)) {
        state.SkipWithError("no window on SDL's dummy video driver");
        return;
    }
    for (auto _ : state)
        Flip();
    state.counters["changed_px"] = static_cast<double>(a.nW) * a.nH;
    if (sdlbackend::DisplayPath().rfind(pszPath, 0) != 0)
        state.SkipWithError(("the display path is " + sdlbackend::DisplayPath()).c_str());
    CloseDDraw();
}

void BM_Present640All(benchmark::State& state) {
    Flips(state, 640, 480, {0, 0, 640, 480});
}
BENCHMARK(BM_Present640All)->Unit(benchmark::kMicrosecond);

void BM_Present640Field(benchmark::State& state) {
    Flips(state, 640, 480, {160, 140, 320, 200});
}
BENCHMARK(BM_Present640Field)->Unit(benchmark::kMicrosecond);

void BM_Present320All(benchmark::State& state) {
    Flips(state, 320, 200, {0, 0, 320, 200});
}
BENCHMARK(BM_Present320All)->Unit(benchmark::kMicrosecond);

// Nothing changes: every row settles in one compare.
void BM_Present640Unchanged(benchmark::State& state) {
    Flips(state, 640, 480, {0, 0, 0, 0});
}
BENCHMARK(BM_Present640Unchanged)->Unit(benchmark::kMicrosecond);

void BM_Present640AllTexture(benchmark::State& state) {
    Flips(state, 640, 480, {0, 0, 640, 480}, "texture");
}
BENCHMARK(BM_Present640AllTexture)->Unit(benchmark::kMicrosecond);

void BM_Present640FieldTexture(benchmark::State& state) {
    Flips(state, 640, 480, {160, 140, 320, 200}, "texture");
}
BENCHMARK(BM_Present640FieldTexture)->Unit(benchmark::kMicrosecond);

void BM_Present320AllTexture(benchmark::State& state) {
    Flips(state, 320, 200, {0, 0, 320, 200}, "texture");
}
BENCHMARK(BM_Present320AllTexture)->Unit(benchmark::kMicrosecond);

void BM_Present640UnchangedTexture(benchmark::State& state) {
    Flips(state, 640, 480, {0, 0, 0, 0}, "texture");
}
BENCHMARK(BM_Present640UnchangedTexture)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
