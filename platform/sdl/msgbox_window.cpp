// A message box drawn inside the game window with the game's own font, so that its Korean text
// is legible on any desktop: SDL's own box on X11 draws with the server's core fonts, which
// rarely hold Hangul. It waits for Return (or Enter, Space, Escape) or a click.
#include "../bitmap.h"
#include "../core/fontfile.h"
#include "../core/flipchain.h"
#include "state.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The box is laid out on a 640 x 480 picture, shown 4:3 in the window whatever the profile.
constexpr int kBoxW = 640;
constexpr int kBoxH = 480;
constexpr int kPanelX = 40;
constexpr int kPanelY = 144;
constexpr int kPanelW = 560;
constexpr int kTextX = 56;     // caption and text start here
constexpr int kCaptionY = 160; // the caption's top row
constexpr int kTextY = 192;    // the first text line's top row
constexpr int kLineH = 20;
constexpr int kColumns = (kPanelW - 2 * (kTextX - kPanelX)) / kFontCellW;

enum : BYTE { kBlack, kPanel, kBorder, kText, kOutline, kCaption };
constexpr SDL_Color kaColours[] = {{0, 0, 0, 255},       {24, 32, 88, 255}, {160, 176, 232, 255},
                                   {255, 255, 255, 255}, {0, 0, 0, 255},    {255, 224, 96, 255}};

// Lines of at most kColumns cells, broken at a new line or where the next character would not
// fit; a double-byte character stays whole.
std::vector<std::string> Wrap(const std::string& s) {
    std::vector<std::string> lines(1);
    int nCells = 0;
    for (size_t i = 0; i < s.size();) {
        BYTE b = static_cast<BYTE>(s[i]);
        if (b == '\n') {
            lines.emplace_back();
            nCells = 0;
            ++i;
            continue;
        }
        size_t n = 1;
        if (b >= kFontLeadFirst && b <= kFontLeadLast && i + 1 < s.size() &&
            static_cast<BYTE>(s[i + 1]) >= kFontTrailFirst)
            n = 2;
        if (nCells + static_cast<int>(n) > kColumns) {
            lines.emplace_back();
            nCells = 0;
        }
        lines.back().append(s, i, n);
        nCells += static_cast<int>(n);
        i += n;
    }
    return lines;
}

void FillRect(CBMP& bmp, int x, int y, int w, int h, BYTE c) {
    for (int r = y; r < y + h && r < bmp.nH; ++r)
        for (int col = x; col < x + w && col < bmp.nW; ++col)
            bmp.ppLine[r][col] = c;
}

// The picture, nearest-neighbour, in the largest 4:3 area of the window.
void Show(SDL_Window* pWin, const CBMP& bmp) {
    if (sdlbackend::ShowOnRenderer(bmp.ppLine, kBoxW, kBoxH, kaColours))
        return;
    SDL_Surface* s = SDL_GetWindowSurface(pWin);
    if (!s)
        return;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
        return;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_Rect area = sdlbackend::FourByThree(s->w, s->h);
    int nW = area.w, nH = area.h, x0 = area.x, y0 = area.y;
    Uint32 aPix[6];
    for (int i = 0; i < 6; ++i)
        aPix[i] = SDL_MapRGB(s->format, kaColours[i].r, kaColours[i].g, kaColours[i].b);
    int nBpp = s->format->BytesPerPixel;
    for (int y = 0; y < nH; ++y) {
        const BYTE* pSrc = bmp.ppLine[static_cast<long long>(y) * kBoxH / nH];
        BYTE* pRow = static_cast<BYTE*>(s->pixels) + (y0 + y) * s->pitch + x0 * nBpp;
        for (int x = 0; x < nW; ++x) {
            Uint32 v = aPix[pSrc[static_cast<long long>(x) * kBoxW / nW]];
            BYTE* p = pRow + x * nBpp;
            if (nBpp == 4)
                *reinterpret_cast<Uint32*>(p) = v;
            else if (nBpp == 2)
                *reinterpret_cast<Uint16*>(p) = static_cast<Uint16>(v);
            else
                memcpy(p, &v, 3);
        }
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    SDL_UpdateWindowSurface(pWin);
}

bool Dismisses(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        SDL_Scancode n = e.key.keysym.scancode;
        return n == SDL_SCANCODE_RETURN || n == SDL_SCANCODE_KP_ENTER || n == SDL_SCANCODE_SPACE ||
               n == SDL_SCANCODE_ESCAPE;
    }
    return e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT;
}

} // namespace

namespace sdlbackend {

bool ShowBoxInWindow(const char* pszText, const char* pszCaption) {
    SDL_Window* pWin = Window();
    if (!pWin || (SDL_GetWindowFlags(pWin) & SDL_WINDOW_SHOWN) == 0)
        return false;
    CFONT font;
    if (!font.pGlyphs)
        return false;
    CBMP bmp(kBoxW, kBoxH);
    bmp.Clear(kBlack);
    std::vector<std::string> lines = Wrap(pszText ? pszText : "");
    // Caption, a gap, the text, a gap and the button line.
    int nPanelH = (kTextY - kPanelY) + static_cast<int>(lines.size() + 2) * kLineH;
    if (kPanelY + nPanelH > kBoxH - 8) {
        lines.resize((kBoxH - 8 - kPanelY - (kTextY - kPanelY)) / kLineH - 2);
        nPanelH = (kTextY - kPanelY) + static_cast<int>(lines.size() + 2) * kLineH;
    }
    FillRect(bmp, kPanelX - 2, kPanelY - 2, kPanelW + 4, nPanelH + 4, kBorder);
    FillRect(bmp, kPanelX, kPanelY, kPanelW, nPanelH, kPanel);
    font.SetBmp(&bmp);
    font.SetColor(kCaption);
    font.PutsOutLine(kTextX, kCaptionY, pszCaption ? pszCaption : "", kOutline);
    font.SetColor(kText);
    int y = kTextY;
    for (const std::string& s : lines) {
        font.PutsOutLine(kTextX, y, s.c_str(), kOutline);
        y += kLineH;
    }
    // "확인 (Enter)"
    const char kszOk[] = "[ \xC8\xAE\xC0\xCE ]  Enter";
    font.PutsOutLine(kPanelX + kPanelW / 2 - 8 * 8, y + kLineH / 2, kszOk, kOutline);

    int nCursor = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    Show(pWin, bmp);
    bool bQuit = false;
    for (;;) {
        if (TakeQuitRequest()) {
            bQuit = true;
            break;
        }
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 100))
            continue;
        if (Dismisses(e))
            break;
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            bQuit = true;
            break;
        }
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            Show(pWin, bmp);
        if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
            ToggleFullscreen();
            Show(pWin, bmp);
        }
    }
    SDL_ShowCursor(nCursor);
    // A request to quit made while the box was up still reaches the game.
    if (bQuit) {
        SDL_Event q{};
        q.type = SDL_QUIT;
        SDL_PushEvent(&q);
    }
    Redraw();
    return true;
}

} // namespace sdlbackend
