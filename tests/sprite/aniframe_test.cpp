#include "sprite/sprite_fixture.h"

#include <climits>

namespace {

// Entries 0..4 draw sprite 0 at the level in their name; the others as commented.
const char* const kFramePack = R"(
animation "t10"
  frame
    piece 0 trans=10
animation "t15"
  frame
    piece 0 trans=15
animation "t200"
  frame
    piece 0 trans=200
animation "t7"
  frame
    piece 0 trans=7
animation "t14"
  frame
    piece 0 trans=14
# 5: opaque, see-through, level 15 and level 200 side by side
animation "mixed"
  frame
    piece 0
    piece 2 x=10 trans=8
    piece 0 x=20 trans=15
    piece 4 x=30 trans=200
# 6: the second piece over the first
animation "cover"
  frame
    piece 0
    piece 1 x=1 y=1
# 7: no sound, a sound that is not there, no sound
animation "quiet"
  frame
    piece 3
  frame sound="nope.wav"
    piece 1
  frame
    piece 2
# 8, 9: sounds found by their names
animation "boom"
  frame sound="boom.wav"
    piece 3
animation "korean"
  frame sound="펑.wav"
    piece 3
# 10: two see-through pieces at different levels
animation "two"
  frame
    piece 0 trans=6
    piece 2 x=10 trans=12
)";

constexpr int kX = 8;
constexpr int kY = 8;

class AniFrameTest : public SpriteTest {
  protected:
    void SetUp() override {
        SpriteTest::SetUp();
        AniPack("frames.tdp", kFramePack);
        ASSERT_TRUE(pack.Open("frames.tdp"));
        for (int k = 0; k < 11; ++k)
            ASSERT_TRUE(aAni[k].Load(&pack, k, &sprPack)) << k;
        headless::ClearEvents();
    }
    // Draws sprite nSpr at (x, y) over a fresh background through a drawer of its own.
    void DrawSeeThrough(CBMP& ref, int nSpr, int x, int y, int nLevel) {
        CTRANS trans;
        ASSERT_TRUE(trans.SetTrans(gpRgbMap, nLevel, 16));
        trans.SetBmp(&ref);
        tagSSPR* p = sprPack.LoadSpr(nSpr);
        ASSERT_NE(p, nullptr);
        trans.Put(x, y, p);
        ReleaseSpr(p);
    }
    std::vector<BYTE> SeeThrough(int nSpr, int x, int y, int nLevel) {
        CBMP ref(bmp.nW, bmp.nH);
        ref.Clear(kBackground);
        DrawSeeThrough(ref, nSpr, x, y, nLevel);
        return Pixels(ref);
    }
    // A solid sprite drawn opaquely in one colour.
    static void Fill(CBMP& b, int nSpr, int x, int y, BYTE nColour) {
        const TESTSPRITE& s = kTestSprites[nSpr];
        for (int yy = 0; yy < s.nH; ++yy)
            for (int xx = 0; xx < s.nW; ++xx)
                b.ppLine[y + yy][x + xx] = nColour;
    }
    std::vector<BYTE> TakePixels() {
        std::vector<BYTE> a = Pixels(bmp);
        bmp.Clear(kBackground);
        return a;
    }

    CTDPL pack;
    CANI aAni[11];
};

TEST_F(AniFrameTest, FadeEightDrawsALevelTenPieceAtLevelFive) {
    aAni[0].DrawFade(&bmp, kX, kY, 8);
    std::vector<BYTE> a = TakePixels();
    EXPECT_EQ(a, SeeThrough(0, kX, kY, 5));
    EXPECT_NE(a, SeeThrough(0, kX, kY, 10));
}

struct FADECASE {
    int nEntry;
    int nFade;
    int nLevel;
};

TEST_F(AniFrameTest, FadeScalesEveryPieceLevelThroughTheDrawers) {
    const FADECASE aCase[] = {
        {0, 16, 10}, // fade 16 keeps the level
        {1, 16, 15}, // an opaque piece still goes through drawer 15
        {2, 16, 15}, // levels above 15 count as 15
        {2, 8, 7},   {1, 1, 0},   {3, 0, 0},
        {4, 15, 13}, {0, 40, 10}, // fades beyond 16 are taken as 16
        {0, -5, 0},               // and below 0 as 0
    };
    for (const FADECASE& c : aCase) {
        SCOPED_TRACE(testing::Message() << "entry " << c.nEntry << " fade " << c.nFade);
        aAni[c.nEntry].DrawFade(&bmp, kX, kY, c.nFade);
        EXPECT_EQ(TakePixels(), SeeThrough(0, kX, kY, c.nLevel));
        aAni[c.nEntry].DrawFadeBack(&bmp, kX, kY, c.nFade);
        EXPECT_EQ(TakePixels(), SeeThrough(0, kX, kY, c.nLevel));
    }
}

TEST_F(AniFrameTest, PlainDrawsAreOpaqueFromLevelFifteenAndSeeThroughBelow) {
    CBMP want(bmp.nW, bmp.nH);
    want.Clear(kBackground);
    Fill(want, 0, kX, kY, 200);
    DrawSeeThrough(want, 2, kX + 10, kY, 8);
    Fill(want, 0, kX + 20, kY, 200);
    Fill(want, 4, kX + 30, kY, 230);
    aAni[5].Draw(&bmp, kX, kY);
    EXPECT_EQ(TakePixels(), Pixels(want));
    aAni[5].DrawBack(&bmp, kX, kY);
    EXPECT_EQ(TakePixels(), Pixels(want));
}

TEST_F(AniFrameTest, RemapAppliesTheTableOnlyToOpaquePieces) {
    BYTE aTable[256];
    for (int i = 0; i < 256; ++i)
        aTable[i] = static_cast<BYTE>(255 - i);
    CBMP want(bmp.nW, bmp.nH);
    want.Clear(kBackground);
    Fill(want, 0, kX, kY, aTable[200]);
    DrawSeeThrough(want, 2, kX + 10, kY, 8); // drawn as by Draw, colours untouched
    Fill(want, 0, kX + 20, kY, aTable[200]);
    Fill(want, 4, kX + 30, kY, aTable[230]);
    aAni[5].DrawRemap(&bmp, kX, kY, aTable);
    EXPECT_EQ(TakePixels(), Pixels(want));
    aAni[5].DrawRemapBack(&bmp, kX, kY, aTable);
    EXPECT_EQ(TakePixels(), Pixels(want));
}

TEST_F(AniFrameTest, EachSeeThroughPieceSetsItsDrawerUpAgain) {
    // Another user left the two drawers at other strengths and on another bitmap.
    CBMP other(bmp.nW, bmp.nH);
    other.Clear(kBackground);
    gapTrans[6]->SetTrans(gpRgbMap, 12, 16);
    gapTrans[6]->SetBmp(&other);
    gapTrans[12]->SetTrans(gpRgbMap, 1, 16);
    gapTrans[12]->SetBmp(&other);
    CBMP want(bmp.nW, bmp.nH);
    want.Clear(kBackground);
    DrawSeeThrough(want, 0, kX, kY, 6);
    DrawSeeThrough(want, 2, kX + 10, kY, 12);
    aAni[10].Draw(&bmp, kX, kY);
    EXPECT_EQ(TakePixels(), Pixels(want));
    EXPECT_EQ(Pixels(other), std::vector<BYTE>(other.nW * other.nH, kBackground));
}

TEST_F(AniFrameTest, LaterPiecesCoverEarlierOnes) {
    aAni[6].Draw(&bmp, kX, kY);
    EXPECT_EQ(bmp.ppLine[kY][kX], 200);
    EXPECT_EQ(bmp.ppLine[kY + 1][kX + 1], 100);
    EXPECT_EQ(bmp.ppLine[kY + 2][kX + 2], 100);
    EXPECT_EQ(bmp.ppLine[kY + 2][kX + 3], 200);
}

TEST_F(AniFrameTest, MissingSoundLeavesItsFrameSilentAndTheAnimationLoads) {
    CANI& quiet = aAni[7];
    ASSERT_EQ(quiet.nFrame, 3);
    EXPECT_STREQ(quiet.ppFrame[0]->szWave, "");
    EXPECT_EQ(quiet.ppFrame[0]->pWave, nullptr);
    EXPECT_STREQ(quiet.ppFrame[1]->szWave, "") << "a sound that failed to load leaves no name";
    EXPECT_EQ(quiet.ppFrame[1]->pWave, nullptr);
    EXPECT_EQ(quiet.ppFrame[2]->nPiece, 1);
    const int aColour[] = {60, 100, 150};
    for (int i = 0; i < 3; ++i) {
        quiet.Draw(&bmp, kX, kY);
        EXPECT_EQ(TakePixel(kX, kY), aColour[i]);
    }
    EXPECT_TRUE(TakeWaves().empty());
}

TEST_F(AniFrameTest, SoundsAreFoundInTheWaveFolderByTheFrameName) {
    ASSERT_EQ(rmdir("wave"), 0);
    ASSERT_EQ(mkdir("Wave", 0777), 0);
    std::ofstream(dir / "Wave/Boom.WAV") << "RIFF";
    std::ofstream(dir / "Wave/펑.wav") << "RIFF";
    ResetDataPathCache();
    CANI boom, korean;
    ASSERT_TRUE(boom.Load(&pack, 8, &sprPack));
    ASSERT_TRUE(korean.Load(&pack, 9, &sprPack));
    EXPECT_STREQ(boom.ppFrame[0]->szWave, "boom.wav");
    // "펑.wav" in code page 949
    EXPECT_STREQ(korean.ppFrame[0]->szWave, "\xC6\xE3.wav");
    headless::ClearEvents();
    boom.Draw(&bmp, kX, kY);
    korean.Draw(&bmp, kX, kY);
    korean.DrawBack(&bmp, kX, kY);
    EXPECT_EQ(TakeWaves(), (std::vector<std::string>{"wave\\boom.wav", "wave\\펑.wav"}));
}

} // namespace
