#include "script/dialog.h"
#include "support/game_fixture.h"

#include <cstring>

namespace {

using FrameTest = BareGameTest;

// Values run from 1 to 250, so a copied pixel differs from a blank 0. Rows differ too: the first
// pixel is 1 in row 0 and 15 in row 2, which lets a shifted copy be recognised.
void FillPattern(CBMP* pBmp) {
    for (int y = 0; y < pBmp->nH; ++y)
        for (int x = 0; x < pBmp->nW; ++x)
            pBmp->ppLine[y][x] = static_cast<BYTE>(1 + (x + 7 * y) % 250);
}

BYTE At(const headless::SCREENVIEW& v, int x, int y) {
    return v.pPixels[y * v.nW + x];
}

TEST_F(FrameTest, SecondCallWithinSixteenMillisecondsChangesNothing) {
    pGame->bPlay = 1;
    ASSERT_EQ(Work(), 1);
    int nFlips = headless::FlipCount();
    int nTick = pGame->nTick;
    // Serves as a probe: a worked frame clears the flag, so a 1 that survives shows that Frame()
    // returned early.
    pGame->bMidiSkip = 1;
    EXPECT_EQ(pGame->Frame(), 1);
    EXPECT_EQ(pGame->bMidiSkip, 1);
    EXPECT_EQ(headless::FlipCount(), nFlips);
    EXPECT_EQ(pGame->nTick, nTick);
}

TEST_F(FrameTest, WorkedFrameClearsMidiSkipEvenOnAFixedScreen) {
    pGame->bMidiSkip = 1;
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(pGame->bMidiSkip, 0);
}

TEST_F(FrameTest, FrameRunsOnlyAfterTheClockPassesTheStoredTime) {
    headless::SetClock(5000);
    ASSERT_EQ(pGame->Frame(), 1);
    EXPECT_EQ(gdwNextFrame, 5016);
    // The clock at exactly the stored time is not past it.
    headless::SetClock(5016);
    pGame->bMidiSkip = 1;
    pGame->Frame();
    EXPECT_EQ(pGame->bMidiSkip, 1);
    headless::SetClock(5017);
    pGame->Frame();
    EXPECT_EQ(pGame->bMidiSkip, 0);
    // The next time counts from the clock, not from the old stored time: 5017 + 16 = 5033.
    EXPECT_EQ(gdwNextFrame, 5033);
}

TEST_F(FrameTest, FixedScreenOutsideOneToFiveDoesNothing) {
    // 0 and 6 border the range of fixed screens, and 255 is the largest value a BYTE holds.
    for (int nScreen : {0, 6, 255}) {
        pGame->bScreen = static_cast<BYTE>(nScreen);
        EXPECT_EQ(Work(), 1);
    }
    EXPECT_EQ(headless::FlipCount(), 0);
}

TEST_F(FrameTest, LostSurfaceCostsOneFrameWithoutDrawing) {
    pGame->bPlay = 1;
    headless::LoseSurface();
    pGame->bMidiSkip = 1;
    EXPECT_EQ(Work(), 1);
    EXPECT_EQ(headless::FlipCount(), 0);
    EXPECT_EQ(pGame->nTick, 0);
    // The cleared flag shows that the frame was worked although it neither flipped nor counted;
    // the next one draws as usual.
    EXPECT_EQ(pGame->bMidiSkip, 0);
    EXPECT_EQ(Work(), 1);
    EXPECT_EQ(headless::FlipCount(), 1);
    EXPECT_EQ(pGame->nTick, 1);
}

TEST_F(FrameTest, EscapeWinsOverEndInSceneModeAndNothingIsCopied) {
    pGame->bPlay = 1;
    pGame->bScene = 1;
    FillPattern(pGame->pBmp);
    headless::HoldKey(DIK_END, true);
    headless::HoldKey(DIK_ESCAPE, true);
    EXPECT_EQ(Work(), 1);
    EXPECT_EQ(pGame->bPlay, 0);
    EXPECT_EQ(pGame->bScreen, SCREEN_GAME_OVER);
    EXPECT_EQ(headless::FlipCount(), 0);
    headless::SCREENVIEW v = headless::Screen(1);
    EXPECT_EQ(At(v, 160, 140), 0);
}

TEST_F(FrameTest, EndInSceneModePausesAfterCompletingTheFrame) {
    pGame->bPlay = 1;
    pGame->bScene = 1;
    headless::HoldKey(DIK_END, true);
    EXPECT_EQ(Work(), 1);
    EXPECT_EQ(pGame->bPlay, 0);
    EXPECT_EQ(pGame->bScreen, SCREEN_PAUSE);
    EXPECT_EQ(headless::FlipCount(), 1);
}

TEST_F(FrameTest, EndInNormalPlaySeesThePreviousKeyRefreshAndCompletesTheFrame) {
    pGame->bPlay = 1;
    headless::HoldKey(DIK_END, true);
    // The first frame refreshes the keys only after its pause test.
    EXPECT_EQ(Work(), 1);
    EXPECT_EQ(pGame->bPlay, 1);
    EXPECT_EQ(Work(), 1);
    EXPECT_EQ(pGame->bPlay, 0);
    EXPECT_EQ(pGame->bScreen, SCREEN_PAUSE);
    EXPECT_EQ(headless::FlipCount(), 2);
}

TEST_F(FrameTest, SceneFramesDoNotCountTowardsTheWaves) {
    pGame->bPlay = 1;
    pGame->bScene = 1;
    // More than the 62 frames that would bring the first wave in normal play.
    for (int i = 0; i < 100; ++i)
        Work();
    EXPECT_EQ(pGame->nTick, 0);
    EXPECT_EQ(pGame->nWave, 0);
    EXPECT_FALSE(gbWaveStarted);
}

TEST_F(FrameTest, FirstWaveOnTheSixtySecondPlayFrameThenEverySixtyOne) {
    pGame->bPlay = 1;
    for (int i = 1; i <= 61; ++i)
        Work();
    EXPECT_EQ(pGame->nWave, 0);
    EXPECT_EQ(pGame->nTick, 61);
    // The count stands at 61 and this frame starts the wave, leaving the count at 1 instead of 0.
    // The next wave therefore takes 61 frames, not 62: 62 + 61 = 123.
    Work(); // 62nd
    EXPECT_EQ(pGame->nWave, 1);
    EXPECT_EQ(pGame->nTick, 1);
    EXPECT_TRUE(gbWaveStarted);
    for (int i = 0; i < 60; ++i)
        Work();
    EXPECT_EQ(pGame->nWave, 1);
    Work(); // 123rd
    EXPECT_EQ(pGame->nWave, 2);
}

// nIn is the phase set before the frame, nResult what Work() returns, and the rest the state
// expected afterwards.
struct STAGEENDCASE {
    int nIn;
    int nResult;
    int nStageEnd;
    int bPlay;
    int nScreen;
};

TEST_F(FrameTest, StageEndPhaseAtTheEndOfTheFrame) {
    const STAGEENDCASE aCases[] = {
        {END_NONE, 1, END_NONE, 1, SCREEN_NONE},
        {END_REQUESTED, 1, END_RUNNING, 1, SCREEN_NONE},
        {END_RUNNING, 1, END_RUNNING, 1, SCREEN_NONE},
        {END_TALLY, 1, END_TALLY, 0, SCREEN_TALLY},
        {END_GAME, 0, END_GAME, 1, SCREEN_NONE},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.nIn);
        pGame->bPlay = 1;
        pGame->bScreen = SCREEN_NONE;
        pGame->bStageEnd = static_cast<BYTE>(c.nIn);
        pGame->nWave = 7;
        pGame->nTick = 30;
        EXPECT_EQ(Work(), c.nResult);
        EXPECT_EQ(pGame->bStageEnd, c.nStageEnd);
        EXPECT_EQ(pGame->bPlay, c.bPlay);
        EXPECT_EQ(pGame->bScreen, c.nScreen);
        bool bRestart = c.nIn == END_REQUESTED || c.nIn == END_TALLY;
        EXPECT_EQ(pGame->nWave, bRestart ? 0 : 7);
        EXPECT_EQ(pGame->nTick, bRestart ? 0 : 31);
    }
}

TEST_F(FrameTest, TheEndOfTheGameBlanksAllFourScreens) {
    for (int i = 0; i < 4; ++i) {
        headless::SCREENVIEW v = headless::Screen(i);
        memset(const_cast<BYTE*>(v.pPixels), 0x55, v.nW * v.nH);
    }
    pGame->bPlay = 1;
    pGame->bStageEnd = END_GAME;
    EXPECT_EQ(Work(), 0);
    for (int i = 0; i < 4; ++i) {
        headless::SCREENVIEW v = headless::Screen(i);
        for (int n = 0; n < v.nW * v.nH; n += 997)
            ASSERT_EQ(v.pPixels[n], 0) << "screen " << i;
    }
}

TEST_F(FrameTest, ReturnInASceneRewritesTheItemsBehindTheCurrentOne) {
    pGame->bPlay = 1;
    pGame->bScene = 1;
    pGame->nDlgPos = 5;
    for (int i = 0; i < kDlgItems; ++i)
        pGame->pDlgItem[i] = DLGITEM{DLG_FADE, 0, {'x', 0}};
    headless::HoldKey(DIK_RETURN, true);
    Work();
    EXPECT_EQ(pGame->pDlgItem[5].bKind, DLG_FADE);
    EXPECT_EQ(pGame->pDlgItem[6].bKind, DLG_SLIDE_OUT);
    EXPECT_EQ(pGame->pDlgItem[7].bKind, DLG_MUSIC);
    EXPECT_EQ(pGame->pDlgItem[7].achText[0], '.');
    EXPECT_EQ(pGame->pDlgItem[8].bKind, DLG_END);
    EXPECT_EQ(pGame->pDlgItem[9].bKind, DLG_FADE);
}

TEST_F(FrameTest, ReturnSkipsNoSceneEarlyInTheListOrAfterTheFirstWave) {
    pGame->bPlay = 1;
    pGame->bScene = 1;
    for (int i = 0; i < kDlgItems; ++i)
        pGame->pDlgItem[i] = DLGITEM{DLG_FADE, 0, {0}};
    headless::HoldKey(DIK_RETURN, true);
    pGame->nDlgPos = 2;
    Work();
    EXPECT_EQ(pGame->pDlgItem[3].bKind, DLG_FADE);
    pGame->nDlgPos = 5;
    gbWaveStarted = 1;
    Work();
    EXPECT_EQ(pGame->pDlgItem[6].bKind, DLG_FADE);
}

TEST_F(FrameTest, SceneSkipNearTheEndOfTheListWritesNothingPastIt) {
    pGame->bPlay = 1;
    pGame->bScene = 1;
    pGame->nDlgPos = 497;
    for (int i = 0; i < kDlgItems; ++i)
        pGame->pDlgItem[i] = DLGITEM{DLG_FADE, 0, {0}};
    headless::HoldKey(DIK_RETURN, true);
    Work();
    EXPECT_EQ(pGame->pDlgItem[498].bKind, DLG_SLIDE_OUT);
    EXPECT_EQ(pGame->pDlgItem[499].bKind, DLG_MUSIC);
}

TEST_F(FrameTest, CopyPutsThePlayFieldAt160x140In640Profile) {
    FillPattern(pGame->pBmp);
    pGame->bShake = 4; // never read by this profile
    pGame->CopyToScreen();
    headless::SCREENVIEW v = headless::Screen(1);
    for (int y = 0; y < 200; y += 13)
        for (int x = 0; x < 320; x += 7)
            ASSERT_EQ(At(v, 160 + x, 140 + y), pGame->pBmp->ppLine[y][x]);
    // The field covers columns 160 to 479 and rows 140 to 339; these four pixels lie just outside
    // its edges.
    EXPECT_EQ(At(v, 159, 140), 0);
    EXPECT_EQ(At(v, 480, 140), 0);
    EXPECT_EQ(At(v, 160, 139), 0);
    EXPECT_EQ(At(v, 160, 340), 0);
    EXPECT_EQ(pGame->bShake, 4);
}

TEST_F(FrameTest, CopyPutsThePlayFieldAtTheOriginIn320Profile) {
    Restart(&gProfile320);
    FillPattern(pGame->pBmp);
    pGame->CopyToScreen();
    headless::SCREENVIEW v = headless::Screen(1);
    ASSERT_EQ(v.nW, 320);
    ASSERT_EQ(v.nH, 200);
    EXPECT_EQ(0, memcmp(v.pPixels, pGame->pBmp->pBits, 320 * 200));
}

// A field placed past the bottom of the back screen loses the rows below it; one that does not
// fit across is not copied at all rather than written over the start of the next rows.
TEST_F(FrameTest, CopyLeavesOutWhatFallsOffTheBackScreen) {
    DISPLAYPROFILE low = gProfile640;
    low.nFieldY = 400; // rows 400 to 479 show the field's first 80 rows
    Restart(&low);
    FillPattern(pGame->pBmp);
    pGame->CopyToScreen();
    headless::SCREENVIEW v = headless::Screen(1);
    EXPECT_EQ(At(v, 160, 399), 0);
    EXPECT_EQ(At(v, 160, 400), pGame->pBmp->ppLine[0][0]);
    EXPECT_EQ(At(v, 479, 479), pGame->pBmp->ppLine[79][319]);

    const struct {
        int nFieldX;
        bool bCopied;
    } aCases[] = {{320, true}, {321, false}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.nFieldX);
        DISPLAYPROFILE wide = gProfile640;
        wide.nFieldX = c.nFieldX;
        Restart(&wide);
        FillPattern(pGame->pBmp);
        pGame->CopyToScreen();
        v = headless::Screen(1);
        int nSet = 0;
        for (int i = 0; i < v.nW * v.nH; ++i)
            nSet += v.pPixels[i] != 0;
        EXPECT_EQ(nSet, c.bCopied ? 320 * 200 : 0);
        if (c.bCopied) {
            EXPECT_EQ(At(v, 639, 339), pGame->pBmp->ppLine[199][319]);
        }
    }
}

// One copy: true when the picture came out shifted up by two rows.
bool CopyIsShifted(CGAME* pGame) {
    headless::SCREENVIEW v = headless::Screen(1);
    BYTE* p = const_cast<BYTE*>(v.pPixels);
    // The fill tells untouched rows from copied ones. At the two pixels probed below the pattern
    // holds 137 and 213, not 0xEE (238).
    memset(p, 0xEE, 320 * 200);
    pGame->CopyToScreen();
    bool bShifted = memcmp(p, pGame->pBmp->ppLine[2], 320) == 0;
    if (bShifted) {
        // The two bottom rows keep what they held.
        EXPECT_EQ(p[198 * 320], 0xEE);
        EXPECT_EQ(p[199 * 320 + 319], 0xEE);
        // Moved up by two, the last source row, 199, lands in row 197.
        EXPECT_EQ(0, memcmp(p + 197 * 320, pGame->pBmp->ppLine[199], 320));
    } else {
        EXPECT_EQ(0, memcmp(p, pGame->pBmp->ppLine[0], 320));
        EXPECT_EQ(0, memcmp(p + 199 * 320, pGame->pBmp->ppLine[199], 320));
    }
    return bShifted;
}

TEST_F(FrameTest, ShakeOfFourShiftsEveryOtherFrameStartingAtOnce) {
    Restart(&gProfile320);
    FillPattern(pGame->pBmp);
    pGame->bShake = 4;
    std::vector<bool> seq;
    for (int i = 0; i < 6; ++i)
        seq.push_back(CopyIsShifted(pGame));
    // The results fit a count that drops by one per copy and shifts while it is even and not 0: 4
    // and 2 shift, 3 and 1 do not.
    EXPECT_EQ(seq, (std::vector<bool>{true, false, true, false, false, false}));
    EXPECT_EQ(pGame->bShake, 0);
}

TEST_F(FrameTest, ShakeOfThreeStartsUnshifted) {
    Restart(&gProfile320);
    FillPattern(pGame->pBmp);
    pGame->bShake = 3;
    std::vector<bool> seq;
    for (int i = 0; i < 4; ++i)
        seq.push_back(CopyIsShifted(pGame));
    // Counts 3, 2, 1, 0: the single shift comes at 2.
    EXPECT_EQ(seq, (std::vector<bool>{false, true, false, false}));
}

TEST_F(FrameTest, PlayFrameShowsTheCopiedFieldAfterItsFlip) {
    pGame->bPlay = 1;
    FillPattern(pGame->pBmp);
    Work();
    headless::SCREENVIEW v = headless::Visible();
    EXPECT_EQ(At(v, 160, 140), pGame->pBmp->ppLine[0][0]);
    // The far corner: 160 + 319 and 140 + 199. The comparison uses the bitmap as it stands after
    // the frame, with whatever the frame drew into it.
    EXPECT_EQ(At(v, 479, 339), pGame->pBmp->ppLine[199][319]);
}

} // namespace
