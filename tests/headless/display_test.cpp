/*
 * Checks the headless display through the game's own DirectDraw-style globals: which screen is
 * visible, which palette is shown, when the surface is lost and what the clock reads. Tests that
 * draw start with InitDDraw, whose last argument of 3 back buffers gives a chain of four screens.
 * A write needs Lock before it and Unlock after it, on CBmpScrV for the visible screen or CBmpScrA
 * for the back one, and Flip then moves the chain on. The results are read back through the
 * headless functions.
 */
#include "support/game_fixture.h"

#include <cstring>

namespace {

using DisplayTest = HeadlessTest;

// A failed Lock ends only this helper, without the clear or the unlock; the calling test runs on
// with the failure recorded.
void ClearScreen(CBMPSCR* p, int n) {
    ASSERT_TRUE(p->Lock());
    p->Clear(n);
    p->Unlock();
}

TEST_F(DisplayTest, VisibleThenThreeBackClearsWithFlipsBlankAllFour) {
    ASSERT_TRUE(InitDDraw(nullptr, 64, 48, 8, 3));
    // A buffer nobody has drawn to can read as 0 already, so each one is first filled with 0x33 to
    // make a missed clear show.
    for (int i = 0; i < 4; ++i) {
        headless::SCREENVIEW v = headless::Screen(i);
        memset(const_cast<BYTE*>(v.pPixels), 0x33, 64 * 48);
    }
    ClearScreen(CBmpScrV, 0);
    // Without the flip, all three clears would land on the same back buffer.
    for (int i = 0; i < 3; ++i) {
        ClearScreen(CBmpScrA, 0);
        Flip();
    }
    for (int i = 0; i < 4; ++i) {
        headless::SCREENVIEW v = headless::Screen(i);
        for (int n = 0; n < 64 * 48; ++n)
            ASSERT_EQ(v.pPixels[n], 0) << "screen " << i;
    }
}

TEST_F(DisplayTest, FlipShowsTheBackScreenAndRotatesTheChain) {
    ASSERT_TRUE(InitDDraw(nullptr, 8, 8, 8, 3));
    ClearScreen(CBmpScrV, 10);
    ClearScreen(CBmpScrA, 11);
    Flip();
    EXPECT_EQ(headless::Visible().pPixels[0], 11);
    ClearScreen(CBmpScrA, 12);
    Flip();
    EXPECT_EQ(headless::Visible().pPixels[0], 12);
    Flip(); // the untouched fourth buffer
    EXPECT_EQ(headless::Visible().pPixels[0], 0);
    Flip(); // the first visible screen comes round again
    EXPECT_EQ(headless::Visible().pPixels[0], 10);
    EXPECT_EQ(headless::FlipCount(), 4);
}

TEST_F(DisplayTest, VisibleScreenDrawingShowsAtOnce) {
    ASSERT_TRUE(InitDDraw(nullptr, 8, 8, 8, 3));
    ASSERT_TRUE(CBmpScrV->Lock());
    CBmpScrV->ppLine[3][4] = 77;
    CBmpScrV->Unlock();
    // Rows follow each other without padding at this size, so row 3, column 4 is byte 28.
    EXPECT_EQ(headless::Visible().pPixels[3 * 8 + 4], 77);
}

TEST_F(DisplayTest, PaletteShownFollowsSetPaletteAndLaterEntryChanges) {
    ASSERT_TRUE(InitDDraw(nullptr, 8, 8, 8, 3));
    PALENTRY a[256];
    for (int i = 0; i < 256; ++i)
        a[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, 0};
    CDDPALETTE* pPal = nullptr;
    ASSERT_EQ(lpDD->CreatePalette(DDPCAPS_8BIT, a, &pPal, nullptr), DD_OK);
    SetPalette(pPal);
    pPal->Release(); // the display keeps its own reference
    EXPECT_EQ(headless::ShownPalette()[200].peRed, 200);
    EXPECT_EQ(headless::ShownPalette()[200].peGreen, 55);
    PALENTRY e{1, 2, 3, 0};
    CDDPALETTE* pOther = nullptr;
    lpDD->CreatePalette(DDPCAPS_8BIT, a, &pOther, nullptr);
    pOther->SetEntries(0, 5, 1, &e);
    EXPECT_EQ(headless::ShownPalette()[5].peRed, 5) << "a palette not shown changes nothing";
    SetPalette(pOther);
    EXPECT_EQ(headless::ShownPalette()[5].peBlue, 3);
    pOther->SetEntries(0, 6, 1, &e);
    EXPECT_EQ(headless::ShownPalette()[6].peGreen, 2);
    pOther->Release();
    // 250 + 10 ends at 260.
    EXPECT_NE(pOther->SetEntries(0, 250, 10, a), DD_OK) << "entries past 256 are refused";
}

TEST_F(DisplayTest, SurfaceReportsItselfLostOnce) {
    ASSERT_TRUE(InitDDraw(nullptr, 8, 8, 8, 3));
    EXPECT_EQ(lpDDS1->IsLost(), DD_OK);
    headless::LoseSurface();
    EXPECT_EQ(lpDDS1->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(lpDDS1->Restore(), DD_OK);
    EXPECT_EQ(lpDDS1->IsLost(), DD_OK);
}

TEST_F(DisplayTest, ClockMovesOnWithEveryRead) {
    headless::SetClock(500);
    EXPECT_EQ(timeGetTime(), 500u);
    EXPECT_EQ(timeGetTime(), 501u);
    // This read gives 502, so the delay ends at 518. The loop's reads of 503 to 517 make 15
    // refusals.
    LONG t = static_cast<LONG>(timeGetTime());
    int nReads = 0;
    while (!TimePassed(t, 16))
        ++nReads;
    EXPECT_EQ(nReads, 15);
}

TEST_F(DisplayTest, TimePassedComparesAsSigned32BitAcrossTheWrap) {
    headless::SetClock(0x7FFFFFF0u);
    // Start plus delay wraps to a negative time; the clock there reads as positive.
    EXPECT_TRUE(TimePassed(0x7FFFFFF0, 0x20));
    headless::SetClock(0x80000010u);
    // The end is 0x80000018 and the clock reads 0x80000010. The next read, 0x80000011, has passed
    // an end of 0x80000010.
    EXPECT_FALSE(TimePassed(static_cast<LONG>(0x80000008u), 0x10));
    EXPECT_TRUE(TimePassed(static_cast<LONG>(0x80000000u), 0x10));
}

} // namespace
