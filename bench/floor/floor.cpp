// quill_floor: the least a program can do to show the game's picture the way the game shows it.
//
// An 8-bit picture (640x480, or 320x200) with a 256-colour palette changes every 16 ms and is
// shown full screen on the desktop through SDL's window surface (X11 shared memory, no renderer),
// scaled to the largest 4:3 area by nearest-neighbour sampling, with only the changed rectangle
// sent to the display. It knows what it changed, so it finds nothing: what it costs is the floor
// under the game's display path. No sound device is opened.
//
//   quill_floor [--size 640|320] [--field] [--seconds N]
//
// --field changes only the 320x200 play field at (160, 140) of the 640x480 picture (the rest
// stays as first drawn); without it every pixel changes every frame. At the end it prints
// "quill_floor: N frames in S s" on standard output.
#include <SDL.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <vector>

namespace {

struct OPTIONS {
    int nW = 640;
    int nH = 480;
    bool bField = false;
    double dSeconds = 30;
};

bool ParseOptions(int argc, char** argv, OPTIONS& o) {
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        if (s == "--field") {
            o.bField = true;
        } else if (s == "--size" && i + 1 < argc) {
            std::string v = argv[++i];
            if (v == "640") {
                o.nW = 640;
                o.nH = 480;
            } else if (v == "320") {
                o.nW = 320;
                o.nH = 200;
            } else {
                fprintf(stderr, "quill_floor: --size %s: 640 or 320\n", v.c_str());
                return false;
            }
        } else if (s == "--seconds" && i + 1 < argc) {
            char* pEnd = nullptr;
            o.dSeconds = strtod(argv[++i], &pEnd);
            if (!pEnd || *pEnd || o.dSeconds <= 0) {
                fprintf(stderr, "quill_floor: --seconds %s: a positive number\n", argv[i]);
                return false;
            }
        } else {
            fprintf(stderr, "usage: quill_floor [--size 640|320] [--field] [--seconds N]\n");
            return false;
        }
    }
    if (o.bField && o.nW != 640) {
        fprintf(stderr, "quill_floor: --field needs --size 640\n");
        return false;
    }
    return true;
}

struct RECT {
    int x, y, w, h;
};

class Floor {
  public:
    explicit Floor(const OPTIONS& o) : opt(o), picture(static_cast<size_t>(o.nW) * o.nH) {
        // The area that changes each frame.
        change = opt.bField ? RECT{160, 140, 320, 200} : RECT{0, 0, opt.nW, opt.nH};
    }

    bool Open() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            fprintf(stderr, "quill_floor: no display: %s\n", SDL_GetError());
            return false;
        }
        const char* pszDriver = SDL_GetCurrentVideoDriver();
        if (pszDriver && strcmp(pszDriver, "x11") == 0)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        pWin = SDL_CreateWindow("quill_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640,
                                480, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!pWin) {
            fprintf(stderr, "quill_floor: cannot open the window: %s\n", SDL_GetError());
            return false;
        }
        SDL_ShowCursor(SDL_DISABLE);
        SDL_Rect r;
        if (SDL_GetDisplayBounds(0, &r) == 0) {
            SDL_SetWindowBordered(pWin, SDL_FALSE);
            SDL_SetWindowPosition(pWin, r.x, r.y);
            SDL_SetWindowSize(pWin, r.w, r.h);
        }
        SDL_SetWindowFullscreen(pWin, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowWindow(pWin);
        SDL_RaiseWindow(pWin);
        return true;
    }

    ~Floor() {
        if (pWin)
            SDL_DestroyWindow(pWin);
        SDL_Quit();
    }

    // Frames shown until the time is up or the window is closed.
    long Run() {
        timespec next;
        clock_gettime(CLOCK_MONOTONIC, &next);
        long nFrames = 0;
        long nLimit = static_cast<long>(opt.dSeconds * 62.5 + 0.5);
        bool bAll = true;
        while (nFrames < nLimit) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT)
                    return nFrames;
                if (e.type == SDL_WINDOWEVENT)
                    bAll = true;
            }
            Draw(static_cast<int>(nFrames));
            Present(bAll);
            bAll = false;
            ++nFrames;
            next.tv_nsec += 16000000;
            if (next.tv_nsec >= 1000000000) {
                next.tv_nsec -= 1000000000;
                ++next.tv_sec;
            }
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
            }
        }
        return nFrames;
    }

  private:
    // Every pixel of the changing area takes a new colour index each frame: diagonal bands that
    // move by one index a frame.
    void Draw(int nFrame) {
        for (int y = change.y; y < change.y + change.h; ++y) {
            uint8_t* p = &picture[static_cast<size_t>(y) * opt.nW];
            for (int x = change.x; x < change.x + change.w; ++x)
                p[x] = static_cast<uint8_t>(x + 3 * y + nFrame);
        }
    }

    // The centred 4:3 area of the window and which picture row each window row shows.
    void Layout(int nSurfW, int nSurfH) {
        nSurf[0] = nSurfW;
        nSurf[1] = nSurfH;
        int nDstW = nSurfW;
        int nDstH = nSurfW * 3 / 4;
        if (nDstH > nSurfH) {
            nDstH = nSurfH;
            nDstW = nSurfH * 4 / 3;
        }
        dst = {(nSurfW - nDstW) / 2, (nSurfH - nDstH) / 2, nDstW, nDstH};
        ymap.resize(nDstH);
        for (int y = 0; y < nDstH; ++y)
            ymap[y] = static_cast<int>(static_cast<long long>(y) * opt.nH / nDstH);
        xmap.resize(nDstW);
        for (int x = 0; x < nDstW; ++x)
            xmap[x] = static_cast<int>(static_cast<long long>(x) * opt.nW / nDstW);
    }

    void Present(bool bAll) {
        SDL_Surface* s = SDL_GetWindowSurface(pWin);
        if (!s || s->format->BytesPerPixel != 4)
            return;
        if (s->w != nSurf[0] || s->h != nSurf[1])
            bAll = true;
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
            return;
        if (bAll) {
            Layout(s->w, s->h);
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
            for (int i = 0; i < 256; ++i)
                aPal[i] = SDL_MapRGB(s->format, static_cast<Uint8>(i), static_cast<Uint8>(255 - i),
                                     static_cast<Uint8>(i * 7));
        }
        RECT src = bAll ? RECT{0, 0, opt.nW, opt.nH} : change;
        // Window columns [x0, x1) show picture columns [src.x, src.x + src.w).
        int x0 = static_cast<int>((static_cast<long long>(src.x) * dst.w + opt.nW - 1) / opt.nW);
        int x1 =
            static_cast<int>((static_cast<long long>(src.x + src.w) * dst.w + opt.nW - 1) / opt.nW);
        int nY0 = -1, nY1 = -1;
        bool bWhole = dst.w % opt.nW == 0;
        int k = dst.w / opt.nW;
        Uint32* apRows[64];
        for (int y = 0; y < dst.h;) {
            // The window rows that show one picture row: each pixel is looked up once.
            int sy = ymap[y];
            int nRows = 1;
            while (y + nRows < dst.h && ymap[y + nRows] == sy && nRows < 64)
                ++nRows;
            if (sy >= src.y && sy < src.y + src.h) {
                if (nY0 < 0)
                    nY0 = y;
                nY1 = y + nRows;
                for (int i = 0; i < nRows; ++i)
                    apRows[i] =
                        reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) +
                                                  static_cast<size_t>(dst.y + y + i) * s->pitch) +
                        dst.x;
                const uint8_t* pSrc = &picture[static_cast<size_t>(sy) * opt.nW];
                if (bWhole && (k == 2 || k == 4)) {
                    for (int x = x0 / k; x < x1 / k; ++x) {
                        uint64_t v = aPal[pSrc[x]] * 0x100000001ull;
                        for (int i = 0; i < nRows; ++i) {
                            memcpy(apRows[i] + x * k, &v, 8);
                            if (k == 4)
                                memcpy(apRows[i] + x * k + 2, &v, 8);
                        }
                    }
                } else {
                    for (int x = x0; x < x1; ++x)
                        apRows[0][x] = aPal[pSrc[xmap[x]]];
                    for (int i = 1; i < nRows; ++i)
                        memcpy(apRows[i] + x0, apRows[0] + x0, static_cast<size_t>(x1 - x0) * 4);
                }
            }
            y += nRows;
        }
        if (SDL_MUSTLOCK(s))
            SDL_UnlockSurface(s);
        if (bAll) {
            SDL_UpdateWindowSurface(pWin);
        } else if (nY0 >= 0) {
            SDL_Rect r = {dst.x + x0, dst.y + nY0, x1 - x0, nY1 - nY0};
            SDL_UpdateWindowSurfaceRects(pWin, &r, 1);
        }
    }

    OPTIONS opt;
    std::vector<uint8_t> picture;
    RECT change{};
    SDL_Window* pWin = nullptr;
    int nSurf[2] = {0, 0};
    RECT dst{};
    std::vector<int> xmap, ymap;
    Uint32 aPal[256] = {};
};

} // namespace

int main(int argc, char** argv) {
    OPTIONS opt;
    if (!ParseOptions(argc, argv, opt))
        return 2;
    Floor floor(opt);
    if (!floor.Open())
        return 1;
    Uint64 t0 = SDL_GetPerformanceCounter();
    long nFrames = floor.Run();
    double dSeconds =
        static_cast<double>(SDL_GetPerformanceCounter() - t0) / SDL_GetPerformanceFrequency();
    printf("quill_floor: %ld frames in %.3f s\n", nFrames, dSeconds);
    return 0;
}
