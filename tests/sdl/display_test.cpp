/*
 * Checks what the player really sees, by drawing through the game's own screens and palette and
 * then reading back a picture of the whole display. Open starts a mode with a test palette, the
 * tests draw on CBmpScrV (visible) or CBmpScrA (the next to be shown), and Shown lets the message
 * loop run before it takes the picture. Other tests push SDL events or ask SDL and the X server
 * about the window, to check focus loss, window size, F11, the pointer and the icon.
 */
#include "sdl_fixture.h"
#include "xdisplay.h"

#include <SDL_syswm.h>

#include <csignal>
#include <cstring>
#include <set>

namespace {

// The entry's flags are dropped, since a screenshot has only the three colour parts to compare.
RGB Colour(const PALENTRY& e) {
    return {e.peRed, e.peGreen, e.peBlue};
}

class DisplayTest : public SdlTest {
  protected:
    void Open(int nW, int nH) {
        MakeWindow();
        // Eight bits make it a palette mode, and three back buffers with the visible one make the
        // chain of four that the flip tests go round.
        ASSERT_TRUE(InitDDraw(hWnd, nW, nH, 8, 3));
        MakePalette(aPal);
        ShowPalette();
    }
    void Fill(CBMPSCR* p, int nIndex) {
        // Pixels may be touched only between Lock and Unlock.
        ASSERT_TRUE(p->Lock());
        p->Clear(nIndex);
        p->Unlock();
    }
    // What the screen shows once the loop has had a turn.
    SHOT Shown() {
        // Drawing reaches the window in a turn of the message loop, so a picture taken without
        // pumping could show the previous state.
        PumpFor(60);
        SHOT s = Screenshot();
        // These are EXPECT checks because an ASSERT can't be used in a function that returns a
        // value. Callers that index the picture check its width themselves.
        EXPECT_EQ(s.nW, kScreenW);
        EXPECT_EQ(s.nH, kScreenH);
        return s;
    }
    RGB Centre() {
        SHOT s = Shown();
        // An empty picture has no centre pixel to read, so a fixed colour is returned in its
        // place; Shown has already recorded the failure.
        return s.nW ? s.At(s.nW / 2, s.nH / 2) : RGB{1, 2, 3};
    }
};

TEST_F(DisplayTest, FullScreenPictureIsScaledToACentredFourByThreeAreaWithBlackBars) {
    Open(640, 480);
    ASSERT_TRUE(CBmpScrA->Lock());
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            CBmpScrA->ppLine[y][x] = x < 320 ? 1 : 2;
    // One pixel in a field of another colour shows up scaling errors. Picture pixel (10, 10)
    // belongs on window columns 20 and 21 and rows 52 and 53, which is 10 * 2 plus the 32 rows of
    // the bar.
    CBmpScrA->ppLine[10][10] = 3;
    CBmpScrA->Unlock();
    Flip();
    SHOT s = Shown();
    ASSERT_EQ(s.nW, kScreenW);
    // 1280 x 1024 holds a 1280 x 960 picture, 32 rows of black above and below.
    for (int x : {0, 400, 1279}) {
        EXPECT_EQ(s.At(x, 31), (RGB{0, 0, 0})) << x;
        EXPECT_EQ(s.At(x, 992), (RGB{0, 0, 0})) << x;
    }
    // The four probes are the first and last rows of the picture, 32 and 991, on both sides of the
    // colour change at column 320 * 2 = 640.
    EXPECT_EQ(s.At(0, 32), Colour(aPal[1]));
    EXPECT_EQ(s.At(639, 991), Colour(aPal[1]));
    EXPECT_EQ(s.At(640, 32), Colour(aPal[2]));
    EXPECT_EQ(s.At(1279, 991), Colour(aPal[2]));
    // Each picture pixel is a 2 x 2 block, nothing blended.
    for (int y = 52; y < 54; ++y)
        for (int x = 20; x < 22; ++x)
            EXPECT_EQ(s.At(x, y), Colour(aPal[3])) << x << "," << y;
    // The four neighbours of the block, left, right, above and below, must still have the
    // background colour.
    EXPECT_EQ(s.At(19, 52), Colour(aPal[1]));
    EXPECT_EQ(s.At(22, 53), Colour(aPal[1]));
    EXPECT_EQ(s.At(20, 51), Colour(aPal[1]));
    EXPECT_EQ(s.At(21, 54), Colour(aPal[1]));
}

TEST_F(DisplayTest, ThreeHundredTwentyByTwoHundredIsShownFourByThree) {
    Open(320, 200);
    ASSERT_TRUE(CBmpScrA->Lock());
    CBmpScrA->Clear(1);
    for (int x = 0; x < 320; ++x)
        CBmpScrA->ppLine[100][x] = 2;
    // The column is drawn after the row and so owns their crossing. The scans below run along
    // column 5 and row 40, well away from it.
    for (int y = 0; y < 200; ++y)
        CBmpScrA->ppLine[y][160] = 3;
    CBmpScrA->Unlock();
    Flip();
    SHOT s = Shown();
    ASSERT_EQ(s.nW, kScreenW);
    // The whole 1280 x 960 area: 4 columns and 4.8 rows a pixel.
    EXPECT_EQ(s.At(0, 32), Colour(aPal[1]));
    EXPECT_EQ(s.At(1279, 991), Colour(aPal[1]));
    EXPECT_EQ(s.At(0, 31), (RGB{0, 0, 0}));
    // Each scan keeps the first and last match, with -1 for none, so a line that is missing
    // altogether fails the checks too.
    int nTop = -1, nBottom = -1;
    for (int y = 0; y < s.nH; ++y) {
        if (s.At(5, y) == Colour(aPal[2])) {
            if (nTop < 0)
                nTop = y;
            nBottom = y;
        }
    }
    // Row 100 starts at 100 * 4.8 = 480 within the picture, and the bar above adds 32.
    EXPECT_EQ(nTop, 32 + 480);
    EXPECT_EQ(nBottom - nTop + 1, 5); // rows 100 of 200 cover window rows 480..484.8
    int nLeft = -1, nRight = -1;
    for (int x = 0; x < s.nW; ++x) {
        if (s.At(x, 40) == Colour(aPal[3])) {
            if (nLeft < 0)
                nLeft = x;
            nRight = x;
        }
    }
    // Column 160 starts at 160 * 4 = 640 and is four window columns wide, with no bar at the side.
    EXPECT_EQ(nLeft, 640);
    EXPECT_EQ(nRight, 643);
}

// The dots are drawn over a picture already on the screen, and the result is compared with one
// drawn whole. Both sizes are tried because 320 x 200 is stretched by 4.8 rows a pixel, where the
// edges of a changed part don't fall on whole window rows.
TEST_F(DisplayTest, ChangingAFewPixelsShowsTheSameAsDrawingEverythingAgain) {
    for (auto size : {std::pair<int, int>{640, 480}, std::pair<int, int>{320, 200}}) {
        Open(size.first, size.second);
        auto Draw = [&](bool bDots) {
            ASSERT_TRUE(CBmpScrV->Lock());
            // The background uses indices 20 to 69 only, so dots of 1, 2 and 3 differ from
            // whatever they cover.
            for (int y = 0; y < size.second; ++y)
                for (int x = 0; x < size.first; ++x)
                    CBmpScrV->ppLine[y][x] = static_cast<BYTE>(20 + (x / 3 + y / 5) % 50);
            if (bDots) {
                CBmpScrV->ppLine[7][3] = 1;
                CBmpScrV->ppLine[100][201] = 2;
                CBmpScrV->ppLine[101][202] = 3;
                // The last pixel of the last row checks that a change at the very edge isn't
                // missed.
                CBmpScrV->ppLine[size.second - 1][size.first - 1] = 1;
            }
            CBmpScrV->Unlock();
        };
        Draw(false);
        SHOT before = Shown();
        Draw(true); // only the dots differ from what is shown
        SHOT partly = Shown();
        // This forces the whole picture out again without any change to it, which gives the
        // reference for the partial drawing.
        sdlbackend::Redraw();
        SHOT whole = Shown();
        ASSERT_EQ(partly.pixels.size(), whole.pixels.size());
        EXPECT_TRUE(partly.pixels == whole.pixels) << size.first;
        // Without this, dots that never reached the screen in either picture would pass as equal.
        EXPECT_FALSE(before.pixels == whole.pixels) << size.first;
        // The next size opens the display afresh, so the palette and any waiting messages of this
        // one are cleared away first.
        ReleasePalette();
        QueueReset();
    }
}

TEST_F(DisplayTest, FlipShowsTheBackScreenAndRotatesTheChainOfFour) {
    Open(64, 48);
    Fill(CBmpScrV, 10);
    Fill(CBmpScrA, 11);
    EXPECT_EQ(Centre(), Colour(aPal[10]));
    Flip();
    EXPECT_EQ(Centre(), Colour(aPal[11]));
    // After a flip, CBmpScrA stands for the next buffer in the chain, so 12 goes into the third
    // one and leaves 10 and 11 as they were.
    Fill(CBmpScrA, 12);
    Flip();
    EXPECT_EQ(Centre(), Colour(aPal[12]));
    Flip(); // the fourth buffer, never drawn
    EXPECT_EQ(Centre(), Colour(aPal[0]));
    Flip(); // the first visible screen comes round again
    EXPECT_EQ(Centre(), Colour(aPal[10]));
}

TEST_F(DisplayTest, VisibleScreenAndBackScreensBlankTogether) {
    Open(64, 48);
    // Four rounds of fill and flip put a colour other than black into every buffer, so a blank one
    // later must have been blanked.
    for (int i = 0; i < 4; ++i) {
        Fill(CBmpScrA, 20 + i);
        Flip();
    }
    Fill(CBmpScrV, 0);
    // With the visible screen cleared directly, three rounds reach the other three buffers. A
    // fourth would only clear one of them twice.
    for (int i = 0; i < 3; ++i) {
        Fill(CBmpScrA, 0);
        Flip();
    }
    // One whole turn of the chain brings each buffer to the screen once.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Centre(), (RGB{0, 0, 0})) << i;
        Flip();
    }
}

TEST_F(DisplayTest, DrawingOnTheVisibleScreenShowsWithoutAFlip) {
    Open(64, 48);
    Fill(CBmpScrA, 1);
    Flip();
    ASSERT_EQ(Centre(), Colour(aPal[1]));
    // The visible screen is written to directly, and ending the lock must be enough to get it
    // shown.
    Fill(CBmpScrV, 2);
    EXPECT_EQ(Centre(), Colour(aPal[2]));
}

TEST_F(DisplayTest, PaletteChangesShowWithoutAFlip) {
    Open(64, 48);
    Fill(CBmpScrV, 7);
    ASSERT_EQ(Centre(), Colour(aPal[7]));
    PALENTRY e = {12, 34, 56, 0};
    // Only entry 7 changes and no pixel is touched, so the new colour can come only from drawing
    // the same picture again with the changed palette.
    ASSERT_EQ(pPal->SetEntries(0, 7, 1, &e), DD_OK);
    EXPECT_EQ(Centre(), (RGB{12, 34, 56}));

    PALENTRY aOther[256];
    for (auto& x : aOther)
        x = {200, 100, 50, 0};
    CDDPALETTE* pOther = nullptr;
    ASSERT_EQ(lpDD->CreatePalette(DDPCAPS_8BIT, aOther, &pOther, nullptr), DD_OK);
    ASSERT_TRUE(SetPalette(pOther));
    // The test gives up its own reference here, and the picture must still be shown in this
    // palette's colours afterwards.
    pOther->Release();
    EXPECT_EQ(Centre(), (RGB{200, 100, 50}));
    // The palette no longer shown changes nothing on the screen.
    PALENTRY f = {1, 1, 1, 0};
    // The change itself succeeds, as pPal is still a valid palette, but it is no longer the one
    // attached to the screen.
    ASSERT_EQ(pPal->SetEntries(0, 7, 1, &f), DD_OK);
    EXPECT_EQ(Centre(), (RGB{200, 100, 50}));
}

TEST_F(DisplayTest, PaletteEntriesOutsideTheTableAreRefused) {
    Open(64, 48);
    PALENTRY a[2] = {};
    // Entries 255 and 256 are asked for, and the table ends at 255.
    EXPECT_NE(pPal->SetEntries(0, 255, 2, a), DD_OK);
    // A start beyond the table is refused even when no entries are to be set.
    EXPECT_NE(pPal->SetEntries(0, 257, 0, a), DD_OK);
    EXPECT_NE(pPal->SetEntries(0, 0, 1, nullptr), DD_OK);
    // The last entry alone is accepted, so the limit is exact and not one too strict.
    EXPECT_EQ(pPal->SetEntries(0, 255, 1, a), DD_OK);
}

TEST_F(DisplayTest, FocusLossAndRestoreMakeTheSurfaceLostOnceEach) {
    Open(64, 48);
    EXPECT_EQ(lpDDS1->IsLost(), DD_OK);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(sdlbackend::Window());
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    PumpFor(30);
    // The loss is reported by a single call: the first IsLost returns it and the second already
    // finds the surface well, even before Restore.
    EXPECT_EQ(lpDDS1->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(lpDDS1->IsLost(), DD_OK);
    EXPECT_EQ(lpDDS1->Restore(), DD_OK);
    // The same event is pushed again with only its kind changed, and it brings a loss of its own.
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&e);
    PumpFor(30);
    EXPECT_EQ(lpDDS1->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(lpDDS1->IsLost(), DD_OK);
}

TEST_F(DisplayTest, RecordingKeepsTheSurfaceThroughFocusChanges) {
    Setting("QUILLOBAR_RECORD", dir / "rec.txt");
    Open(64, 48);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(sdlbackend::Window());
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    PumpFor(30);
    // This is the focus event that makes the surface lost in the test above, but with a recording
    // on it must go unnoticed.
    EXPECT_EQ(lpDDS1->IsLost(), DD_OK);
}

TEST_F(DisplayTest, WindowedModeIsAWholeMultipleOfThePictureShownFourByThree) {
    Setting("QUILLOBAR_WINDOW", "1");
    struct CASE {
        int nW, nH;
        int nWinW, nWinH;
    };
    // 90 % of 1280 x 1024 is the room: 640 x 480 fits once, 320 x 240 three times.
    for (CASE c : {CASE{640, 480, 640, 480}, CASE{320, 200, 960, 720}}) {
        // Only the first round makes the window. The second starts the new mode on the same one,
        // which must then change its size.
        if (!hWnd)
            MakeWindow();
        ASSERT_TRUE(InitDDraw(hWnd, c.nW, c.nH, 8, 3));
        PumpFor(50);
        int w = 0, h = 0;
        SDL_GetWindowSize(sdlbackend::Window(), &w, &h);
        EXPECT_EQ(w, c.nWinW) << c.nW;
        EXPECT_EQ(h, c.nWinH) << c.nW;
        EXPECT_FALSE(SDL_GetWindowFlags(sdlbackend::Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

TEST_F(DisplayTest, F11TogglesBetweenFullScreenAndAWindowAndIsNeverAGameKey) {
    Open(640, 480);
    SDL_Window* pWin = sdlbackend::Window();
    ASSERT_TRUE(SDL_GetWindowFlags(pWin) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(pWin);
    e.key.keysym.scancode = SDL_SCANCODE_F11;
    e.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&e);
    PumpFor(50);
    // One frame's key reading is done between the frame calls, since only then would F11 appear in
    // gabKey if it were let through.
    TavuFrameStart();
    GetKeyState();
    TavuFrameEnd(1);
    EXPECT_FALSE(SDL_GetWindowFlags(pWin) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    int w = 0, h = 0;
    SDL_GetWindowSize(pWin, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(gabKey[i], 0) << i;
    // The same key press, with no release in between, must switch back to full screen.
    SDL_PushEvent(&e);
    PumpFor(50);
    EXPECT_TRUE(SDL_GetWindowFlags(pWin) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Children of the process that have ended.
volatile sig_atomic_t gnChildrenEnded = 0;
void CountChild(int) {
    // The handler does no more than store to a volatile sig_atomic_t, which a signal handler is
    // allowed to do.
    gnChildrenEnded = gnChildrenEnded + 1;
}

TEST_F(DisplayTest, WithoutASessionBusTheVideoStartLaunchesNoneAndLeavesTheEnvironmentAsItWas) {
    // This style runs the death test in a freshly started process instead of carrying on from a
    // bare fork, which matters once a library may have threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The bus address unset or empty, and no socket in the runtime folder: a video start that let
    // the bus library launch a bus would fork (dbus-launch) and its child would end.
    for (const char* pszAddress : {static_cast<const char*>(nullptr), ""}) {
        // The environment and the signal handler are changed in the child alone. Its exit code
        // tells the cause: 3 for no display, 4 for a child process that ended, 5 for a changed bus
        // address and 0 when all is as it was.
        EXPECT_EXIT(
            {
                if (pszAddress)
                    setenv("DBUS_SESSION_BUS_ADDRESS", pszAddress, 1);
                else
                    unsetenv("DBUS_SESSION_BUS_ADDRESS");
                setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
                signal(SIGCHLD, CountChild);
                MakeWindow();
                if (!InitDDraw(hWnd, 64, 48, 8, 3))
                    exit(3);
                const char* p = getenv("DBUS_SESSION_BUS_ADDRESS");
                bool bAsItWas = pszAddress ? p && strcmp(p, pszAddress) == 0 : p == nullptr;
                exit(gnChildrenEnded != 0 ? 4 : bAsItWas ? 0 : 5);
            },
            testing::ExitedWithCode(0), "")
            << (pszAddress ? "empty" : "unset");
    }
}

TEST_F(DisplayTest, NoMousePointerShowsOverTheWindow) {
    Open(64, 48);
    // SDL_QUERY only asks for the pointer's state and leaves it unchanged.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_F(DisplayTest, WindowCarriesTheProgramIcon) {
    BackendSetIcon("KIPOICON");
    Open(64, 48);
    SDL_SysWMinfo info;
    // SDL refuses the request unless the structure first names the version it was compiled for.
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(sdlbackend::Window(), &info));
    // The window number is read from the X11 part of the structure, which is valid only under that
    // subsystem.
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    std::string sCmd = "xprop -id " + std::to_string(info.info.x11.window) +
                       " -f _NET_WM_ICON 32x ' $0+' _NET_WM_ICON";
    FILE* p = popen(sCmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string sOut;
    char a[4096];
    size_t n;
    // The output is read to its end before pclose, so xprop never waits on a full pipe and a long
    // icon arrives whole.
    while ((n = fread(a, 1, sizeof(a), p)) > 0)
        sOut.append(a, n);
    pclose(p);
    // 32 x 32, and the quill's white vane is in it (ARGB as X keeps it).
    EXPECT_NE(sOut.find(" 0x20, 0x20,"), std::string::npos) << sOut.substr(0, 200);
    // The property starts with width and height, 0x20 being 32, and the pixels follow with alpha
    // in the top byte, so this is opaque white.
    EXPECT_NE(sOut.find("0xffffffff"), std::string::npos);
    EXPECT_NE(sOut.find("0xff2a44a0"), std::string::npos) << "the badge blue";
}

} // namespace
