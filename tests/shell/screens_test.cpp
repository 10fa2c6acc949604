/*
 * Each test puts a fixed screen into pGame->bScreen, holds keys through the headless keyboard and
 * steps the game with Work(), one call per frame, where 1 means go on and 0 means the program
 * ends. The outcome is read back from the game object, the screen globals, the headless screens
 * and the event log. Pictures are recognised by palette index: a corner pixel must carry the index
 * of the expected picture, and a pixel just outside must not. Tests that cover several display
 * profiles restart the game for each one, so they choose the screen, menu item and keys after the
 * restart.
 */
#include "scenery/stage.h"
#include "shell/screens.h"
#include "shell/screens_fixture.h"
#include "support/main_pack.h"
#include "support/script_fixture.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A game object with the devices, the scenery, the font and the main pack of MakeMainPack, run
// in the pack's folder.
class ScreenTest : public DataDirGameTest<ScreenTest> {
  public:
    static void WriteFiles(TempDir& dir) { sPack = WriteScreenFiles(dir); }

  protected:
    // The base comes first because dressing writes through pGame and opens its files by bare name
    // in the test's folder.
    void SetUp() override {
        DataDirGameTest::SetUp();
        Dress();
    }
    void Dress() { DressScreens(pGame); }
    // Dressing has to follow the restart: it hangs the font, scenery and system pack on the game
    // object that pGame points to at that moment.
    void UseProfile(const DISPLAYPROFILE* pProfile) {
        Restart(pProfile);
        Dress();
    }
    // Keys stay down over any number of Work() calls until the same list is passed with false, so
    // tests that loop over cases let go of them before the next case.
    void Hold(std::initializer_list<int> keys, bool bDown = true) {
        for (int k : keys)
            headless::HoldKey(k, bDown);
    }
    // Worked frames until the frame returns 0; the count, or -1 when it never does.
    int FramesUntilEnd(int nMax) {
        // Counting from 1 includes the ending frame, so an end in the very first call gives 1.
        // Callers can therefore test for a result above 0, which -1 fails.
        for (int n = 1; n <= nMax; ++n)
            if (Work() == 0)
                return n;
        return -1;
    }
    int MessageBoxes() {
        int n = 0;
        // The quotes belong to the search text, so the word inside a longer string does not match,
        // and an event adds at most 1.
        for (const auto& e : headless::Events())
            n += e.find("\"messagebox\"") != std::string::npos;
        return n;
    }

    static inline std::string sPack;
};

bool AllOfScreen(int nChainIndex, BYTE bIndex) {
    headless::SCREENVIEW v = headless::Screen(nChainIndex);
    for (int i = 0; i < v.nW * v.nH; ++i)
        if (v.pPixels[i] != bIndex)
            return false;
    return true;
}

// Rows lie one after another without gaps: (160, 140) on a 640-wide screen is pixel 140 * 640 +
// 160 = 89760. The point must lie on the screen, as nothing here checks it. The view is fetched
// anew on each call, so it shows the state after the latest Work().
BYTE VisibleAt(int x, int y) {
    headless::SCREENVIEW v = headless::Visible();
    return v.pPixels[y * v.nW + x];
}

struct LOGOCASE {
    int nKeyFrame; // first frame with DIK_RETURN held, 0: never
    int nEndFrame; // the frame in which the title takes over
};

TEST_F(ScreenTest, LogoEndsInItsFiveHundredFirstFrameOrTwoHundredFortyFiveAfterAKey) {
    // The title takes over at the key frame + 246 or in frame 501, whichever is earlier: 1 + 246 =
    // 247, 100 + 246 = 346, 254 + 246 = 500. From 255 on the key gains nothing, since 255 + 246 =
    // 501.
    const LOGOCASE aCase[] = {{0, 501}, {1, 247}, {100, 346}, {254, 500}, {255, 501}};
    for (const LOGOCASE& c : aCase) {
        UseProfile(&gProfile640);
        pGame->bScreen = SCREEN_LOGO;
        int nEnd = -1;
        // The limit of 600 lies above the longest case, so a logo that never ends leaves nEnd at
        // -1 and fails the comparison. The key goes down before Work(), which makes frame n the
        // first that can see it.
        for (int n = 1; n <= 600 && nEnd < 0; ++n) {
            if (n == c.nKeyFrame)
                Hold({DIK_RETURN});
            ASSERT_EQ(Work(), 1);
            if (pGame->bScreen == SCREEN_TITLE)
                nEnd = n;
        }
        Hold({DIK_RETURN}, false);
        EXPECT_EQ(nEnd, c.nEndFrame) << "key from frame " << c.nKeyFrame;
        EXPECT_EQ(nLogoTime, 0);
        EXPECT_EQ(pGame->bPlay, 0);
    }
}

TEST_F(ScreenTest, LogoIsCentredOnIndex225InBothProfiles) {
    MAINPICTURE logo = MainPicture(0);
    const struct {
        const DISPLAYPROFILE* p;
        int nWidth, nHeight;
    } aCase[] = {{&gProfile640, 640, 480}, {&gProfile320, 320, 200}};
    for (const auto& c : aCase) {
        const DISPLAYPROFILE* p = c.p;
        UseProfile(p);
        pGame->bScreen = SCREEN_LOGO;
        ASSERT_EQ(Work(), 1);
        // Two opposite corners inside the picture and the pixels just beyond them pin down both
        // its place and its size.
        int x = (c.nWidth - logo.nW) / 2;
        int y = (c.nHeight - logo.nH) / 2;
        EXPECT_EQ(VisibleAt(x, y), logo.nIndex) << p->pszName;
        EXPECT_EQ(VisibleAt(x + logo.nW - 1, y + logo.nH - 1), logo.nIndex) << p->pszName;
        EXPECT_EQ(VisibleAt(x - 1, y), 225) << p->pszName;
        EXPECT_EQ(VisibleAt(x + logo.nW, y + logo.nH), 225) << p->pszName;
        EXPECT_EQ(VisibleAt(0, 0), 225) << p->pszName;
    }
}

TEST_F(ScreenTest, LogoEndBlanksAllFourScreensOnlyIn640) {
    for (const DISPLAYPROFILE* p : {&gProfile640, &gProfile320}) {
        UseProfile(p);
        pGame->bScreen = SCREEN_LOGO;
        Hold({DIK_SPACE});
        // Counts worked frames. The bound of 600 is above the 501 frames of a logo without a key,
        // so only a logo that never ends reaches it.
        int nFlips = 0;
        while (pGame->bScreen == SCREEN_LOGO) {
            ASSERT_EQ(Work(), 1);
            ASSERT_LT(++nFlips, 600);
        }
        Hold({DIK_SPACE}, false);
        if (p == &gProfile640) {
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(AllOfScreen(i, 0)) << "screen " << i;
        } else {
            EXPECT_EQ(VisibleAt(0, 0), 225) << "the last logo picture stays";
        }
    }
}

TEST_F(ScreenTest, FixedScreensWaitSixteenMillisecondsButThePauseDoesNot) {
    const struct {
        int nScreen;
        bool bWaits;
    } aCase[] = {
        {SCREEN_LOGO, true}, {SCREEN_TITLE, true}, {SCREEN_GAME_OVER, true}, {SCREEN_PAUSE, false}};
    for (const auto& c : aCase) {
        // The cases share one game without a restart; one frame does not depend on the screen of
        // the case before, because bScreen is overwritten here.
        pGame->bScreen = static_cast<BYTE>(c.nScreen);
        // Worked out before Work() can move gdwNextFrame. The later subtraction is unsigned, so it
        // relies on the clock having reached this start by the end of the frame.
        DWORD nStart = static_cast<DWORD>(gdwNextFrame) + 1;
        ASSERT_EQ(Work(), 1);
        DWORD nTaken = headless::Clock() - nStart;
        if (c.bWaits)
            EXPECT_GE(nTaken, 16u) << "screen " << c.nScreen;
        else
            EXPECT_LT(nTaken, 16u) << "screen " << c.nScreen;
    }
}

TEST_F(ScreenTest, TitleHighlightMovesOncePerPressAndWraps) {
    pGame->bScreen = SCREEN_TITLE;
    // Each step holds the keys for a few frames and lets them go again.
    const struct {
        std::vector<int> keys;
        int nItem;
    } aStep[] = {
        {{DIK_UP}, 5},           {{DIK_UP}, 4},   {{DIK_NUMPAD8}, 3}, {{DIK_UP}, 2},
        {{DIK_UP}, 5},           {{DIK_DOWN}, 2}, {{DIK_NUMPAD2}, 3}, {{DIK_DOWN}, 4},
        {{DIK_UP, DIK_DOWN}, 4}, // up and down in the same frame cancel out
    };
    // The steps build on each other. The highlight starts at 2 and runs from 2 to 5, so the first
    // up wraps 2 to 5, three more lead down to 2, the next wraps to 5 again, and down from 5 wraps
    // to 2.
    for (const auto& s : aStep) {
        for (int k : s.keys)
            headless::HoldKey(k, true);
        // Five frames with the key held must move the highlight by one item only.
        for (int n = 0; n < 5; ++n)
            ASSERT_EQ(Work(), 1);
        EXPECT_EQ(gnMenuItem, s.nItem);
        for (int k : s.keys)
            headless::HoldKey(k, false);
        // A frame without the keys is needed between steps, so that the next one counts as a new
        // press.
        ASSERT_EQ(Work(), 1);
        EXPECT_EQ(gnMenuItem, s.nItem);
    }
}

TEST_F(ScreenTest, TitleDrawsTheTitleAndTheHighlightedMenuPictureInBothProfiles) {
    const struct {
        const DISPLAYPROFILE* pProfile;
        int nTitleX, nTitleY, nMenuX, nMenuY;
    } aCase[] = {{&gProfile640, 160, 140, 165, 295}, {&gProfile320, 0, 0, 5, 155}};
    // The 640 positions are the 320 ones moved by (160, 140): the menu at (5, 155) becomes (165,
    // 295). One frame with down held moves the highlight from 2 to 3, and picture 3 is the menu
    // picture for item 3.
    for (const auto& c : aCase) {
        const char* pszName = c.pProfile->pszName;
        UseProfile(c.pProfile);
        pGame->bScreen = SCREEN_TITLE;
        Hold({DIK_DOWN});
        ASSERT_EQ(Work(), 1);
        Hold({DIK_DOWN}, false);
        ASSERT_EQ(gnMenuItem, 3);
        MAINPICTURE title = MainPicture(1);
        MAINPICTURE menu = MainPicture(3);
        EXPECT_EQ(VisibleAt(c.nTitleX, c.nTitleY), title.nIndex) << pszName;
        EXPECT_EQ(VisibleAt(c.nTitleX + title.nW - 1, c.nTitleY + title.nH - 1), title.nIndex)
            << pszName;
        // In 320 the title starts at the origin, so there is no pixel to its left or above it to
        // look at.
        if (c.nTitleX > 0) {
            EXPECT_NE(VisibleAt(c.nTitleX - 1, c.nTitleY), title.nIndex) << pszName;
            EXPECT_NE(VisibleAt(c.nTitleX, c.nTitleY - 1), title.nIndex) << pszName;
        }
        EXPECT_EQ(VisibleAt(c.nMenuX, c.nMenuY), menu.nIndex) << pszName;
        EXPECT_EQ(VisibleAt(c.nMenuX + menu.nW - 1, c.nMenuY + menu.nH - 1), menu.nIndex)
            << pszName;
        // The menu picture lies over the title, so its neighbours must still show the title's
        // index.
        EXPECT_EQ(VisibleAt(c.nMenuX - 1, c.nMenuY), title.nIndex) << pszName;
        EXPECT_EQ(VisibleAt(c.nMenuX, c.nMenuY - 1), title.nIndex) << pszName;
        EXPECT_EQ(VisibleAt(c.nMenuX + menu.nW, c.nMenuY), title.nIndex) << pszName;
    }
}

TEST_F(ScreenTest, MenuItemFiveWithReturnFadesAndEndsTheProgram) {
    pGame->bScreen = SCREEN_TITLE;
    gnMenuItem = 5;
    Hold({DIK_RETURN});
    EXPECT_GT(FramesUntilEnd(400), 0);
    EXPECT_EQ(pGame->bPlay, 0);
    EXPECT_EQ(pGame->nStageNo, 0) << "no stage was begun";
    EXPECT_EQ(MessageBoxes(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(AllOfScreen(i, 0)) << "screen " << i;
}

TEST_F(ScreenTest, EscapeOnTheTitleEndsButWithAGameKeyTheMenuItemDecides) {
    // Return, space and left control are the game keys here. With one of them down, escape no
    // longer counts and the item decides: 5 leaves, while 2 and 4 start a game.
    const struct {
        std::vector<int> keys;
        int nItem;
        bool bGame;
    } aCase[] = {
        {{DIK_ESCAPE}, 2, false},
        {{DIK_ESCAPE, DIK_RETURN}, 2, true},
        {{DIK_ESCAPE, DIK_SPACE}, 5, false},
        {{DIK_LCONTROL}, 4, true},
    };
    for (const auto& c : aCase) {
        UseProfile(&gProfile640);
        pGame->bScreen = SCREEN_TITLE;
        gnMenuItem = c.nItem;
        // Cleared after the restart, so that the message boxes counted below belong to this case
        // alone.
        headless::ClearEvents();
        for (int k : c.keys)
            headless::HoldKey(k, true);
        // With an empty stage list a game start ends at once with its message.
        EXPECT_GT(FramesUntilEnd(400), 0);
        for (int k : c.keys)
            headless::HoldKey(k, false);
        // Both ways out return 0, so these values tell them apart: a started game leaves bPlay 1,
        // stage 1 and one message box, a plain leave has 0 for all three.
        EXPECT_EQ(pGame->bPlay, c.bGame ? 1 : 0);
        EXPECT_EQ(pGame->nStageNo, c.bGame ? 1 : 0);
        EXPECT_EQ(MessageBoxes(), c.bGame ? 1 : 0);
    }
}

TEST_F(ScreenTest, GameOverPlaysItsSongDrawsWithoutFlippingAndEndsAfterN) {
    pGame->bScreen = SCREEN_GAME_OVER;
    headless::ClearEvents();
    int nFrames = 0;
    while (nOverPhase < 2) {
        ASSERT_EQ(Work(), 1);
        ASSERT_LT(++nFrames, 400);
    }
    EXPECT_EQ(pGame->bMidiSkip, 1) << "the cut of the previous song is swallowed";
    // back() on an empty list is undefined, so this has to stop the test first.
    ASSERT_FALSE(headless::Events().empty());
    EXPECT_NE(headless::Events().back().find("\"op\":\"play\",\"name\":\"GameOver.Mid\""),
              std::string::npos);
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(VisibleAt(160, 140), MainPicture(21).nIndex);
    EXPECT_EQ(VisibleAt(159, 139), 0);
    // The picture goes straight onto the visible screen; the three flips counted further down come
    // only after N.
    EXPECT_EQ(headless::FlipCount(), 0);
    // N during the fade-in starts the fade-out at once.
    Hold({DIK_N});
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(nOverPhase, 3);
    EXPECT_GT(FramesUntilEnd(400), 0);
    EXPECT_EQ(headless::FlipCount(), 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(AllOfScreen(i, 0)) << "screen " << i;
}

// The fade-out draws the picture in each of its frames, as the fade-in does: a visible screen
// that lost what it showed has it again in the next frame.
TEST_F(ScreenTest, GameOverDrawsItsPictureInEveryFrameOfTheFadeOut) {
    pGame->bScreen = SCREEN_GAME_OVER;
    for (int n = 0; nOverPhase < 2 && n < 400; ++n)
        ASSERT_EQ(Work(), 1);
    for (int n = 0; n < 100; ++n) // the fade-in under way, so the fade-out has steps to take
        ASSERT_EQ(Work(), 1);
    Hold({DIK_N});
    ASSERT_EQ(Work(), 1);
    // Letting N go shows that the fade-out runs on without the key.
    Hold({DIK_N}, false);
    ASSERT_EQ(nOverPhase, 3);
    for (int n = 0; n < 3; ++n) {
        headless::SCREENVIEW v = headless::Visible();
        // Wipes the visible screen behind the game's back. The picture's index can be there after
        // the next Work() only if that frame drew it again.
        memset(const_cast<BYTE*>(v.pPixels), 0, v.nW * v.nH);
        ASSERT_EQ(Work(), 1);
        ASSERT_EQ(nOverPhase, 3) << "the fade is still running";
        EXPECT_EQ(VisibleAt(160, 140), MainPicture(21).nIndex) << "frame " << n;
    }
}

TEST_F(ScreenTest, GameOverPictureSitsAtTheOriginIn320) {
    UseProfile(&gProfile320);
    pGame->bScreen = SCREEN_GAME_OVER;
    for (int n = 0; nOverPhase < 2 && n < 400; ++n)
        ASSERT_EQ(Work(), 1);
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(VisibleAt(0, 0), MainPicture(21).nIndex);
    // Both far corners carry the picture's index, so it reaches across the whole 320 x 200 screen.
    EXPECT_EQ(VisibleAt(319, 199), MainPicture(21).nIndex);
}

TEST_F(ScreenTest, PauseKeys) {
    const struct {
        std::vector<int> keys;
        int nResult;
        int bPlay;
    } aCase[] = {
        {{}, 1, 0},           {{DIK_RETURN}, 1, 1},
        {{DIK_SPACE}, 1, 1},  {{DIK_LCONTROL}, 1, 1},
        {{DIK_ESCAPE}, 0, 0}, {{DIK_ESCAPE, DIK_RETURN}, 0, 0},
    };
    for (const auto& c : aCase) {
        // A case that resumes play leaves bPlay at 1, so it is reset for the next one. Escape wins
        // over return: the frame gives 0 and bPlay stays 0.
        pGame->bPlay = 0;
        pGame->bScreen = SCREEN_PAUSE;
        for (int k : c.keys)
            headless::HoldKey(k, true);
        EXPECT_EQ(Work(), c.nResult);
        for (int k : c.keys)
            headless::HoldKey(k, false);
        EXPECT_EQ(pGame->bPlay, c.bPlay);
        EXPECT_EQ(pGame->bScreen, SCREEN_PAUSE);
        EXPECT_EQ(CBmpScrV->nLock, 0) << "the visible screen is left unlocked";
    }
}

TEST_F(ScreenTest, PauseWritesOverTheLastPictureWithoutFlipping) {
    const struct {
        const DISPLAYPROFILE* p;
        int nWidth, nHeight, nY;
    } aCase[] = {{&gProfile640, 640, 480, 232}, {&gProfile320, 320, 200, 92}};
    for (const auto& c : aCase) {
        const DISPLAYPROFILE* p = c.p;
        UseProfile(p);
        pGame->bScreen = SCREEN_PAUSE;
        ASSERT_EQ(Work(), 1);
        EXPECT_EQ(headless::FlipCount(), 0);
        headless::SCREENVIEW v = headless::Visible();
        // The box starts inside out, so the first pixel that is not 0 sets all four sides. With
        // nothing drawn nLeft stays at the screen width and fails its upper bound.
        int nLeft = v.nW, nRight = -1, nTop = v.nH, nBottom = -1;
        for (int y = 0; y < v.nH; ++y)
            for (int x = 0; x < v.nW; ++x)
                if (v.pPixels[y * v.nW + x]) {
                    nLeft = std::min(nLeft, x);
                    nRight = std::max(nRight, x);
                    nTop = std::min(nTop, y);
                    nBottom = std::max(nBottom, y);
                }
        // Nine 8-pixel cells from the centred start, an outline pixel around them at most.
        int x = (c.nWidth - 72) / 2;
        // In 640 the word starts at (640 - 72) / 2 = 284, so the leftmost pixel may be at 283 to
        // 285; in 320 the start is 124.
        EXPECT_GE(nLeft, x - 1) << p->pszName;
        EXPECT_LE(nLeft, x + 1) << p->pszName;
        EXPECT_LE(nRight, x + 72) << p->pszName;
        EXPECT_GE(nTop, c.nY - 1) << p->pszName;
        EXPECT_LE(nBottom, c.nY + 17) << p->pszName;
        EXPECT_EQ(pGame->pFont->pBmp, CBmpScrV);
        int nText = 0, nOutline = 0;
        for (int i = 0; i < v.nW * v.nH; ++i) {
            nText += v.pPixels[i] == kTestWhite;
            nOutline += v.pPixels[i] == kTestNavy;
        }
        EXPECT_GT(nText, 0) << p->pszName;
        EXPECT_GT(nOutline, 0) << p->pszName;
        // Pixel for pixel what the font writes for the word at ((width - 72) / 2, y).
        CBMP bmp(c.nWidth, c.nHeight);
        // The screen is 0 wherever the word is not, so the bitmap needs the same ground: the
        // comparison covers every pixel, and a stray one anywhere counts as a difference.
        bmp.Clear(0);
        // Declared after bmp, so it is destroyed first and never outlives the bitmap it draws on.
        CFONT font;
        font.SetColor(kTestWhite); // every frame starts the font in white
        font.SetBmp(&bmp);
        font.PutsOutLine(x, c.nY, "P A U S E", kTestNavy);
        int nDiffer = 0;
        for (int y = 0; y < v.nH; ++y)
            for (int xx = 0; xx < v.nW; ++xx)
                nDiffer += v.pPixels[y * v.nW + xx] != bmp.ppLine[y][xx];
        EXPECT_EQ(nDiffer, 0) << p->pszName;
    }
}

} // namespace
