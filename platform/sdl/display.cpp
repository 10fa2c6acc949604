// The display: the screens of the flipping chain in memory, shown in the program's window scaled
// with nearest-neighbour sampling to a centred 4:3 picture (or a whole multiple of it, or the
// whole window, as the settings say). Only what changed since the last showing is drawn again:
// into the window's own picture, scaled here (the surface path), or, where the renderer is the
// graphics hardware's or the settings ask for it, into a texture the renderer scales (the
// texture path).
#include "../core/backend.h"
#include "../display.h"
#include "../core/flipchain.h"
#include "../../res/icon.h"
#include "../../tools/png.h"
#include "rendererchoice.h"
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
    // The texture path: a renderer on the window, and the picture (scaled across where the
    // window's columns are not a whole number a picture column) in a texture it scales.
    SDL_Renderer* pRen = nullptr;
    SDL_Texture* pTex = nullptr;
    int nTexW = 0;
    int nTexH = 0;
    int nPathGeneration = 0; // the settings' generation the path was chosen for
    std::string sPath = "surface";
    struct COPY {
        SDL_Rect src, dst;
    };
    std::vector<COPY> copies; // texture rows to window rows, a whole number of rows each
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
    SDL_Rect area = sdlbackend::FourByThree(nSurfW, nSurfH);
    int nDstW = area.w;
    int nDstH = area.h;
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

// Columns [nFrom, nTo) of one row nShownW wide (the window's picture, or the texture) from its
// picture row, written from pDst on.
template <typename PIXEL>
void ScaleRow(BYTE* pDst, const BYTE* pSrc, const Uint32* pPal, int nFrom, int nTo, int nShownW) {
    PIXEL* p = reinterpret_cast<PIXEL*>(pDst);
    if (nShownW % gScreens.nW == 0) {
        // A whole number of window pixels a picture pixel, the usual case: no column table.
        int k = nShownW / gScreens.nW;
        for (int x = nFrom / k; x < nTo / k; ++x) {
            PIXEL v = static_cast<PIXEL>(pPal[pSrc[x]]);
            for (int j = 0; j < k; ++j)
                *p++ = v;
        }
        return;
    }
    const int* pMap = g.xmap.data();
    for (int x = nFrom; x < nTo; ++x)
        *p++ = static_cast<PIXEL>(pPal[pSrc[pMap[x]]]);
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

// Window columns of a picture column span in a row dst.w wide: those whose picture column lies
// inside it.
int Column(int x) {
    return static_cast<int>((static_cast<long long>(x) * g.dst.w + gScreens.nW - 1) / gScreens.nW);
}

// An opaque pixel of the textures' format (ARGB8888).
Uint32 Argb(Uint8 r, Uint8 g, Uint8 b) {
    return 0xFF000000u | Uint32(r) << 16 | Uint32(g) << 8 | b;
}

// The palette as 32-bit pixels of the format.
void MapPalette(const SDL_PixelFormat* pFormat, Uint32* aPal) {
    for (int i = 0; i < 256; ++i)
        aPal[i] = SDL_MapRGB(pFormat, gScreens.aShown[i].peRed, gScreens.aShown[i].peGreen,
                             gScreens.aShown[i].peBlue);
}

// The surface path: the changed columns [nFrom, nTo) of the changed rows scaled into the
// window's picture and the rectangles they cover handed to the display. False when the picture
// cannot be written.
bool DrawSurface(SDL_Surface* s, const std::vector<BYTE>& vis, int nFrom, int nTo, bool bLayout) {
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
        return false;
    if (bLayout)
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    Uint32 aPal[256];
    MapPalette(s->format, aPal);
    int nBpp = s->format->BytesPerPixel;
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
                BYTE* pFrom = apRows[0] + x0 * nBpp;
                if (nBpp == 4)
                    ScaleRow<Uint32>(pFrom, pSrc, aPal, x0, x1, g.dst.w);
                else if (nBpp == 2)
                    ScaleRow<Uint16>(pFrom, pSrc, aPal, x0, x1, g.dst.w);
                else
                    ScaleRow24(apRows[0], pSrc, aPal, x0, x1);
                for (int i = 1; i < nRows; ++i)
                    memcpy(apRows[i] + x0 * nBpp, pFrom, static_cast<size_t>(x1 - x0) * nBpp);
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
    return true;
}

void DropRenderer() {
    if (g.pTex)
        SDL_DestroyTexture(g.pTex);
    if (g.pRen)
        SDL_DestroyRenderer(g.pRen);
    g.pTex = nullptr;
    g.pRen = nullptr;
    g.nTexW = g.nTexH = 0;
    g.copies.clear();
    g.sPath = "surface";
    g.bRedraw = true;
}

// The texture rows each shown the same whole number of window rows, one copy each run of them,
// so that the renderer's nearest-neighbour sampling shows every picture row on exactly the
// window rows the row table gives it.
void TextureCopies() {
    g.copies.clear();
    std::vector<int> shown(gScreens.nH, 0);
    for (int sy : g.ymap)
        ++shown[sy];
    int y = g.dst.y;
    for (int sy = 0; sy < gScreens.nH;) {
        int m = 1;
        while (sy + m < gScreens.nH && shown[sy + m] == shown[sy])
            ++m;
        if (shown[sy] > 0)
            g.copies.push_back({{0, sy, g.nTexW, m}, {g.dst.x, y, g.dst.w, m * shown[sy]}});
        y += m * shown[sy];
        sy += m;
    }
}

// The texture path: the changed rectangle (picture columns [nFrom, nTo), rows [nTop, nBottom))
// into the texture, then the whole window drawn by the renderer. The texture is the picture's
// size where the window shows a whole number of columns a picture column; elsewhere it is as
// wide as the picture is shown and its columns are scaled here, with the same column table as
// the surface path. False when the picture cannot be written.
bool DrawTexture(const std::vector<BYTE>& vis, int nFrom, int nTo, int nTop, int nBottom,
                 bool bLayout) {
    if (g.dst.w <= 0 || g.dst.h <= 0)
        return true; // a window of no size shows nothing
    bool bWhole = g.dst.w % gScreens.nW == 0;
    int nTexW = bWhole ? gScreens.nW : g.dst.w;
    if (!g.pTex || nTexW != g.nTexW || gScreens.nH != g.nTexH) {
        if (g.pTex)
            SDL_DestroyTexture(g.pTex);
        g.pTex = SDL_CreateTexture(g.pRen, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   nTexW, gScreens.nH);
        if (!g.pTex) {
            fprintf(stderr,
                    "quillobar: the renderer cannot make the picture's texture (%s): the "
                    "window's own picture is used\n",
                    SDL_GetError());
            DropRenderer();
            return false;
        }
        SDL_SetTextureScaleMode(g.pTex, SDL_ScaleModeNearest);
        g.nTexW = nTexW;
        g.nTexH = gScreens.nH;
        bLayout = true;
        nFrom = nTop = 0;
        nTo = gScreens.nW;
        nBottom = gScreens.nH;
    }
    if (bLayout) {
        TextureCopies();
        SDL_RenderSetViewport(g.pRen, nullptr);
    }
    Uint32 aPal[256];
    for (int i = 0; i < 256; ++i)
        aPal[i] =
            Argb(gScreens.aShown[i].peRed, gScreens.aShown[i].peGreen, gScreens.aShown[i].peBlue);
    int x0 = bWhole ? nFrom : Column(nFrom);
    int x1 = bWhole ? nTo : Column(nTo);
    SDL_Rect r = {x0, nTop, x1 - x0, nBottom - nTop};
    void* pPixels = nullptr;
    int nPitch = 0;
    if (r.w > 0 && r.h > 0) {
        if (SDL_LockTexture(g.pTex, &r, &pPixels, &nPitch) != 0)
            return false;
        for (int y = nTop; y < nBottom; ++y)
            ScaleRow<Uint32>(static_cast<BYTE*>(pPixels) + static_cast<size_t>(y - nTop) * nPitch,
                             &vis[y * gScreens.nW], aPal, x0, x1, nTexW);
        SDL_UnlockTexture(g.pTex);
    }
    SDL_SetRenderDrawColor(g.pRen, 0, 0, 0, 255);
    SDL_RenderClear(g.pRen);
    for (const auto& c : g.copies)
        SDL_RenderCopy(g.pRen, g.pTex, &c.src, &c.dst);
    SDL_RenderPresent(g.pRen);
    return true;
}

void Present() {
    g.bDirty = false;
    g.bPresented = true;
    if (!g.pWin || gScreens.order.empty())
        return;
    SDL_Surface* s = nullptr;
    int nOutW = 0, nOutH = 0;
    if (g.pRen) {
        if (SDL_GetRendererOutputSize(g.pRen, &nOutW, &nOutH) != 0)
            return;
    } else {
        s = SDL_GetWindowSurface(g.pWin);
        if (!s || s->format->BytesPerPixel < 2)
            return;
        nOutW = s->w;
        nOutH = s->h;
    }
    bool bLayout = g.bRedraw || nOutW != g.nSurfW || nOutH != g.nSurfH;
    bool bAll = bLayout || g.shownPixels.size() != gScreens.buffers[gScreens.order[0]].size() ||
                memcmp(gScreens.aShown, g.aShownPal, sizeof(gScreens.aShown)) != 0;
    const std::vector<BYTE>& vis = gScreens.buffers[gScreens.order[0]];
    // The picture columns that changed in each row, and across all rows; the rows between the
    // first and the last that changed.
    g.spanFrom.assign(gScreens.nH, 0);
    g.spanTo.assign(gScreens.nH, bAll ? gScreens.nW : 0);
    int nFrom = bAll ? 0 : gScreens.nW;
    int nTo = bAll ? gScreens.nW : 0;
    int nTop = bAll ? 0 : gScreens.nH;
    int nBottom = bAll ? gScreens.nH : 0;
    if (!bAll) {
        for (int y = 0; y < gScreens.nH; ++y) {
            Changed(&vis[y * gScreens.nW], &g.shownPixels[y * gScreens.nW], gScreens.nW,
                    g.spanFrom[y], g.spanTo[y]);
            if (g.spanFrom[y] < g.spanTo[y]) {
                nFrom = std::min(nFrom, g.spanFrom[y]);
                nTo = std::max(nTo, g.spanTo[y]);
                nTop = std::min(nTop, y);
                nBottom = y + 1;
            }
        }
    }
    if (nFrom >= nTo)
        return;
    if (bLayout)
        Layout(nOutW, nOutH);
    if (!(g.pRen ? DrawTexture(vis, nFrom, nTo, nTop, nBottom, bLayout)
                 : DrawSurface(s, vis, nFrom, nTo, bLayout)))
        return;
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

// A renderer whose device was reset (Direct3D's lost device) has lost its textures: the picture's
// is made again and everything drawn again at the next present.
int OnRenderEvent(void*, SDL_Event* e) {
    if (e->type == SDL_RENDER_DEVICE_RESET && g.pRen) {
        if (g.pTex)
            SDL_DestroyTexture(g.pTex);
        g.pTex = nullptr;
        g.bRedraw = true;
        g.bDirty = true;
    }
    return 1;
}

// The glGetString of the current OpenGL context, found through SDL, so that the program needs no
// OpenGL library of its own.
const char* GlRendererText() {
    using GETSTRING = const unsigned char* (*)(unsigned int);
    void* pSym = SDL_GL_GetProcAddress("glGetString");
    if (!pSym)
        return nullptr;
    GETSTRING pGet = nullptr;
    static_assert(sizeof(pGet) == sizeof(pSym), "function and object pointers differ");
    memcpy(&pGet, &pSym, sizeof(pGet));
    constexpr unsigned int kGlRenderer = 0x1F01;
    return reinterpret_cast<const char*>(pGet(kGlRenderer));
}

// The path the settings ask for, chosen again whenever they were read again; before the window
// is shown, as the OpenGL renderers make the window again. auto asks for a renderer only where
// the kernel has a graphics processor's render node, so that a machine without one pays a look
// into /dev/dri and no OpenGL start; the renderer is kept only when it is the hardware's.
void ChoosePath() {
    const sdlbackend::SETTINGS& set = sdlbackend::Settings();
    if (g.nPathGeneration == set.nGeneration || !g.pWin)
        return;
    g.nPathGeneration = set.nGeneration;
    RENDERERMODE nMode = set.nRenderer;
    DropRenderer();
    if (nMode == RENDERERMODE::kSurface ||
        (nMode == RENDERERMODE::kAuto && !RenderNodePresent("/dev/dri")))
        return;
    // The OpenGL renderers make the window again; one that was full screen before comes back
    // with SDL counting it full screen at a window's size. Out of full screen first, the window's
    // mode is set again once the path is chosen.
    if (SDL_GetWindowFlags(g.pWin) & SDL_WINDOW_FULLSCREEN)
        SDL_SetWindowFullscreen(g.pWin, 0);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // No vertical sync: the game's speed never depends on the refresh rate.
    SDL_Renderer* pRen = SDL_CreateRenderer(g.pWin, -1, 0);
    if (!pRen) {
        if (nMode == RENDERERMODE::kTexture)
            fprintf(stderr,
                    "quillobar: no renderer for the texture path (%s): the window's own "
                    "picture is used\n",
                    SDL_GetError());
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(pRen, &info);
    const char* pszName = info.name ? info.name : "";
    if (nMode == RENDERERMODE::kAuto &&
        !HardwareRenderer(pszName, (info.flags & SDL_RENDERER_ACCELERATED) != 0,
                          strncmp(pszName, "opengl", 6) == 0 ? GlRendererText() : nullptr)) {
        SDL_DestroyRenderer(pRen);
        return;
    }
    static bool bWatching = false;
    if (!bWatching)
        SDL_AddEventWatch(OnRenderEvent, nullptr);
    bWatching = true;
    g.pRen = pRen;
    g.sPath = std::string("texture ") + pszName;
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
const std::string& DisplayPath() {
    return g.sPath;
}
SDL_Rect FourByThree(int nW, int nH) {
    int nDstW = nW;
    int nDstH = nW * 3 / 4;
    if (nDstH > nH) {
        nDstH = nH;
        nDstW = nH * 4 / 3;
    }
    return {(nW - nDstW) / 2, (nH - nDstH) / 2, nDstW, nDstH};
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

bool ShowOnRenderer(const BYTE* const* ppLine, int nW, int nH, const SDL_Color* pColours) {
    if (!g.pRen)
        return false;
    int nOutW = 0, nOutH = 0;
    if (SDL_GetRendererOutputSize(g.pRen, &nOutW, &nOutH) != 0)
        return true;
    SDL_Texture* pTex =
        SDL_CreateTexture(g.pRen, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, nW, nH);
    if (!pTex)
        return true;
    std::vector<Uint32> pixels(static_cast<size_t>(nW) * nH);
    for (int y = 0; y < nH; ++y)
        for (int x = 0; x < nW; ++x) {
            const SDL_Color& c = pColours[ppLine[y][x]];
            pixels[static_cast<size_t>(y) * nW + x] = Argb(c.r, c.g, c.b);
        }
    SDL_UpdateTexture(pTex, nullptr, pixels.data(), nW * 4);
    SDL_SetTextureScaleMode(pTex, SDL_ScaleModeNearest);
    SDL_Rect area = FourByThree(nOutW, nOutH);
    SDL_RenderSetViewport(g.pRen, nullptr);
    SDL_SetRenderDrawColor(g.pRen, 0, 0, 0, 255);
    SDL_RenderClear(g.pRen);
    SDL_RenderCopy(g.pRen, pTex, nullptr, &area);
    SDL_RenderPresent(g.pRen);
    SDL_DestroyTexture(pTex);
    return true;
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
    ChoosePath();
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
