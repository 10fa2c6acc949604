// The palette bank and the fades: what each load puts in the slots and on the screen, how many
// steps each fade takes and what every step shows.
#include "scenery/stage.h"
#include "scenery_fixture.h"
#include "support/pack_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

// Integer division rounds down, and the tests compare exactly: 255 at 99 percent is 25245 / 100 =
// 252.
PALETTE Scaled(const PALETTE& pal, int nPercent) {
    PALETTE out(256);
    for (int i = 0; i < 256; ++i)
        out[i] =
            PALENTRY{BYTE(pal[i].peRed * nPercent / 100), BYTE(pal[i].peGreen * nPercent / 100),
                     BYTE(pal[i].peBlue * nPercent / 100), 0};
    return out;
}

// The weights add up to 100, so white stays 255. Fractions are cut off: pure blue gives 11 x 255 /
// 100 = 28.
int Grey(const PALENTRY& e) {
    return (30 * e.peRed + 59 * e.peGreen + 11 * e.peBlue) / 100;
}

// Where a channel stepping by two from c stops near t.
int SettlesAt(int c, int t) {
    // Steps of two keep the parity of c, so an odd distance ends one short of t, on the side it
    // came from. From 255 towards 0 it stops at 1, and from 0 towards 255 at 254.
    if (c > t)
        return t + (c - t) % 2;
    return t - (t - c) % 2;
}

// A separate check is needed because SameColors passes for palettes that differ in their flags.
bool FlagsClear(const PALENTRY* p) {
    for (int i = 0; i < 256; ++i)
        if (p[i].peFlags != 0)
            return false;
    return true;
}

class FadeTest : public SceneryTest {
  protected:
    // Calls FadeStep until it reports the fade finished; returns the number of calls that
    // returned 0 (at most nLimit).
    int StepsUntilDone(int nLimit = 1000) {
        // The call that reports the end is not counted. A fade that never ends gives nLimit, which
        // then fails the caller's comparison instead of hanging the test.
        int n = 0;
        while (n < nLimit && pStage->FadeStep() == 0)
            ++n;
        return n;
    }
    // Holds copies, so it stays valid while the stage and the global map change. It leaves out the
    // screen and the kept file name; tests that care about those use the marker and szColorMap.
    struct SNAPSHOT {
        std::vector<PALETTE> aSlot;
        BYTE bBright;
        int bFadeDone;
        PALETTE map;
    };
    SNAPSHOT Take() const {
        SNAPSHOT s;
        for (int i = 0; i < kPalSlots; ++i)
            s.aSlot.push_back(PaletteOf(pStage->aPal[i]));
        s.bBright = pStage->bBright;
        s.bFadeDone = pStage->bFadeDone;
        s.map = PaletteOf(gpRgbMap->aPal);
        return s;
    }
    // Slots are compared by colour, but the global map byte for byte, flags included. The checks
    // are EXPECTs, so one run lists everything that changed.
    void ExpectUnchanged(const SNAPSHOT& s) const {
        for (int i = 0; i < kPalSlots; ++i)
            EXPECT_TRUE(SameColors(pStage->aPal[i], s.aSlot[i].data())) << "slot " << i;
        EXPECT_EQ(pStage->bBright, s.bBright);
        EXPECT_EQ(pStage->bFadeDone, s.bFadeDone);
        EXPECT_EQ(memcmp(gpRgbMap->aPal, s.map.data(), sizeof(gpRgbMap->aPal)), 0);
    }
};

TEST_F(FadeTest, NewStageHoldsBlackWhiteGreyAndTheColourMapWithNoFadeRunning) {
    PALETTE pal = RampPalette();
    pal[1] = {255, 0, 0, 0};
    pal[2] = {0, 255, 0, 0};
    pal[3] = {0, 0, 255, 0};
    pal[4] = {255, 255, 255, 0};
    pal[5] = {10, 20, 30, 0};
    // The map has to be loaded before the new stage is made, because construction fills the grey
    // and working slots from the colours the map holds at that moment.
    ASSERT_TRUE(gpRgbMap->Load(WriteMap("grey.RGB", pal).c_str()));
    delete pStage;
    pStage = new CSTAGE;

    EXPECT_TRUE(SameColors(pStage->aPal[1], FlatPalette(0, 0, 0).data()));
    EXPECT_TRUE(SameColors(pStage->aPal[2], FlatPalette(255, 255, 255).data()));
    EXPECT_TRUE(SameColors(pStage->aPal[kWorkPal], pal.data()));
    // Red, green and blue alone expose one weight each: 76.5, 150.45 and 28.05, cut to whole
    // numbers. The last entry is (300 + 1180 + 330) / 100 = 18. Written out by hand, they also
    // check the Grey helper used below.
    const int aGrey[] = {76, 150, 28, 255, 18};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(pStage->aPal[3][i].peRed, aGrey[i - 1]) << "entry " << i;
    for (int i = 0; i < 256; ++i) {
        const PALENTRY& e = pStage->aPal[3][i];
        ASSERT_EQ(e.peRed, Grey(pal[i])) << "entry " << i;
        ASSERT_EQ(e.peGreen, e.peRed);
        ASSERT_EQ(e.peBlue, e.peRed);
    }
    EXPECT_EQ(pStage->bBright, 100);
    // The marker is put on the screen so that a later write to it can be noticed. With no fade
    // running, FadeStep must return 1 and leave the marker there.
    ShowMarker();
    EXPECT_EQ(pStage->FadeStep(), 1);
    EXPECT_TRUE(MarkerShown());
}

TEST_F(FadeTest, FadeInFromBlackShowsEachBrightnessAndReportsTheEndOneCallLate) {
    PALETTE pal = RampPalette();
    ASSERT_EQ(pStage->ReadColorMap(WriteMap("a.RGB", pal).c_str(), 1), 1);
    ASSERT_EQ(pStage->bBright, 0);
    pStage->StartFade(5);
    // A step shows the current brightness first and raises it afterwards, so call k shows k - 1
    // percent. Call 1 is black and call 100 shows 99 percent while bBright already reads 100.
    for (int k = 1; k <= 100; ++k) {
        ASSERT_EQ(pStage->FadeStep(), 0) << "call " << k;
        ASSERT_TRUE(SameColors(Shown(), Scaled(pal, k - 1).data())) << "call " << k;
    }
    EXPECT_EQ(pStage->bBright, 100);
    PALETTE work = PaletteOf(pStage->aPal[kWorkPal]);
    // The 101st call only reports the end. It draws nothing, so the fade itself leaves the screen
    // at 99 percent.
    ShowMarker();
    EXPECT_EQ(pStage->FadeStep(), 1);
    EXPECT_TRUE(MarkerShown());
    EXPECT_TRUE(SameColors(pStage->aPal[kWorkPal], work.data()));
    EXPECT_EQ(pStage->bBright, 100);
}

TEST_F(FadeTest, FadeOutFromFullBrightnessEndsAtOnePercent) {
    PALETTE pal = RampPalette();
    ASSERT_EQ(pStage->ReadColorMap(WriteMap("a.RGB", pal).c_str(), 0), 1);
    ASSERT_EQ(pStage->bBright, 100);
    pStage->StartFade(4);
    // Counting down works the same way: the brightness is shown and then lowered. Call 1 shows the
    // full palette, call 100 shows 1 percent, and black is never shown although bBright ends at 0.
    for (int k = 1; k <= 100; ++k) {
        ASSERT_EQ(pStage->FadeStep(), 0) << "call " << k;
        ASSERT_TRUE(SameColors(Shown(), Scaled(pal, 101 - k).data())) << "call " << k;
    }
    EXPECT_EQ(pStage->bBright, 0);
    EXPECT_EQ(pStage->FadeStep(), 1);
}

TEST_F(FadeTest, FadeOutAtZeroBrightnessStopsAtBlackInsteadOfWrapping) {
    ASSERT_EQ(pStage->ReadColorMap(WriteMap("a.RGB", RampPalette()).c_str(), 1), 1);
    // Brightness is already 0 here, and a byte counted down from 0 would become 255. The fade must
    // show black once, keep 0 and finish on the next call.
    pStage->StartFade(4);
    EXPECT_EQ(pStage->FadeStep(), 0);
    EXPECT_TRUE(SameColors(Shown(), FlatPalette(0, 0, 0).data()));
    EXPECT_EQ(pStage->bBright, 0);
    EXPECT_EQ(pStage->FadeStep(), 1);
    EXPECT_EQ(pStage->bBright, 0);
}

TEST_F(FadeTest, FadeOutAfterAStepTowardsWhiteStartsFromTheLoadedPaletteAtItsBrightness) {
    PALETTE pal = RampPalette();
    ASSERT_EQ(pStage->ReadColorMap(WriteMap("a.RGB", pal).c_str(), 0), 1);
    // A step towards white changes the screen but neither slot 0 nor bBright. The fade-out is
    // computed from those two, so its first step jumps back to the loaded colours at 100 percent.
    pStage->StartFade(2);
    ASSERT_EQ(pStage->FadeStep(), 0);
    ASSERT_FALSE(SameColors(Shown(), pal.data()));
    pStage->StartFade(4);
    EXPECT_EQ(pStage->FadeStep(), 0);
    EXPECT_TRUE(SameColors(Shown(), pal.data()));
    EXPECT_EQ(pStage->FadeStep(), 0);
    EXPECT_TRUE(SameColors(Shown(), Scaled(pal, 99).data()));

    // From part way up a fade-in, the fade-out begins at the brightness reached.
    ASSERT_EQ(pStage->ReadColorMap("a.RGB", 1), 1);
    pStage->StartFade(5);
    // Thirty steps show 0 to 29 percent and leave bBright at 30. The white step that follows
    // doesn't touch it, so the fade-out opens at 30, a value the fade-in had not shown yet.
    for (int k = 0; k < 30; ++k)
        ASSERT_EQ(pStage->FadeStep(), 0);
    pStage->StartFade(2);
    ASSERT_EQ(pStage->FadeStep(), 0);
    pStage->StartFade(4);
    EXPECT_EQ(pStage->FadeStep(), 0);
    EXPECT_TRUE(SameColors(Shown(), Scaled(pal, 30).data()));
}

// One fade between flat palettes. Since all channels are equal, a single start and end value
// describes the whole screen.
struct STEPCASE {
    const char* pszName;
    BYTE nStart; // every channel of the screen before the fade
    int nCode;
    int nSteps; // calls that return 0
    BYTE nEnd;  // every channel afterwards
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of STEPCASE.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const STEPCASE& c, std::ostream* os) {
    *os << c.pszName;
}

class StepTowardsTest : public FadeTest, public ::testing::WithParamInterface<STEPCASE> {};

// The step that finds nothing left to change still returns 0, and only the call after it returns
// 1. The count is therefore half the distance, rounded down, plus one: 255 / 2 + 1 = 128, 3 / 2 +
// 1 = 2, and 1 for a distance of 0.
TEST_P(StepTowardsTest, StepsByTwoUntilNothingChanges) {
    const STEPCASE& c = GetParam();
    ASSERT_EQ(pStage->ReadColorMap(
                  WriteMap("flat.RGB", FlatPalette(c.nStart, c.nStart, c.nStart)).c_str(), 0),
              1);
    pStage->StartFade(c.nCode);
    EXPECT_EQ(StepsUntilDone(), c.nSteps);
    EXPECT_TRUE(SameColors(Shown(), FlatPalette(c.nEnd, c.nEnd, c.nEnd).data()));
    // Steps work on the working palette and show it, so the two must still agree at the end.
    EXPECT_TRUE(SameColors(pStage->aPal[kWorkPal], Shown()));
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Fades, StepTowardsTest,
    ::testing::Values(STEPCASE{"NearBlackToBlackIsOneStepThatChangesNothing", 1, 1, 1, 1},
                      STEPCASE{"TwoToBlackChangesOnce", 2, 1, 2, 0},
                      STEPCASE{"ThreeToBlackStopsOneShort", 3, 1, 2, 1},
                      STEPCASE{"BlackToWhiteTakes128StepsAndStopsAt254", 0, 2, 128, 254},
                      STEPCASE{"WhiteToBlackTakes128StepsAndStopsAt1", 255, 1, 128, 1},
                      STEPCASE{"AtTheLoadedPaletteNothingChanges", 77, 0, 1, 77}),
    [](const ::testing::TestParamInfo<STEPCASE>& i) { return std::string(i.param.pszName); });

TEST_F(FadeTest, StepsTowardsTheLoadedAndTheGreyPaletteSettleWithinOne) {
    PALETTE pal = RampPalette();
    ASSERT_EQ(pStage->ReadColorMap(WriteMap("a.RGB", pal).c_str(), 1), 1);
    pStage->StartFade(0);
    // The channel with the longest way decides the count: 254 or 255 from black needs 127 changing
    // steps and one that changes nothing.
    EXPECT_EQ(StepsUntilDone(), 128);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(Shown()[i].peRed, SettlesAt(0, pal[i].peRed)) << "entry " << i;
        ASSERT_EQ(Shown()[i].peGreen, SettlesAt(0, pal[i].peGreen)) << "entry " << i;
        ASSERT_EQ(Shown()[i].peBlue, SettlesAt(0, pal[i].peBlue)) << "entry " << i;
    }

    ASSERT_EQ(pStage->ReadColorMap("a.RGB", 0), 1);
    pStage->StartFade(3);
    StepsUntilDone();
    for (int i = 0; i < 256; ++i) {
        // Each channel approaches the grey from its own value, so red, green and blue of one entry
        // may end one apart. The result is checked per channel and need not be a pure grey.
        const int g = Grey(pal[i]);
        ASSERT_EQ(Shown()[i].peRed, SettlesAt(pal[i].peRed, g)) << "entry " << i;
        ASSERT_EQ(Shown()[i].peGreen, SettlesAt(pal[i].peGreen, g)) << "entry " << i;
        ASSERT_EQ(Shown()[i].peBlue, SettlesAt(pal[i].peBlue, g)) << "entry " << i;
    }
}

// With slot 1 the new colours go to the map and slot 0 while the screen and the working palette
// turn black. Brightness 0 is what lets a following fade-in start from there.
TEST_F(FadeTest, ReadColorMapWithSlotOneLeavesTheScreenBlackReadyForAFadeIn) {
    PALETTE pal = RampPalette();
    std::reverse(pal.begin(), pal.end());
    ASSERT_EQ(pStage->ReadColorMap(WriteMap("b.RGB", pal).c_str(), 1), 1);
    EXPECT_TRUE(SameColors(Shown(), FlatPalette(0, 0, 0).data()));
    EXPECT_TRUE(SameColors(pStage->aPal[kWorkPal], FlatPalette(0, 0, 0).data()));
    EXPECT_EQ(pStage->bBright, 0);
    EXPECT_TRUE(SameColors(pStage->aPal[0], pal.data()));
    EXPECT_TRUE(SameColors(gpRgbMap->aPal, pal.data()));
}

TEST_F(FadeTest, ReadColorMapWithSlotZeroShowsTheColoursWithoutTheirFlags) {
    PALETTE pal = RampPalette();
    for (PALENTRY& e : pal)
        e.peFlags = 0x5A;
    // quill writes no flags; maps made elsewhere may carry them.
    ASSERT_TRUE(WriteFileAtomic(dir / "flags.RGB", EncodeRgbMap(pal.data())));
    ASSERT_EQ(pStage->ReadColorMap("flags.RGB", 0), 1);
    EXPECT_TRUE(SameColors(Shown(), pal.data()));
    // The comparison above passes although pal carries 0x5A in its flags, so the cleared flags on
    // the screen need a check of their own.
    EXPECT_TRUE(FlagsClear(Shown()));
    EXPECT_TRUE(SameColors(pStage->aPal[kWorkPal], pal.data()));
    EXPECT_EQ(pStage->bBright, 100);
}

TEST_F(FadeTest, ReadColorMapWithNegativeSlotChangesMapAndSlotsButNotTheScreen) {
    PALETTE pal = FlatPalette(200, 100, 50);
    pal[9] = {0, 0, 255, 0};
    ASSERT_EQ(pStage->ReadColorMap(WriteMap("a.RGB", RampPalette()).c_str(), 1), 1);
    // 42 is a value that loading with slot 0 or 1 would not leave behind, since those set 100 and
    // 0. Together with the marker and the saved working palette it reveals any attempt to show
    // something.
    pStage->bBright = 42;
    PALETTE work = PaletteOf(pStage->aPal[kWorkPal]);
    ShowMarker();

    ASSERT_EQ(pStage->ReadColorMap(WriteMap("c.RGB", pal).c_str(), -1), 1);
    EXPECT_TRUE(MarkerShown());
    EXPECT_TRUE(SameColors(pStage->aPal[kWorkPal], work.data()));
    EXPECT_EQ(pStage->bBright, 42);
    EXPECT_TRUE(SameColors(pStage->aPal[0], pal.data()));
    // 12450 / 100 = 124. The grey slot follows the new map even when nothing is shown.
    EXPECT_EQ(pStage->aPal[3][0].peRed, (30 * 200 + 59 * 100 + 11 * 50) / 100);
    EXPECT_EQ(pStage->aPal[3][9].peBlue, 28);
    EXPECT_TRUE(SameColors(gpRgbMap->aPal, pal.data()));
}

TEST_F(FadeTest, ReadColorMapWithSlotsTwoToFourShowsWhiteGreyOrTheWorkingPalette) {
    PALETTE pal = FlatPalette(200, 100, 50);
    pal[9] = {0, 0, 255, 0};
    // The grey of that map: (30 x 200 + 59 x 100 + 11 x 50) / 100 and 11 x 255 / 100.
    PALETTE grey = FlatPalette(124, 124, 124);
    grey[9] = {28, 28, 28, 0};
    PALETTE ramp = RampPalette();
    WriteMap("a.RGB", ramp);
    WriteMap("c.RGB", pal);
    const struct {
        int nSlot;
        PALETTE shown; // on the screen and in the working palette
    } aCase[] = {
        {2, FlatPalette(255, 255, 255)},
        {3, grey},
        {4, ramp}, // the working palette itself: shown as it was
    };
    for (const auto& c : aCase) {
        SCOPED_TRACE(c.nSlot);
        // Each case starts from the ramp again, because the case before it has overwritten the
        // working palette that slot 4 is expected to show.
        ASSERT_EQ(pStage->ReadColorMap("a.RGB", 0), 1);
        // Slots 2 to 4 must leave the brightness alone; 37 tells that apart from the 100 and 0
        // that slots 0 and 1 set.
        pStage->bBright = 37;
        // For slot 4 the expected screen equals the one before the marker, so the marker is what
        // shows that the call really wrote to the screen.
        ShowMarker();
        ASSERT_EQ(pStage->ReadColorMap("c.RGB", c.nSlot), 1);
        EXPECT_TRUE(SameColors(Shown(), c.shown.data()));
        EXPECT_TRUE(SameColors(pStage->aPal[kWorkPal], c.shown.data()));
        EXPECT_EQ(pStage->bBright, 37);
        EXPECT_TRUE(SameColors(pStage->aPal[0], pal.data()));
        EXPECT_TRUE(SameColors(pStage->aPal[3], grey.data()));
        EXPECT_TRUE(SameColors(pStage->aPal[2], FlatPalette(255, 255, 255).data()));
    }
}

TEST_F(FadeTest, AColourMapThatCannotBeLoadedChangesNothing) {
    ASSERT_EQ(pStage->ReadColorMap(WriteMap("a.RGB", RampPalette()).c_str(), 0), 1);
    WriteMap("good.RGB", FlatPalette(9, 9, 9));
    std::string sGood = ReadFile(dir / "good.RGB");
    // Being a single byte short is enough for a file to be refused. The colours in it differ from
    // the loaded ramp, so a partial load would show up in the snapshot.
    dir.Write("cut.RGB", sGood.substr(0, sGood.size() - 1));
    dir.Write("text.RGB", "not a colour map at all");
    ShowMarker();
    SNAPSHOT s = Take();
    // The two good.RGB cases have a valid file but a slot past the bank. The slot has to be
    // checked before the map is replaced, or the refusal would come too late.
    const struct {
        const char* pszName;
        int nSlot;
    } aCase[] = {{"missing.RGB", 0}, {"cut.RGB", 0},  {"text.RGB", 1},
                 {"good.RGB", 5},    {"good.RGB", 9}, {nullptr, 0}};
    for (const auto& c : aCase) {
        // Building a std::string from a null pointer is undefined, so the null case gets a text of
        // its own.
        SCOPED_TRACE(std::string(c.pszName ? c.pszName : "(null)") + " slot " +
                     std::to_string(c.nSlot));
        EXPECT_EQ(pStage->ReadColorMap(c.pszName, c.nSlot), 0);
        EXPECT_EQ(pStage->LoadColorMap(c.pszName, c.nSlot), 0);
        ExpectUnchanged(s);
        EXPECT_TRUE(MarkerShown());
    }
}

TEST_F(FadeTest, ReloadColorMapReadsTheNameThatLoadColorMapKept) {
    PALETTE first = RampPalette();
    PALETTE second = FlatPalette(7, 8, 9);
    WriteMap("first.RGB", first);
    WriteMap("second.RGB", second);
    ASSERT_EQ(pStage->LoadColorMap("first.RGB", 0), 1);
    EXPECT_STREQ(pStage->szColorMap, "first.RGB");
    // ReadColorMap loads a file without keeping its name. The reload below therefore returns to
    // first.RGB although second.RGB was loaded last.
    ASSERT_EQ(pStage->ReadColorMap("second.RGB", 0), 1);
    EXPECT_STREQ(pStage->szColorMap, "first.RGB");
    ASSERT_TRUE(SameColors(gpRgbMap->aPal, second.data()));

    EXPECT_EQ(pStage->ReloadColorMap(1), 1);
    EXPECT_TRUE(SameColors(gpRgbMap->aPal, first.data()));
    EXPECT_TRUE(SameColors(pStage->aPal[0], first.data()));
    EXPECT_TRUE(SameColors(Shown(), FlatPalette(0, 0, 0).data()));
    EXPECT_EQ(pStage->bBright, 0);
}

TEST_F(FadeTest, LoadColorMapKeepsTheNameEvenWhenTheFileCannotBeRead) {
    PALETTE first = RampPalette();
    WriteMap("first.RGB", first);
    ASSERT_EQ(pStage->LoadColorMap("first.RGB", 0), 1);
    EXPECT_EQ(pStage->LoadColorMap("missing.RGB", 0), 0);
    EXPECT_STREQ(pStage->szColorMap, "missing.RGB");
    // A reload then asks for the missing file again and changes nothing.
    ShowMarker();
    // Taken after the failed load, so it holds the state with the new name and the old colours.
    // The reload must keep exactly that.
    SNAPSHOT s = Take();
    EXPECT_EQ(pStage->ReloadColorMap(0), 0);
    ExpectUnchanged(s);
    EXPECT_TRUE(MarkerShown());
    EXPECT_TRUE(SameColors(gpRgbMap->aPal, first.data()));
}

TEST_F(FadeTest, ReloadColorMapBeforeAnyLoadFails) {
    ShowMarker();
    SNAPSHOT s = Take();
    EXPECT_EQ(pStage->ReloadColorMap(0), 0);
    ExpectUnchanged(s);
    EXPECT_TRUE(MarkerShown());
}

TEST_F(FadeTest, LoadColorMapTakesNamesUpTo33BytesAndRefusesLongerOnes) {
    // With the four characters of the ending these are 33 and 34 bytes, one on each side of the
    // limit, not counting the closing zero.
    const std::string s33 = std::string(29, 'n') + ".RGB";
    const std::string s34 = std::string(30, 'n') + ".RGB";
    PALETTE pal = FlatPalette(50, 60, 70);
    WriteMap(s33, pal);
    WriteMap(s34, pal);
    ASSERT_EQ(pStage->LoadColorMap("start.RGB", 0), 1);
    SNAPSHOT s = Take();

    // The file with the long name exists and is valid, so the refusal comes from the length alone.
    // Unlike a missing file, it must not replace the kept name.
    EXPECT_EQ(pStage->LoadColorMap(s34.c_str(), 0), 0);
    ExpectUnchanged(s);
    EXPECT_STREQ(pStage->szColorMap, "start.RGB");

    EXPECT_EQ(pStage->LoadColorMap(s33.c_str(), 0), 1);
    EXPECT_EQ(pStage->szColorMap, s33);
    EXPECT_TRUE(SameColors(gpRgbMap->aPal, pal.data()));
}

TEST_F(FadeTest, FadeCodesOutsideTheTableStartNothing) {
    PALENTRY* pBefore = pStage->pFadeTo;
    // The tests here use codes 0 to 5, so -1 and 6 are the nearest ones outside. A refused code
    // must leave the fade marked as finished and the old target pointer in place.
    for (int nCode : {-1, 6, 200}) {
        pStage->StartFade(nCode);
        EXPECT_EQ(pStage->bFadeDone, 1) << nCode;
        EXPECT_EQ(pStage->pFadeTo, pBefore) << nCode;
    }
    ShowMarker();
    EXPECT_EQ(pStage->FadeStep(), 1);
    EXPECT_TRUE(MarkerShown());
}

// A 16 x 16 picture whose 256 pixels are the 256 palette colours in order.
PALETTE PicturePalette() {
    // Green runs from 255 down to 0, so all 256 colours differ and a swapped or merged entry is
    // noticed. Entry 60, for example, is 300 & 255 = 44, 195 and 660 & 255 = 148.
    PALETTE pal(256);
    for (int i = 0; i < 256; ++i)
        pal[i] = PALENTRY{BYTE((i * 5) & 0xFF), BYTE(255 - i), BYTE((i * 11) & 0xFF), 0};
    return pal;
}

// Adds a palette file written by another program, so that loading is not tested against this
// project's own writer alone.
class PaletteFileTest : public FadeTest {
  protected:
    // A PCX palette file written by netpbm, with the palette in the order given.
    void WritePcxWithNetpbm(const std::string& sName, const PALETTE& pal) {
        // A binary PPM is this short text header followed by three raw bytes per pixel, 768 here.
        // Zero bytes among them are no problem because the string keeps its own length.
        std::string sPpm = "P6\n16 16\n255\n";
        for (const PALENTRY& e : pal) {
            sPpm += static_cast<char>(e.peRed);
            sPpm += static_cast<char>(e.peGreen);
            sPpm += static_cast<char>(e.peBlue);
        }
        dir.Write("pic.ppm", sPpm);
        // The shell is needed for the redirection. Passing the picture as its own palette keeps
        // the entries in the given order. A failed ASSERT below ends only this helper, so the
        // calling test would carry on.
        RUNRESULT r = RunProgram(
            "/bin/sh", {"-c", "ppmtopcx -8bit -palette=pic.ppm pic.ppm > '" + sName + "'"});
        ASSERT_EQ(r.nExit, 0) << r.sErr;
    }
};

TEST_F(PaletteFileTest, LoadPaletteTakesTheFilesPaletteIntoSlotZero) {
    PALETTE pal = PicturePalette();
    WritePcxWithNetpbm("Title.Plt", pal);
    PALETTE map = PaletteOf(gpRgbMap->aPal);
    PALETTE grey = PaletteOf(pStage->aPal[3]);

    ASSERT_EQ(pStage->LoadPalette("Title.Plt", 1), 1);
    EXPECT_TRUE(SameColors(pStage->aPal[0], pal.data()));
    EXPECT_TRUE(SameColors(Shown(), FlatPalette(0, 0, 0).data()));
    EXPECT_EQ(pStage->bBright, 0);
    // Only the slot changes: the colour map and its grey stay.
    EXPECT_TRUE(SameColors(gpRgbMap->aPal, map.data()));
    EXPECT_TRUE(SameColors(pStage->aPal[3], grey.data()));

    // The fade-in takes its colours from slot 0, so it works for a palette file as it does for a
    // colour map. The hundredth step shows 99 percent.
    pStage->StartFade(5);
    EXPECT_EQ(StepsUntilDone(), 100);
    EXPECT_TRUE(SameColors(Shown(), Scaled(pal, 99).data()));

    ASSERT_EQ(pStage->LoadPalette("Title.Plt", 0), 1);
    EXPECT_TRUE(SameColors(Shown(), pal.data()));
    EXPECT_EQ(pStage->bBright, 100);
}

TEST_F(PaletteFileTest, LoadPaletteReadsAPaletteFileMadeByQuill) {
    PALETTE pal = PicturePalette();
    std::vector<BYTE> px(256);
    for (int i = 0; i < 256; ++i)
        px[i] = static_cast<BYTE>(i);
    WriteIndexedPicture(dir / "logo.png", 16, 16, px, pal.data());
    RUNRESULT r = RunQuill({"pcx", "from-png", dir / "logo.png", dir / "TavuLogo.Plt"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    // Set to 0 so that the 100 expected at the end can only come from the load.
    pStage->bBright = 0;

    ASSERT_EQ(pStage->LoadPalette("TavuLogo.Plt", 0), 1);
    EXPECT_TRUE(SameColors(pStage->aPal[0], pal.data()));
    EXPECT_TRUE(SameColors(Shown(), pal.data()));
    EXPECT_TRUE(SameColors(pStage->aPal[kWorkPal], pal.data()));
    EXPECT_EQ(pStage->bBright, 100);
}

TEST_F(PaletteFileTest, APaletteFileThatCannotBeReadChangesNothing) {
    WritePcxWithNetpbm("good.Plt", PicturePalette());
    std::string sGood = ReadFile(dir / "good.Plt");
    // A 256-colour PCX file keeps its palette in the last 769 bytes, so cutting 100 bytes damages
    // the palette and not just the picture.
    dir.Write("cut.Plt", sGood.substr(0, sGood.size() - 100));
    dir.Write("text.Plt", "no picture here");
    ASSERT_EQ(pStage->ReadColorMap("start.RGB", 0), 1);
    ShowMarker();
    SNAPSHOT s = Take();
    const struct {
        const char* pszName;
        int nSlot;
    } aCase[] = {{"missing.Plt", 0}, {"cut.Plt", 0}, {"text.Plt", 1}, {"good.Plt", 5}};
    for (const auto& c : aCase) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(pStage->LoadPalette(c.pszName, c.nSlot), 0);
        ExpectUnchanged(s);
        EXPECT_TRUE(MarkerShown());
    }
}

TEST_F(PaletteFileTest, TakePaletteReadsADisplayPaletteAndShowsTheSlotAsked) {
    PALETTE pal = PicturePalette();
    CDDPALETTE* pPal = nullptr;
    ASSERT_EQ(lpDD->CreatePalette(DDPCAPS_8BIT, pal.data(), &pPal, nullptr), DD_OK);
    ASSERT_EQ(pStage->ReadColorMap("start.RGB", 0), 1);

    pStage->TakePalette(pPal, 2);
    EXPECT_TRUE(SameColors(pStage->aPal[0], pal.data()));
    EXPECT_TRUE(SameColors(Shown(), FlatPalette(255, 255, 255).data()));
    EXPECT_TRUE(SameColors(pStage->aPal[kWorkPal], Shown()));
    // Slot 2 doesn't set the brightness; the 100 is left over from the colour map loaded before.
    EXPECT_EQ(pStage->bBright, 100);

    // A slot past the bank is refused before anything is read.
    ShowMarker();
    SNAPSHOT s = Take();
    pStage->TakePalette(pPal, 5);
    pStage->TakePalette(nullptr, 0);
    ExpectUnchanged(s);
    EXPECT_TRUE(MarkerShown());
    // CreatePalette gave the test a reference, and TakePalette is done with its reads by now, so
    // the test gives the reference back.
    pPal->Release();
}

} // namespace
