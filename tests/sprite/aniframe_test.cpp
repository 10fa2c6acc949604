/*
 * Checks how animation frames are drawn and how their records are read. The first group of tests
 * loads eleven small animations, draws them into a bitmap and compares the pixels with a reference
 * built separately, by filling rectangles or through a see-through drawer of its own. Taking the
 * result also clears the bitmap, so several draws can follow in one test. The second group writes
 * animation entries byte by byte, with counts, coordinates and sprite numbers at or past their
 * limits, and inspects the loaded frames before drawing them.
 */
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

// Loads every entry of kFramePack at the index given by its place in the text. A new entry needs
// the loop count in SetUp and the size of aAni raised with it.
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
        // A local drawer keeps the reference independent of the shared ones in gapTrans, whose
        // state some tests change on purpose.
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
        // Writes through ppLine without clipping, so the rectangle must lie inside the bitmap. The
        // callers get as far as x = 8 + 30 + 5 = 43 of 64.
        const TESTSPRITE& s = kTestSprites[nSpr];
        for (int yy = 0; yy < s.nH; ++yy)
            for (int xx = 0; xx < s.nW; ++xx)
                b.ppLine[y + yy][x + xx] = nColour;
    }
    // The clear matters for see-through pieces, which would otherwise blend with the pixels of the
    // draw before.
    std::vector<BYTE> TakePixels() {
        std::vector<BYTE> a = Pixels(bmp);
        bmp.Clear(kBackground);
        return a;
    }

    CTDPL pack;
    // Declared after pack and in the derived class, so the animations are destroyed before pack
    // and before the fixture's sprPack.
    CANI aAni[11];
};

// The piece level is scaled by fade / 16: 10 * 8 / 16 = 5. The comparison with level 10 shows that
// the two levels give different pixels, so the first check cannot pass by chance.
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
    // The level is capped at 15 before it is scaled, and the result is rounded down. Level 200 at
    // fade 8 gives 15 * 8 / 16 = 7, where scaling first would give 100. Level 14 at fade 15 gives
    // 210 / 16 = 13.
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
    // An inverting table changes every colour, 200 to 55 and 230 to 25, so an opaque piece drawn
    // without it cannot match.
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
    // Entry 10 uses the drawers of levels 6 and 12. If a draw relied on their earlier set-up, it
    // would blend at 12 and 1 instead and write into the other bitmap.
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
    // Sprite 1 is two by two at offset (1, 1), so it covers columns and rows 1 to 2. Offsets (0,
    // 0) and (3, 2) still show sprite 0, which is four by three.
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
        // Each draw moves on by one frame, so the colours of sprites 3, 1 and 2 appear in turn,
        // including the frame whose sound is missing.
        quiet.Draw(&bmp, kX, kY);
        EXPECT_EQ(TakePixel(kX, kY), aColour[i]);
    }
    EXPECT_TRUE(TakeWaves().empty());
}

TEST_F(AniFrameTest, SoundsAreFoundInTheWaveFolderByTheFrameName) {
    // Succeeds only while the folder is empty, so no sound may be added before this point. The new
    // folder and one file differ in letter case from the names looked up.
    ASSERT_EQ(rmdir("wave"), 0);
    ASSERT_EQ(mkdir("Wave", 0777), 0);
    std::ofstream(dir / "Wave/Boom.WAV") << "RIFF";
    std::ofstream(dir / "Wave/펑.wav") << "RIFF";
    ResetDataPathCache();
    // Entries 8 and 9 in aAni were loaded before these files existed, so fresh animations have to
    // pick the sounds up.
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
    // Three draws give two events, because DrawBack starts no sound.
    EXPECT_EQ(TakeWaves(), (std::vector<std::string>{"wave\\boom.wav", "wave\\펑.wav"}));
}

// "ANI" entry data written byte by byte, for records the manifest language does not allow.
struct RAWANI {
    std::vector<BYTE> a;
    // The frame count sits at offset 8, after eight signature bytes, followed by the ticks and the
    // length of the extra block. That length is one byte, so aExtra can hold at most 255. Nothing
    // compares nCount with the number of Frame calls.
    RAWANI(DWORD nCount, BYTE nTicks, const std::vector<BYTE>& aExtra) {
        a = {'A', 'N', 'I', 0, 0, 0, 0, 0};
        U32(nCount);
        a.push_back(nTicks);
        a.push_back(static_cast<BYTE>(aExtra.size()));
        a.push_back(0);
        a.push_back(0);
        a.insert(a.end(), aExtra.begin(), aExtra.end());
    }
    void U32(DWORD n) {
        for (int i = 0; i < 4; ++i)
            a.push_back(static_cast<BYTE>(n >> (8 * i)));
    }
    void Frame(const std::string& sSound, BYTE nPieces, BYTE bSpare) {
        a.push_back(static_cast<BYTE>(sSound.size()));
        a.insert(a.end(), sSound.begin(), sSound.end());
        a.push_back(nPieces);
        a.push_back(bSpare);
    }
    // Nine bytes per piece. Only the low 16 bits of a coordinate are stored, low byte first:
    // -32768 becomes 00 80 and turns negative again when read as signed.
    void Piece(int nSpr, int x, int y, BYTE nTrans) {
        U32(static_cast<DWORD>(nSpr));
        a.push_back(static_cast<BYTE>(x));
        a.push_back(static_cast<BYTE>(x >> 8));
        a.push_back(static_cast<BYTE>(y));
        a.push_back(static_cast<BYTE>(y >> 8));
        a.push_back(nTrans);
    }
};

class RawAniTest : public SpriteTest {
  protected:
    // Packs the bytes as the one animation of a pack and loads it.
    void Load(const RAWANI& raw) {
        WriteBytes("raw.bin", raw.a);
        AniPack("raw.tdp", "raw \"raw\" \"raw.bin\"\n");
        ASSERT_EQ(LoadEntry(ani, "raw.tdp", 0), 1);
    }
    CANI ani;
};

TEST_F(RawAniTest, SurplusPieceRecordsAreDroppedAndTheNextFrameReadsOn) {
    // The extra bytes have to be skipped by their stated length. Otherwise the first frame would
    // start with 0xEE, a sound name of 238 characters.
    RAWANI raw(2, 1, {0xEE, 0xEE, 0xEE});
    // A frame keeps five pieces, but the two surplus records, 18 bytes, must still be read past
    // for the second frame to start in the right place.
    raw.Frame("", 7, 9);
    for (int i = 0; i < 7; ++i)
        raw.Piece(i % 5, 8 * i, 0, 15);
    raw.Frame("", 1, 0);
    raw.Piece(3, 5, 6, 15);
    Load(raw);
    ASSERT_EQ(ani.nFrame, 2);
    CANIFRAME* p0 = ani.ppFrame[0];
    EXPECT_EQ(p0->nPiece, 5);
    EXPECT_EQ(p0->bSpare, 9);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p0->apPiece[i]->nSpr, i);
        EXPECT_EQ(p0->apPiece[i]->x, 8 * i);
    }
    CANIFRAME* p1 = ani.ppFrame[1];
    ASSERT_EQ(p1->nPiece, 1);
    EXPECT_EQ(p1->apPiece[0]->nSpr, 3);
    EXPECT_EQ(p1->apPiece[0]->x, 5);
    EXPECT_EQ(p1->apPiece[0]->y, 6);
    ani.Draw(&bmp, 0, 0);
    // Piece 4 starts at x = 8 * 4 = 32 and covers columns 32 to 37, so column 40 could be coloured
    // only by the sixth piece.
    EXPECT_EQ(bmp.ppLine[0][32], kTestSprites[4].nColour);
    EXPECT_EQ(bmp.ppLine[0][40], kBackground) << "the sixth piece is not drawn";
}

TEST_F(RawAniTest, PieceFieldsAtTheirExtremesAreSafe) {
    RAWANI raw(1, 255, {});
    raw.Frame(std::string(255, 'q'), 5, 255);
    raw.Piece(INT_MAX, 0, 0, 0);
    raw.Piece(INT_MIN, -32768, -32768, 255);
    raw.Piece(5, 1, 1, 14); // the sprite pack has sprites 0..4
    raw.Piece(4, 32767, 32767, 255);
    raw.Piece(4, -32768, 20, 1);
    Load(raw);
    ASSERT_EQ(ani.nFrame, 1);
    EXPECT_EQ(ani.ppFrame[0]->pWave, nullptr);
    EXPECT_EQ(ani.GetPieceSpr(0), INT_MAX);
    EXPECT_EQ(ani.GetPieceSpr(1), INT_MIN);
    EXPECT_EQ(ani.GetPieceSpr(2), 5);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(ani.ppFrame[0]->apPiece[n]->pSpr, nullptr) << n;
    HITBOX rc;
    ASSERT_EQ(ani.GetPieceRect(2, rc), 1);
    EXPECT_EQ(rc.right, 1) << "a piece without a sprite has no size";
    ASSERT_EQ(ani.GetPieceRect(3, rc), 1);
    EXPECT_EQ(rc.left, 32767);
    EXPECT_EQ(rc.right, 32767) << "edges stop at the 16-bit range";
    EXPECT_EQ(rc.bottom, 32767);
    BYTE aTable[256] = {0};
    // Position and piece offset can add up to 32767 + 32767 = 65534, which would wrap to -2 in 16
    // bits.
    for (int x : {-32768, 0, 32767}) {
        ani.Draw(&bmp, x, x);
        ani.DrawFade(&bmp, x, 0, 16);
        ani.DrawRemap(&bmp, 0, x, aTable);
    }
    // Only the last piece shows: its left end, drawn from x = -32768 + 32767.
    bmp.Clear(kBackground);
    // Sprite 4 is six pixels wide, so from x = -1 it covers columns 0 to 4 of the bitmap. At level
    // 1 it is blended, hence the test for a difference and not for its own colour.
    ani.Draw(&bmp, 32767, 0);
    EXPECT_NE(bmp.ppLine[20][0], kBackground);
}

} // namespace
