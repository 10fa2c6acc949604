/*
 * Checks how animations loaded from a small pack count their ticks, choose the frame to draw,
 * start sounds, share frames with clones and refuse damaged entries. The fixture loads four
 * entries and empties the event log, so each test starts with fresh counters and no recorded
 * sounds. A test then draws at one fixed point and reads the pixel back: 200, 100 and 150 tell
 * pieces 0, 1 and 2 apart and so reveal the frame. Reading a pixel or the list of sounds also has
 * to reset it, because later checks expect only what was drawn since. Damaged entries are made by
 * changing bytes in a copy of the good pack.
 */
#include "shell/random.h"
#include "sprite/sprite_fixture.h"

#include <climits>
#include <set>

namespace {

// Entries of the test pack: 0 "walk" (2 frames of 3 ticks, sounds a and b), 1 "three" (3 frames
// of 4 ticks), 2 "long" (4 frames of 5 ticks), 3 "rect" (2 pieces), 4 the hit table.
const char* const kWalkPack = R"(
animation "walk" ticks=3
  frame sound="a.wav"
    piece 0
  frame sound="b.wav"
    piece 1
animation "three" ticks=4
  frame
    piece 0
  frame
    piece 1
  frame
    piece 2
animation "long" ticks=5
  frame
    piece 0
  frame
    piece 1
  frame
    piece 2
  frame
    piece 3
animation "rect"
  frame
    piece 0 x=1 y=2
    piece 4 x=-3 y=7 trans=6
)";

// Draws are placed at this point and the pixel is read at the same one, so the two must stay in
// step.
constexpr int kX = 10;
constexpr int kY = 10;

class AniTest : public SpriteTest {
  protected:
    void SetUp() override {
        SpriteTest::SetUp();
        AddWave("a.wav");
        AddWave("b.wav");
        AniPack("walk.tdp", kWalkPack);
        ASSERT_TRUE(pack.Open("walk.tdp"));
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(aAni[k].Load(&pack, k, &sprPack));
        // Drops whatever the loading logged, so that the tests see only events of their own.
        headless::ClearEvents();
    }
    // Reads entry data at the start of entry k of a pack with Read itself.
    int ReadAt(CANI& ani, const std::string& sPack, int k) {
        CTDPL other;
        EXPECT_TRUE(other.Open(sPack.c_str()));
        // Read starts at the handle's current position, so the file is moved to the entry's data
        // first. Calling Read directly gives its own verdict, which Load does not pass on.
        _llseek(other.GetHandle(), other.GetDataAddr(k), FILE_BEGIN);
        return ani.Read(other.GetHandle(), &sprPack);
    }

    CTDPL pack;
    CANI aAni[4];
    // Names for the entries by their index in the pack; the one for "long" is spelled differently
    // because long is a C++ keyword.
    CANI& walk = aAni[0];
    CANI& three = aAni[1];
    CANI& longer = aAni[2];
    CANI& rect = aAni[3];
};

TEST_F(AniTest, ForwardDrawsShowEachFrameForItsTicks) {
    const int aColour[] = {200, 200, 200, 100, 100, 100};
    // The cycle has 2 * 3 = 6 ticks and the frame is tick / 3, so ticks 0 to 2 show frame 0 and 3
    // to 5 show frame 1. The sixth draw wraps the counter to 0 and reports the end.
    const int aTickAfter[] = {1, 2, 3, 4, 5, 0};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(walk.Draw(&bmp, kX, kY), i == 5 ? 1 : 0);
        EXPECT_EQ(TakePixel(kX, kY), aColour[i]);
        EXPECT_EQ(walk.nTick, aTickAfter[i]);
        EXPECT_EQ(walk.bEnd, i == 5 ? 1 : 0);
    }
}

TEST_F(AniTest, BackwardPassFromTheEndEndsOnTickOne) {
    walk.SetToEnd();
    EXPECT_EQ(walk.bEnd, 1);
    EXPECT_EQ(walk.nTick, 5);
    // Ticks 5, 4 and 3 show frame 1, ticks 2 and 1 show frame 0. bEnd is already 1 after SetToEnd,
    // and the first backward draw must clear it.
    const int aColour[] = {100, 100, 100, 200, 200};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(walk.DrawBack(&bmp, kX, kY), i == 4 ? 1 : 0);
        EXPECT_EQ(TakePixel(kX, kY), aColour[i]);
        EXPECT_EQ(walk.bEnd, i == 4 ? 1 : 0);
    }
    // Tick 0 was never drawn: the pass starts again from the last tick.
    EXPECT_EQ(walk.nTick, 5);
}

// Maps each colour to itself, so a remapped draw gives the same pixels as a plain one. The array
// is static because the caller uses it after the function has returned.
const BYTE* IdentityTable() {
    static BYTE a[256];
    for (int i = 0; i < 256; ++i)
        a[i] = static_cast<BYTE>(i);
    return a;
}

// Gives the six draw calls one signature so that tests can loop over them. bForward decides from
// which end a pass starts and whether sounds are expected.
struct DRAWKIND {
    const char* pszName;
    bool bForward;
    int (*fn)(CANI&, CBMP*);
};
const DRAWKIND kDrawKinds[] = {
    {"Draw", true, [](CANI& a, CBMP* b) { return a.Draw(b, kX, kY); }},
    {"DrawFade", true, [](CANI& a, CBMP* b) { return a.DrawFade(b, kX, kY, 16); }},
    {"DrawRemap", true, [](CANI& a, CBMP* b) { return a.DrawRemap(b, kX, kY, IdentityTable()); }},
    {"DrawBack", false, [](CANI& a, CBMP* b) { return a.DrawBack(b, kX, kY); }},
    {"DrawFadeBack", false, [](CANI& a, CBMP* b) { return a.DrawFadeBack(b, kX, kY, 16); }},
    {"DrawRemapBack", false,
     [](CANI& a, CBMP* b) { return a.DrawRemapBack(b, kX, kY, IdentityTable()); }},
};

TEST_F(AniTest, EveryDrawCountsInItsDirectionAndOnlyForwardDrawsSound) {
    for (const DRAWKIND& k : kDrawKinds) {
        SCOPED_TRACE(k.pszName);
        // The kinds share one animation, and the one before leaves its counter in mid-pass or at
        // the wrong end, so each starts from a set position.
        if (k.bForward)
            walk.Rewind();
        else
            walk.SetToEnd();
        std::vector<int> aTicks, aDone;
        for (int i = 0; i < 6; ++i) {
            aDone.push_back(k.fn(walk, &bmp));
            aTicks.push_back(walk.nTick);
        }
        EXPECT_NE(TakePixel(kX, kY), kBackground);
        std::vector<std::string> aWaves = TakeWaves();
        if (k.bForward) {
            EXPECT_EQ(aTicks, (std::vector<int>{1, 2, 3, 4, 5, 0}));
            EXPECT_EQ(aDone, (std::vector<int>{0, 0, 0, 0, 0, 1}));
            // The sound goes with the draw, not with the change of frame: three ticks per frame
            // give each name three times.
            EXPECT_EQ(aWaves,
                      (std::vector<std::string>{"wave\\a.wav", "wave\\a.wav", "wave\\a.wav",
                                                "wave\\b.wav", "wave\\b.wav", "wave\\b.wav"}));
        } else {
            // Starting at 5, the fifth draw shows tick 1, reports the end and goes back to 5; the
            // sixth begins the next pass and leaves 4.
            EXPECT_EQ(aTicks, (std::vector<int>{4, 3, 2, 1, 5, 4}));
            EXPECT_EQ(aDone, (std::vector<int>{0, 0, 0, 0, 1, 0}));
            EXPECT_TRUE(aWaves.empty());
        }
    }
}

TEST_F(AniTest, FrameSoundStartsOnEveryTickItsFrameIsDrawn) {
    AddWave("chime.wav");
    // The first frame has a sound but no piece, which shows that the sound does not depend on
    // anything being painted.
    AniPack("chime.tdp", "animation \"chime\" ticks=4\n  frame sound=\"chime.wav\"\n"
                         "  frame\n    piece 1\n");
    CANI chime;
    ASSERT_TRUE(LoadEntry(chime, "chime.tdp", 0));
    headless::ClearEvents();
    for (int i = 0; i < 4; ++i)
        chime.Draw(&bmp, kX, kY);
    EXPECT_EQ(TakeWaves(), std::vector<std::string>(4, "wave\\chime.wav"));
    for (int i = 0; i < 4; ++i)
        chime.Draw(&bmp, kX, kY);
    EXPECT_TRUE(TakeWaves().empty());
    chime.SetToEnd();
    // Eight draws are one more than a backward pass from tick 7 down to 1, so they cross the frame
    // with the sound and the wrap as well.
    for (int i = 0; i < 8; ++i)
        chime.DrawBack(&bmp, kX, kY);
    EXPECT_TRUE(TakeWaves().empty());
}

TEST_F(AniTest, IsAtFrameHoldsForExactlyOneDrawPerCycle) {
    three.Rewind();
    EXPECT_TRUE(three.IsAtFrame(0));
    const int aColour[] = {200, 100, 150};
    int anHits[4] = {0, 0, 0, 0};
    // Two cycles of 3 * 4 = 12 ticks, so each real frame must be hit twice. Frame 3 does not exist
    // and is asked for to show that it gets no hit.
    for (int i = 0; i < 2 * 12; ++i) {
        SCOPED_TRACE(i);
        int nAt = -1;
        for (int n = 0; n < 4; ++n) {
            if (three.IsAtFrame(n)) {
                ++anHits[n];
                nAt = n;
            }
        }
        // The question has to come before the draw, since the draw moves the counter on.
        three.Draw(&bmp, kX, kY);
        int nColour = TakePixel(kX, kY);
        // True just before the first tick of the frame is drawn.
        EXPECT_EQ(nAt >= 0, i % 4 == 0);
        if (nAt >= 0) {
            EXPECT_EQ(nColour, aColour[nAt]);
        }
    }
    EXPECT_EQ(anHits[0], 2);
    EXPECT_EQ(anHits[1], 2);
    EXPECT_EQ(anHits[2], 2);
    EXPECT_EQ(anHits[3], 0);
}

TEST_F(AniTest, IsNearEndTurnsTrueHalfAFrameBeforeTheLastFrames) {
    // 4 frames of 5 ticks: near the end by n from tick (4 - n) * 5 - 2 on.
    for (int n : {1, 2, 4}) {
        SCOPED_TRACE(n);
        longer.Rewind();
        std::vector<int> aNear;
        for (int i = 0; i < 20; ++i) {
            aNear.push_back(longer.IsNearEnd(n));
            longer.Draw(&bmp, kX, kY);
        }
        // Half of 5 ticks is 2 in whole numbers. For n = 1 the first true tick is 15 - 2 = 13, for
        // n = 2 it is 8, and for n = 4 it is -2, so the answer is true from the start.
        int nFirst = (4 - n) * 5 - 2;
        for (int t = 0; t < 20; ++t)
            EXPECT_EQ(aNear[t], t >= nFirst) << "tick " << t;
        // The counter is back at 0 here, which only the limit of -2 lets through.
        EXPECT_EQ(longer.IsNearEnd(n), n == 4) << "after the cycle";
    }
}

TEST_F(AniTest, RandomStartDrawsOneNumberAndSpreadsOverTheCycle) {
    // The generator from each seed: state = state * 214013 + 2531011 (mod 2^32), number = bits
    // 16..30 of the state. Seed 1: 1 * 214013 + 2531011 = 2745024, 2745024 >> 16 = 41, and
    // 41 % 20 = 1 ticks into the 20-tick cycle; the number after it is 18467.
    const struct {
        uint32_t nSeed;
        int nFirst, nTick, nNext;
    } aSeed[] = {
        // clang-format off
        {1, 41, 1, 18467}, {2, 45, 5, 29216}, {3, 48, 8, 7196}, {4, 51, 11, 17945},
        {5, 54, 14, 28693}, {6, 58, 18, 6673}, {7, 61, 1, 17422}, {8, 64, 4, 28170},
        {9, 68, 8, 6151}, {10, 71, 11, 16899}, {11, 74, 14, 27648}, {12, 77, 17, 5628},
        {13, 81, 1, 16376}, {14, 84, 4, 27125}, {15, 87, 7, 5105}, {16, 90, 10, 15854},
        {17, 94, 14, 26602}, {18, 97, 17, 4582}, {19, 100, 0, 15331}, {20, 103, 3, 26079},
        {21, 107, 7, 4060}, {22, 110, 10, 14808}, {23, 113, 13, 25556}, {24, 116, 16, 3537},
        {25, 120, 0, 14285}, {26, 123, 3, 25034}, {27, 126, 6, 3014}, {28, 130, 10, 13762},
        {29, 133, 13, 24511}, {30, 136, 16, 2491}, {31, 139, 19, 13240}, {32, 143, 3, 23988},
        {33, 146, 6, 1968}, {34, 149, 9, 12717}, {35, 152, 12, 23465}, {36, 156, 16, 1446},
        {37, 159, 19, 12194}, {38, 162, 2, 22942}, {39, 165, 5, 923}, {40, 169, 9, 11671},
        {41, 172, 12, 22420}, {42, 175, 15, 400}, {43, 179, 19, 11149}, {44, 182, 2, 21897},
        {45, 185, 5, 32645}, {46, 188, 8, 10626}, {47, 192, 12, 21374}, {48, 195, 15, 32123},
        {49, 198, 18, 10103}, {50, 201, 1, 20851}, {51, 205, 5, 31600}, {52, 208, 8, 9580},
        {53, 211, 11, 20329}, {54, 214, 14, 31077}, {55, 218, 18, 9057}, {56, 221, 1, 19806},
        {57, 224, 4, 30554}, {58, 228, 8, 8535}, {59, 231, 11, 19283}, {60, 234, 14, 30031},
        // clang-format on
    };
    std::set<int> frames;
    for (const auto& c : aSeed) {
        GameSrand(c.nSeed);
        CANI* pClone = longer.Clone(-1);
        EXPECT_EQ(pClone->nTick, c.nTick) << c.nSeed << ": " << c.nFirst << " % 20";
        EXPECT_EQ(GameRand(), c.nNext) << "exactly one number drawn, seed " << c.nSeed;
        // Five ticks per frame turn the start tick into a frame number: 11 / 5 = 2.
        frames.insert(pClone->nTick / 5);
        delete pClone;
    }
    EXPECT_EQ(frames.size(), 4u) << "clones start in every frame, not only the first";

    // Seed 7 draws 61, then 17422.
    CANI empty;
    // An empty animation has a cycle of 0 ticks, which cannot serve as a divisor, so the clone
    // starts at 0. A number is drawn all the same, leaving 17422 as the next.
    GameSrand(7);
    CANI* pClone = empty.Clone(-1);
    EXPECT_EQ(pClone->nTick, 0);
    EXPECT_EQ(GameRand(), 17422);
    delete pClone;
}

TEST_F(AniTest, CloneKeepsItsOwnCounterOverSharedFrames) {
    CANI* pClone = walk.Clone(4);
    // The clone points at its source's frames and is marked as sharing them; only the counter is
    // its own. Tick 4 falls in frame 1, hence colour 100, while the source stays at 0.
    EXPECT_EQ(pClone->bShared, 1);
    EXPECT_EQ(pClone->ppFrame, walk.ppFrame);
    EXPECT_EQ(pClone->nTick, 4);
    EXPECT_EQ(pClone->Draw(&bmp, kX, kY), 0);
    EXPECT_EQ(TakePixel(kX, kY), 100);
    EXPECT_EQ(walk.nTick, 0);
    // A start beyond the cycle comes round within it.
    CANI* pLate = walk.Clone(6 * 3 + 2);
    // The start is taken modulo the cycle: 20 % 6 = 2.
    EXPECT_EQ(pLate->nTick, 2);
    delete pLate;
    delete pClone;
}

TEST_F(AniTest, DeletedCloneLeavesItsSourceDrawable) {
    for (int nStart : {0, 3, -1}) {
        CANI* pClone = walk.Clone(nStart);
        // Seven draws go past the end of the 6-tick cycle, so the clone has wrapped before it is
        // released.
        for (int i = 0; i < 7; ++i)
            pClone->Draw(&bmp, kX, kY);
        pClone->Release();
        EXPECT_EQ(pClone->ppFrame, walk.ppFrame) << "releasing a clone drops nothing";
        delete pClone;
    }
    walk.Rewind();
    // Discards the sounds the clones started, which would otherwise show up in the last check.
    TakeWaves();
    EXPECT_EQ(walk.nFrame, 2);
    EXPECT_EQ(walk.GetPieceSpr(0), 0);
    walk.Draw(&bmp, kX, kY);
    EXPECT_EQ(TakePixel(kX, kY), 200);
    EXPECT_EQ(TakeWaves(), std::vector<std::string>{"wave\\a.wav"});
}

TEST_F(AniTest, PieceRectAndSpriteAreThoseOfTheFrameOnShow) {
    // The odd starting values make a field that was left unwritten stand out.
    HITBOX rc{-9, -9, -9, -9};
    ASSERT_EQ(rect.GetPieceRect(0, rc), 1);
    EXPECT_EQ(rc.left, 1);
    EXPECT_EQ(rc.top, 2);
    // The right and bottom edges are the piece's offset plus the size of its sprite, here 4 by 3
    // for piece 0 and 6 by 2 for piece 4.
    EXPECT_EQ(rc.right, 1 + 4);
    EXPECT_EQ(rc.bottom, 2 + 3);
    ASSERT_EQ(rect.GetPieceRect(1, rc), 1);
    EXPECT_EQ(rc.left, -3);
    EXPECT_EQ(rc.top, 7);
    EXPECT_EQ(rc.right, -3 + 6);
    EXPECT_EQ(rc.bottom, 7 + 2);
    EXPECT_EQ(rect.GetPieceSpr(0), 0);
    EXPECT_EQ(rect.GetPieceSpr(1), 4);

    HITBOX untouched{11, 12, 13, 14};
    // 2 is the first index past the two pieces. A refused index must return 0 and leave the
    // caller's box as it was.
    for (int n : {2, 5, -1, INT_MAX}) {
        EXPECT_EQ(rect.GetPieceRect(n, untouched), 0) << n;
        EXPECT_EQ(rect.GetPieceSpr(n), -1) << n;
    }
    EXPECT_EQ(untouched.left, 11);
    EXPECT_EQ(untouched.bottom, 14);

    walk.Rewind();
    for (int i = 0; i < 3; ++i)
        walk.Draw(&bmp, kX, kY);
    EXPECT_EQ(walk.GetPieceSpr(0), 1) << "frame 1 is on show after three draws";

    CANI empty;
    EXPECT_EQ(empty.GetPieceRect(0, untouched), 0);
    EXPECT_EQ(empty.GetPieceSpr(0), -1);
}

TEST_F(AniTest, EmptyAnimationDrawsNothingAndNeverCompletes) {
    // With no frames there is no last tick to move to, so neither SetToEnd nor a draw in either
    // direction may report an end.
    CANI empty;
    empty.SetToEnd();
    for (const DRAWKIND& k : kDrawKinds) {
        EXPECT_EQ(k.fn(empty, &bmp), 0) << k.pszName;
        EXPECT_EQ(empty.bEnd, 0) << k.pszName;
    }
    EXPECT_EQ(TakePixel(kX, kY), kBackground);
    EXPECT_TRUE(TakeWaves().empty());
}

TEST_F(AniTest, ReleaseDropsTheFramesOfAnOwningAnimation) {
    walk.Draw(&bmp, kX, kY);
    EXPECT_EQ(TakePixel(kX, kY), 200);
    walk.Release();
    // The animation owns its frames, so Release gives them up and zeroes the counts; a later draw
    // then behaves as on an empty animation.
    EXPECT_EQ(walk.ppFrame, nullptr);
    EXPECT_EQ(walk.nFrame, 0);
    EXPECT_EQ(walk.nTick, 0);
    EXPECT_EQ(walk.nDelay, 0);
    EXPECT_EQ(walk.Draw(&bmp, kX, kY), 0);
    EXPECT_EQ(TakePixel(kX, kY), kBackground);
}

// One changed byte: its offset in the entry, its new value and whether Read should still take the
// entry.
struct HEADERCASE {
    long nOff;
    BYTE nValue;
    bool bAccepted;
};

TEST_F(AniTest, HeaderByteFiveIsCheckedAndByteFourIsNot) {
    const HEADERCASE aCase[] = {
        {4, 0x01, true},  {4, 0x80, true}, {4, 0xFF, true}, {5, 0x01, false},
        {5, 0xFF, false}, {0, 'a', false}, {2, 'i', false}, {3, ' ', false},
    };
    for (const HEADERCASE& c : aCase) {
        SCOPED_TRACE(testing::Message() << "byte " << c.nOff << " = " << int(c.nValue));
        // Each case starts again from the good pack, so just one byte differs from an entry that
        // loads.
        Patch("walk.tdp", "bad.tdp", 0, c.nOff, {c.nValue});
        CANI ani;
        EXPECT_EQ(ReadAt(ani, "bad.tdp", 0), c.bAccepted ? 1 : 0);
        EXPECT_EQ(ani.nFrame, c.bAccepted ? 2 : 0);
        // Load reports the entry as found either way; the refused one stays empty.
        CANI loaded;
        EXPECT_EQ(LoadEntry(loaded, "bad.tdp", 0), 1);
        EXPECT_EQ(loaded.Draw(&bmp, kX, kY), 0);
        EXPECT_EQ(TakePixel(kX, kY), c.bAccepted ? 200 : kBackground);
    }
}

TEST_F(AniTest, RefusedEntryLeavesTheAnimationAsItWas) {
    Patch("walk.tdp", "bad.tdp", 0, 5, {1});
    walk.Draw(&bmp, kX, kY);
    EXPECT_EQ(LoadEntry(walk, "bad.tdp", 0), 1);
    EXPECT_EQ(walk.nFrame, 2);
    // The tick is still 1 after the refused load, so the entry must be checked before frames or
    // counter are touched.
    EXPECT_EQ(walk.nTick, 1);
    walk.Draw(&bmp, kX, kY);
    EXPECT_EQ(TakePixel(kX, kY), 200);
}

// A frame count and ticks per frame to be written into the header, and whether Read should accept
// the pair.
struct COUNTCASE {
    const char* pszWhat;
    DWORD nCount;
    BYTE nTicks;
    bool bAccepted;
};

TEST_F(AniTest, CountsTheTickCounterCannotHoldAreRefused) {
    // Frames times ticks must stay within 32767: 16384 * 2 = 32768 is one too many, while 1 * 255
    // passes. 0x00010002 would look like 2 if cut to 16 bits before the check, so the full count
    // has to be tested. Zero frames is valid and gives an empty animation.
    const COUNTCASE aCase[] = {
        {"no ticks per frame", 2, 0, false},
        {"32768 frames", 32768, 1, false},
        {"a negative count", 0xFFFFFFFFu, 3, false},
        {"a count whose low half would fit", 0x00010002u, 3, false},
        {"a cycle of 32768 ticks", 16384, 2, false},
        {"one frame of 255 ticks", 1, 255, true},
        {"no frames", 0, 3, true},
    };
    for (const COUNTCASE& c : aCase) {
        SCOPED_TRACE(c.pszWhat);
        // The count fills bytes 8 to 11 with the lowest first, and the ticks per frame follow in
        // byte 12.
        Patch("walk.tdp", "bad.tdp", 0, 8,
              {BYTE(c.nCount), BYTE(c.nCount >> 8), BYTE(c.nCount >> 16), BYTE(c.nCount >> 24),
               c.nTicks});
        CANI ani;
        EXPECT_EQ(ReadAt(ani, "bad.tdp", 0), c.bAccepted ? 1 : 0);
        EXPECT_EQ(ani.nFrame, c.bAccepted ? static_cast<short>(c.nCount) : 0);
        EXPECT_EQ(ani.nDelay, c.bAccepted ? c.nTicks : 0);
        // The results are not compared here; the calls only have to return, for refused and empty
        // animations too.
        ani.SetToEnd();
        for (const DRAWKIND& k : kDrawKinds)
            k.fn(ani, &bmp);
    }
}

} // namespace
