// The display: the screens of the flipping chain in memory, shown in the program's window scaled
// with nearest-neighbour sampling to a centred 4:3 picture (or a whole multiple of it, or the
// whole window, as the settings say). Only what changed since the last showing is drawn again.
#include "../core/backend.h"
#include "../display.h"
#include "../core/flipchain.h"
#include "../../res/icon.h"
#include "../../tools/png.h"
#include "state.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <emmintrin.h>
#include <sys/stat.h>

namespace {

struct DISPLAY {
    // Device window.
    bool bVideoTried = false;
    bool bVideo = false;
    SDL_Window* pWin = nullptr;
    std::string sIcon;
    bool bFullscreen = false;
    // Presenting.
    bool bDirty = false;
    bool bRedraw = true;
    std::vector<BYTE> shownPixels; // the visible screen as last shown
    PALENTRY aShownPal[256] = {};  // the palette it was shown with
    int nSurfW = -1;
    int nSurfH = -1;
    SDL_Rect dst = {0, 0, 0, 0};
    std::vector<int> xmap;             // source column of each window column in dst
    std::vector<int> ymap;             // source row of each window row in dst
    std::vector<int> spanFrom, spanTo; // changed columns of each picture row
    std::vector<SDL_Rect> rects;
    bool bPresented = false; // shown since the current frame began
};

DISPLAY g;

void ApplyIcon() {
    if (!g.pWin || g.sIcon.empty())
        return;
    const ICONART* pArt = FindIconArt(g.sIcon.c_str());
    if (!pArt)
        return;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, pArt->nW, pArt->nH, 32, SDL_PIXELFORMAT_RGBA8888);
    if (!s)
        return;
    for (int y = 0; y < pArt->nH; ++y) {
        Uint32* pRow = reinterpret_cast<Uint32*>(static_cast<BYTE*>(s->pixels) + y * s->pitch);
        const char* pszRow = pArt->apszRows[y];
        for (int x = 0; x < pArt->nW; ++x) {
            const char* pKey = pszRow ? strchr(pArt->pszKeys, pszRow[x]) : nullptr;
            pRow[x] = (pKey && *pKey) ? pArt->auRgba[pKey - pArt->pszKeys] : 0;
        }
    }
    SDL_SetWindowIcon(g.pWin, s);
    SDL_FreeSurface(s);
}

// At the program's end. After the display refused a request (the window destroyed by another
// program), SDL's video shut-down would make more requests on the window that the display
// refuses once SDL has put Xlib's own handler back, which ends the program with Xlib's report;
// the connection closes with the program.
void QuitSdl() {
    if (sdlbackend::DisplayFailed())
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    else
        SDL_Quit();
}

// SDL connects to the desktop's session bus when its first subsystem starts. Where none runs (no
// address in the environment, no socket at the usual place), the bus library would have
// dbus-launch start one for the X display, a daemon that outlives the game, at tens of
// milliseconds of the start; SDL 2.26 has no hint that skips the connection. While this lives,
// such a process sees an address of no known kind, which the library refuses at once; the
// environment is as it was afterwards.
class NOBUSLAUNCH {
  public:
    NOBUSLAUNCH() {
        const char* pszAddress = getenv("DBUS_SESSION_BUS_ADDRESS");
        if (pszAddress && *pszAddress)
            return;
        const char* pszRuntime = getenv("XDG_RUNTIME_DIR");
        struct stat st;
        if (pszRuntime && *pszRuntime &&
            stat((std::string(pszRuntime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            return;
        bWasEmpty = pszAddress != nullptr;
        bSet = setenv("DBUS_SESSION_BUS_ADDRESS", "none:", 1) == 0;
    }
    ~NOBUSLAUNCH() {
        if (!bSet)
            return;
        if (bWasEmpty)
            setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    NOBUSLAUNCH(const NOBUSLAUNCH&) = delete;
    NOBUSLAUNCH& operator=(const NOBUSLAUNCH&) = delete;

  private:
    bool bSet = false;
    bool bWasEmpty = false;
};

bool StartVideo() {
    NOBUSLAUNCH noLaunch;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool EnsureWindow() {
    if (g.pWin)
        return true;
    if (!g.bVideoTried) {
        g.bVideoTried = true;
        sdlbackend::WatchQuitSignals();
        if (!StartVideo()) {
            fprintf(stderr, "quillobar: no display: %s\n", SDL_GetError());
            return false;
        }
        // SDL falls back to a driver that shows nothing; only someone who asks for it gets it.
        const char* pszChosen = SDL_GetCurrentVideoDriver();
        const char* pszAsked = getenv("SDL_VIDEODRIVER");
        if (pszChosen && (!pszAsked || strcmp(pszAsked, pszChosen) != 0) &&
            (strcmp(pszChosen, "offscreen") == 0 || strcmp(pszChosen, "dummy") == 0)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            fprintf(
                stderr,
                "quillobar: no display to show the game on (is DISPLAY or WAYLAND_DISPLAY set?)\n");
            return false;
        }
        g.bVideo = true;
        sdlbackend::WatchDisplayConnection();
        // On X11 the window's own shared-memory picture is the cheapest way to show a picture
        // drawn by the processor; elsewhere SDL's default is kept.
        const char* pszDriver = SDL_GetCurrentVideoDriver();
        if (pszDriver && strcmp(pszDriver, "x11") == 0)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        atexit(QuitSdl);
    }
    if (!g.bVideo)
        return false;
    g.pWin = SDL_CreateWindow("Quillobar", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!g.pWin) {
        fprintf(stderr, "quillobar: cannot open the window: %s\n", SDL_GetError());
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    ApplyIcon();
    return true;
}

int DisplayOf() {
    int n = g.pWin ? SDL_GetWindowDisplayIndex(g.pWin) : 0;
    return n < 0 ? 0 : n;
}

// The windowed size: the settings' size, else the largest whole multiple of the picture as shown
// (w by 3/4 w) that fits the desktop.
void WindowedSize(int& nWinW, int& nWinH) {
    const sdlbackend::SETTINGS& set = sdlbackend::Settings();
    if (set.nWinW > 0 && set.nWinH > 0) {
        nWinW = set.nWinW;
        nWinH = set.nWinH;
        return;
    }
    int nBaseW = gScreens.nW > 0 ? gScreens.nW : 640;
    int nBaseH = nBaseW * 3 / 4;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(DisplayOf(), &r) != 0) {
        r.w = nBaseW;
        r.h = nBaseH;
    }
    int k = 1;
    while (nBaseW * (k + 1) <= r.w * 9 / 10 && nBaseH * (k + 1) <= r.h * 9 / 10)
        ++k;
    nWinW = nBaseW * k;
    nWinH = nBaseH * k;
}

void SetWindowMode(bool bFullscreen) {
    if (!g.pWin)
        return;
    if (bFullscreen) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(DisplayOf(), &r) == 0) {
            // Sized by hand too, for desktops without a window manager to do it.
            SDL_SetWindowBordered(g.pWin, SDL_FALSE);
            SDL_SetWindowPosition(g.pWin, r.x, r.y);
            SDL_SetWindowSize(g.pWin, r.w, r.h);
        }
        SDL_SetWindowFullscreen(g.pWin, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(g.pWin, 0);
        SDL_SetWindowBordered(g.pWin, SDL_TRUE);
        int nWinW = 0, nWinH = 0;
        WindowedSize(nWinW, nWinH);
        SDL_SetWindowSize(g.pWin, nWinW, nWinH);
        SDL_SetWindowPosition(g.pWin, SDL_WINDOWPOS_CENTERED_DISPLAY(DisplayOf()),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(DisplayOf()));
    }
    g.bFullscreen = bFullscreen;
    g.bRedraw = true;
}

// The centred picture in a window of this size, and which source pixel each window pixel shows.
void Layout(int nSurfW, int nSurfH) {
    g.nSurfW = nSurfW;
    g.nSurfH = nSurfH;
    int nDstW = nSurfW;
    int nDstH = nSurfW * 3 / 4;
    if (nDstH > nSurfH) {
        nDstH = nSurfH;
        nDstW = nSurfH * 4 / 3;
    }
    sdlbackend::SCALE nScale = sdlbackend::Settings().nScale;
    int nBaseW = gScreens.nW;
    int nBaseH = gScreens.nW * 3 / 4;
    if (nScale == sdlbackend::SCALE::kStretch) {
        nDstW = nSurfW;
        nDstH = nSurfH;
    } else if (nScale == sdlbackend::SCALE::kInteger && nBaseW > 0 && nSurfW >= nBaseW &&
               nSurfH >= nBaseH) {
        int k = std::min(nSurfW / nBaseW, nSurfH / nBaseH);
        nDstW = nBaseW * k;
        nDstH = nBaseH * k;
    }
    g.dst = {(nSurfW - nDstW) / 2, (nSurfH - nDstH) / 2, nDstW, nDstH};
    g.xmap.resize(nDstW);
    for (int x = 0; x < nDstW; ++x)
        g.xmap[x] = static_cast<int>(static_cast<long long>(x) * gScreens.nW / nDstW);
    g.ymap.resize(nDstH);
    for (int y = 0; y < nDstH; ++y)
        g.ymap[y] = static_cast<int>(static_cast<long long>(y) * gScreens.nH / nDstH);
}

// Window columns [nFrom, nTo) of one window row from its picture row.
template <typename PIXEL>
void ScaleRow(BYTE* pDst, const BYTE* pSrc, const Uint32* pPal, int nFrom, int nTo) {
    PIXEL* p = reinterpret_cast<PIXEL*>(pDst);
    if (g.dst.w % gScreens.nW == 0) {
        // A whole number of window pixels a picture pixel, the usual case: no column table.
        int k = g.dst.w / gScreens.nW;
        p += nFrom;
        for (int x = nFrom / k; x < nTo / k; ++x) {
            PIXEL v = static_cast<PIXEL>(pPal[pSrc[x]]);
            for (int j = 0; j < k; ++j)
                *p++ = v;
        }
        return;
    }
    const int* pMap = g.xmap.data();
    for (int x = nFrom; x < nTo; ++x)
        p[x] = static_cast<PIXEL>(pPal[pSrc[pMap[x]]]);
}

// Window columns [nFrom, nTo) of several window rows, K (2 or 4) window pixels a picture pixel,
// 32-bit pixels. Each row is written in 16-byte streaming stores, which bypass the cache: the
// window surface is written far more than the cache holds and only the display reads it. Where
// a row's columns are not yet 16-byte aligned (or never are), plain stores.
template <int K>
void ScaleRows32Streaming(BYTE* const* apRows, int nRows, const BYTE* pSrc, const Uint32* pPal,
                          int nFrom, int nTo) {
    static_assert(K == 2 || K == 4, "two or four window pixels a picture pixel");
    constexpr int kPerStore = 4 / K; // picture pixels a 16-byte store shows
    const int x0 = nFrom / K;
    const int x1 = nTo / K;
    auto Plain = [pPal, pSrc](BYTE* p, int x) {
        Uint64 v = pPal[pSrc[x]] * 0x100000001ull;
        memcpy(p, &v, 8);
        if constexpr (K == 4)
            memcpy(p + 8, &v, 8);
    };
    for (int i = 0; i < nRows; ++i) {
        BYTE* pRow = apRows[i];
        int x = x0;
        for (; x < x1 && (reinterpret_cast<uintptr_t>(pRow + static_cast<size_t>(x) * K * 4) & 15);
             ++x)
            Plain(pRow + static_cast<size_t>(x) * K * 4, x);
        for (; x + kPerStore <= x1; x += kPerStore) {
            __m128i v;
            if constexpr (K == 2)
                v = _mm_shuffle_epi32(
                    _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(pPal[pSrc[x]])),
                                       _mm_cvtsi32_si128(static_cast<int>(pPal[pSrc[x + 1]]))),
                    _MM_SHUFFLE(1, 1, 0, 0));
            else
                v = _mm_set1_epi32(static_cast<int>(pPal[pSrc[x]]));
            _mm_stream_si128(reinterpret_cast<__m128i*>(pRow + static_cast<size_t>(x) * K * 4), v);
        }
        for (; x < x1; ++x)
            Plain(pRow + static_cast<size_t>(x) * K * 4, x);
    }
}

// The same for several window rows at once, 32-bit pixels and a whole number of window columns
// a picture column: every pixel is looked up once and written straight to each row.
void ScaleRows32(BYTE* const* apRows, int nRows, const BYTE* pSrc, const Uint32* pPal, int nFrom,
                 int nTo) {
    int k = g.dst.w / gScreens.nW;
    // The sizes a 640 or 320 picture takes on common screens.
    if (k == 2) {
        ScaleRows32Streaming<2>(apRows, nRows, pSrc, pPal, nFrom, nTo);
        return;
    }
    if (k == 4) {
        ScaleRows32Streaming<4>(apRows, nRows, pSrc, pPal, nFrom, nTo);
        return;
    }
    for (int x = nFrom / k; x < nTo / k; ++x) {
        Uint32 v = pPal[pSrc[x]];
        for (int i = 0; i < nRows; ++i) {
            Uint32* p = reinterpret_cast<Uint32*>(apRows[i]) + x * k;
            for (int j = 0; j < k; ++j)
                p[j] = v;
        }
    }
}

void ScaleRow24(BYTE* pDst, const BYTE* pSrc, const Uint32* pPal, int nFrom, int nTo) {
    for (int x = nFrom; x < nTo; ++x) {
        Uint32 c = pPal[pSrc[g.xmap[x]]];
        memcpy(pDst + 3 * x, &c, 3); // little-endian: the low three bytes are the pixel
    }
}

// The columns [first, last) in which two rows differ; first == last when they do not.
void Changed(const BYTE* a, const BYTE* b, int n, int& nFirst, int& nLast) {
    // Most rows of most frames are unchanged: one whole-row compare settles them.
    if (n <= 0 || memcmp(a, b, static_cast<size_t>(n)) == 0) {
        nFirst = nLast = n > 0 ? n : 0;
        return;
    }
    int i = 0;
    while (i + 8 <= n && memcmp(a + i, b + i, 8) == 0)
        i += 8;
    while (i < n && a[i] == b[i])
        ++i;
    nFirst = i;
    if (i == n) {
        nLast = n;
        return;
    }
    int j = n;
    while (j - 8 > i && memcmp(a + j - 8, b + j - 8, 8) == 0)
        j -= 8;
    while (j > i && a[j - 1] == b[j - 1])
        --j;
    nLast = j;
}

void Present() {
    g.bDirty = false;
    g.bPresented = true;
    if (!g.pWin || gScreens.order.empty())
        return;
    SDL_Surface* s = SDL_GetWindowSurface(g.pWin);
    if (!s || s->format->BytesPerPixel < 2)
        return;
    bool bLayout = g.bRedraw || s->w != g.nSurfW || s->h != g.nSurfH;
    bool bAll = bLayout || g.shownPixels.size() != gScreens.buffers[gScreens.order[0]].size() ||
                memcmp(gScreens.aShown, g.aShownPal, sizeof(gScreens.aShown)) != 0;
    const std::vector<BYTE>& vis = gScreens.buffers[gScreens.order[0]];
    // The picture columns that changed in each row, and across all rows.
    g.spanFrom.assign(gScreens.nH, 0);
    g.spanTo.assign(gScreens.nH, bAll ? gScreens.nW : 0);
    int nFrom = bAll ? 0 : gScreens.nW;
    int nTo = bAll ? gScreens.nW : 0;
    if (!bAll) {
        for (int y = 0; y < gScreens.nH; ++y) {
            Changed(&vis[y * gScreens.nW], &g.shownPixels[y * gScreens.nW], gScreens.nW,
                    g.spanFrom[y], g.spanTo[y]);
            if (g.spanFrom[y] < g.spanTo[y]) {
                nFrom = std::min(nFrom, g.spanFrom[y]);
                nTo = std::max(nTo, g.spanTo[y]);
            }
        }
    }
    if (nFrom >= nTo)
        return;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
        return;
    if (bLayout) {
        Layout(s->w, s->h);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    }
    Uint32 aPal[256];
    for (int i = 0; i < 256; ++i)
        aPal[i] = SDL_MapRGB(s->format, gScreens.aShown[i].peRed, gScreens.aShown[i].peGreen,
                             gScreens.aShown[i].peBlue);
    int nBpp = s->format->BytesPerPixel;
    // Window columns of a picture column span: those whose picture column lies inside it.
    auto Column = [&](int x) {
        return static_cast<int>((static_cast<long long>(x) * g.dst.w + gScreens.nW - 1) /
                                gScreens.nW);
    };
    g.rects.clear();
    BYTE* apRows[64];
    for (int y = 0; y < g.dst.h;) {
        // The window rows that show one picture row.
        int sy = g.ymap[y];
        int nRows = 1;
        while (y + nRows < g.dst.h && g.ymap[y + nRows] == sy && nRows < 64)
            ++nRows;
        if (g.spanFrom[sy] < g.spanTo[sy]) {
            int x0 = Column(g.spanFrom[sy]);
            int x1 = Column(g.spanTo[sy]);
            for (int i = 0; i < nRows; ++i)
                apRows[i] =
                    static_cast<BYTE*>(s->pixels) + (g.dst.y + y + i) * s->pitch + g.dst.x * nBpp;
            const BYTE* pSrc = &vis[sy * gScreens.nW];
            if (nBpp == 4 && g.dst.w % gScreens.nW == 0) {
                ScaleRows32(apRows, nRows, pSrc, aPal, x0, x1);
            } else {
                if (nBpp == 4)
                    ScaleRow<Uint32>(apRows[0], pSrc, aPal, x0, x1);
                else if (nBpp == 2)
                    ScaleRow<Uint16>(apRows[0], pSrc, aPal, x0, x1);
                else
                    ScaleRow24(apRows[0], pSrc, aPal, x0, x1);
                for (int i = 1; i < nRows; ++i)
                    memcpy(apRows[i] + x0 * nBpp, apRows[0] + x0 * nBpp,
                           static_cast<size_t>(x1 - x0) * nBpp);
            }
            if (!g.rects.empty() && g.rects.back().y + g.rects.back().h == g.dst.y + y)
                g.rects.back().h += nRows;
            else
                g.rects.push_back(
                    {g.dst.x + Column(nFrom), g.dst.y + y, Column(nTo) - Column(nFrom), nRows});
        }
        y += nRows;
    }
    // The streaming stores are seen by the display before anything that follows.
    _mm_sfence();
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    if (bLayout)
        SDL_UpdateWindowSurface(g.pWin);
    else if (!g.rects.empty())
        SDL_UpdateWindowSurfaceRects(g.pWin, g.rects.data(), static_cast<int>(g.rects.size()));
    g.bRedraw = false;
    if (g.shownPixels.size() != vis.size()) {
        g.shownPixels = vis;
    } else {
        for (int y = 0; y < gScreens.nH; ++y)
            if (g.spanFrom[y] < g.spanTo[y])
                memcpy(&g.shownPixels[y * gScreens.nW + g.spanFrom[y]],
                       &vis[y * gScreens.nW + g.spanFrom[y]], g.spanTo[y] - g.spanFrom[y]);
    }
    memcpy(g.aShownPal, gScreens.aShown, sizeof(gScreens.aShown));
}

bool CountsFocus() {
    // A lost frame cannot be written in the input format, so recordings and replays keep every
    // worked frame a working one.
    return sdlbackend::Settings().sRecord.empty() && !sdlbackend::Replaying();
}

} // namespace

namespace sdlbackend {

bool VideoReady() {
    return g.bVideo;
}
SDL_Window* Window() {
    return g.pWin;
}

void PresentIfDirty() {
    if (g.bDirty || g.bRedraw)
        Present();
}

void FrameBegins() {
    g.bPresented = false;
}

void LookAgain() {
    if (!g.bPresented)
        g.bDirty = true;
}

void Redraw() {
    g.bRedraw = true;
    g.bDirty = true;
}

void ToggleFullscreen() {
    SetWindowMode(!g.bFullscreen);
    Present();
}

bool WriteScreenshot(const std::string& sFile, std::string& sError) {
    if (gScreens.order.empty()) {
        sError = sFile + ": error: no screenshot: nothing is shown yet";
        return false;
    }
    return WritePngIndexed(sFile, gScreens.nW, gScreens.nH, gScreens.Buffer(0), gScreens.aShown,
                           sError);
}

void LoseSurface() {
    if (CountsFocus() && !gScreens.order.empty())
        gScreens.bLosePending = true;
}

} // namespace sdlbackend

void BackendWindowCreated(HWND) {
    // A bad replay file stops the program before anything is shown.
    sdlbackend::Replaying();
    EnsureWindow();
}

void BackendSetIcon(const char* pszName) {
    g.sIcon = pszName ? pszName : "";
    ApplyIcon();
}

void BackendShownChanged() {
    g.bDirty = true;
}
void BackendFlipped() {
    Present();
}
void BackendRestored() {
    sdlbackend::Redraw();
}

int InitDDraw(HWND, int nWidth, int nHeight, int, int nBackScreens) {
    if (nWidth <= 0 || nHeight <= 0 || nBackScreens < 1)
        return 0;
    if (!EnsureWindow())
        return 0;
    if (!CreateScreens(nWidth, nHeight, nBackScreens))
        return 0;
    sdlbackend::RecordDisplay(nWidth, nHeight);
    SetWindowMode(!sdlbackend::Settings().bWindowed);
    SDL_ShowWindow(g.pWin);
    SDL_RaiseWindow(g.pWin);
    g.bRedraw = true;
    Present();
    return 1;
}

void CloseDDraw() {
    DestroyScreens();
    g.shownPixels.clear();
}
