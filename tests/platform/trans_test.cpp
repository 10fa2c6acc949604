// See-through drawers: the colours they give, when they rebuild, and clipping.
#include "draw_helpers.h"
#include "platform/core/rgbfile.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

namespace {

// Black 1, white 2, a few greys, a colour that repeats black, the rest random.
std::vector<PALENTRY> TestPalette() {
    // The seed is fixed and the braces evaluate their three calls in order, so the palette is the
    // same in each run.
    std::mt19937 gen(42);
    std::vector<PALENTRY> pal(256);
    // Green stays below 64 while red starts at 64, so no random entry comes near a mid grey or
    // white. The expected indices for greys 120, 126 and 131 therefore can't be taken by a random
    // colour.
    for (auto& e : pal)
        e = PALENTRY{static_cast<BYTE>(64 + gen() % 128), static_cast<BYTE>(gen() % 64),
                     static_cast<BYTE>(gen() % 256), 0};
    pal[0] = PALENTRY{0, 0, 0, 0};
    pal[1] = PALENTRY{0, 0, 0, 0};
    pal[2] = PALENTRY{255, 255, 255, 0};
    pal[3] = PALENTRY{120, 120, 120, 0};
    pal[4] = PALENTRY{126, 126, 126, 0};
    pal[5] = PALENTRY{131, 131, 131, 0};
    pal[6] = PALENTRY{200, 200, 200, 0};
    pal[7] = PALENTRY{255, 255, 255, 0}; // a second white
    return pal;
}

class TransTest : public ::testing::Test {
  protected:
    // The map is loaded from a file made of the same palette that Mix reads, so both sides of a
    // comparison agree on the colours. The stream is closed before Load because buffered bytes
    // might not be on disk yet.
    void SetUp() override {
        pal = TestPalette();
        std::ofstream f(dir / "t.RGB", std::ios::binary);
        auto bytes = EncodeRgbMap(pal.data());
        f.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        f.close();
        ASSERT_TRUE(map.Load((dir / "t.RGB").c_str()));
    }
    // What a/b of s over d must give: the map's nearest colour to the rounded mix.
    int Mix(int s, int d, int a, int b) const {
        // Adding b / 2 before dividing rounds to the nearest value. White over black at 8/16 gives
        // (8 x 255 + 8 x 0 + 8) / 16 = 128. The products are plain int, so this helper suits small
        // strengths only.
        auto ch = [&](BYTE PALENTRY::*c) {
            return (a * (pal[s].*c) + (b - a) * (pal[d].*c) + b / 2) / b;
        };
        return map.Color(ch(&PALENTRY::peRed), ch(&PALENTRY::peGreen), ch(&PALENTRY::peBlue));
    }
    TempDir dir;
    std::vector<PALENTRY> pal;
    CRGBMAP map;
};

TEST_F(TransTest, HalfStrengthWhiteOverBlackGivesTheNearestMidGrey) {
    CTRANS t;
    ASSERT_TRUE(t.SetTrans(&map, 8, 16));
    CBMP bmp(4, 1);
    bmp.Clear(1);
    auto white = SpriteOf(2, 1, {2, 2});
    t.SetBmp(&bmp);
    t.Put(1, 0, white.get());
    // (255 + 0) / 2 rounds to 128: grey 126 (index 4) is nearer than 131.
    EXPECT_EQ(Pixels(bmp), (std::vector<BYTE>{1, 4, 4, 1}));
    bmp.Clear(2);
    // Black at half strength over white mixes to the same 128 as white over black, so sprite and
    // bar must both land on index 4 again.
    auto black = SpriteOf(1, 1, {1});
    t.Put(0, 0, black.get());
    EXPECT_EQ(bmp.ppLine[0][0], 4);
    bmp.Clear(2);
    t.Bar(0, 0, 4, 1, 1);
    EXPECT_EQ(Pixels(bmp), (std::vector<BYTE>(4, 4)));
}

TEST_F(TransTest, EveryStrengthMixesEverySourceWithEveryPixelBeneath) {
    CTRANS t;
    for (int a : {3, 10, 15}) {
        ASSERT_TRUE(t.SetTrans(&map, a, 16));
        // The table has a row of 256 entries for each source index, with the pixel beneath as the
        // column. Steps of 7 and 5 test 37 x 52 = 1924 pairs per strength.
        for (int s = 1; s < 256; s += 7)
            for (int d = 0; d < 256; d += 5)
                ASSERT_EQ(t.pTable[s * 256 + d], Mix(s, d, a, 16)) << a << " " << s << " " << d;
    }
}

// The comparison is by index, not by colour. The palette holds black at 0 and 1 and white at 2 and
// 7, so sending the ends through the nearest-colour lookup could turn one twin into the other.
TEST_F(TransTest, StrengthZeroLeavesThePictureAndFullStrengthDrawsTheSource) {
    std::vector<BYTE> all(16 * 16);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<BYTE>(i);
    auto spr = SpriteOf(16, 16, all);
    CBMP bmp(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            bmp.ppLine[y][x] =
                static_cast<BYTE>(255 - (y * 16 + x)); // includes both blacks and whites
    auto before = Pixels(bmp);
    CTRANS t;
    t.SetBmp(&bmp);
    ASSERT_TRUE(t.SetTrans(&map, 0, 16));
    t.Put(0, 0, spr.get());
    t.Bar(0, 0, 16, 16, 2);
    EXPECT_EQ(Pixels(bmp), before);
    ASSERT_TRUE(t.SetTrans(&map, 16, 16));
    t.Put(0, 0, spr.get());
    // Source index 0 is skipped even at full strength, so the pixel at the top left keeps its old
    // 255 and the other 255 take the sprite's index.
    auto expect = Expected(before, 16, 16, 0, 0, 16, 16, all, 0, [](BYTE, BYTE s) { return s; });
    EXPECT_EQ(Pixels(bmp), expect);
}

TEST_F(TransTest, UnchangedParametersDoNotRebuild) {
    CTRANS t;
    ASSERT_TRUE(t.SetTrans(&map, 10, 15));
    const long n = t.nRebuilds;
    EXPECT_EQ(n, 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(t.SetTrans(&map, 10, 15));
    EXPECT_EQ(t.nRebuilds, n);
    t.SetTrans(&map, 10, 16);
    EXPECT_EQ(t.nRebuilds, n + 1);
    t.SetTrans(&map, 10, 16);
    EXPECT_EQ(t.nRebuilds, n + 1);
    t.SetTrans(&map, 9, 16);
    EXPECT_EQ(t.nRebuilds, n + 2);
    // Reset builds nothing itself, but it drops what was built: the same 9/16 that was free of
    // charge before now costs one rebuild.
    t.Reset();
    EXPECT_EQ(t.nRebuilds, n + 2);
    t.SetTrans(&map, 9, 16);
    EXPECT_EQ(t.nRebuilds, n + 3);
    t.SetTrans(&map, 9, 16);
    EXPECT_EQ(t.nRebuilds, n + 3);
}

// A drawer shared by a panel and a sprite at two strengths swaps its two tables.
TEST_F(TransTest, AlternatingBetweenTwoStrengthsBuildsEachOnce) {
    // White over black mixes to 2047 / 15 = 136 at 8/15 and to 128 at 8/16, nearest to greys 131
    // and 126. Reading the entry after each switch shows that the right table is current, not just
    // that few were built.
    CTRANS t;
    for (int i = 0; i < 10; ++i) {
        t.SetTrans(&map, 8, 15);
        EXPECT_EQ(t.pTable[2 * 256 + 1], Mix(2, 1, 8, 15));
        t.SetTrans(&map, 8, 16);
        EXPECT_EQ(t.pTable[2 * 256 + 1], Mix(2, 1, 8, 16));
    }
    EXPECT_EQ(t.nRebuilds, 2);
    // The loop ended on 8/16, so 8/15 is the older table and gives way to 3/16. Asking for 8/16 is
    // then still free, while 8/15 has to be built again.
    t.SetTrans(&map, 3, 16); // a third one replaces the older of the two
    t.SetTrans(&map, 8, 16);
    EXPECT_EQ(t.nRebuilds, 3);
    t.SetTrans(&map, 8, 15);
    EXPECT_EQ(t.nRebuilds, 4);
}

// Each load of the map (every stage and dialogue) makes the old tables useless: a drawer used at
// one strength rebuilds its one table and never grows a second.
TEST_F(TransTest, ADrawerAtOneStrengthKeepsOneTableOverMapLoads) {
    CTRANS t;
    ASSERT_TRUE(t.SetTrans(&map, 8, 16));
    BYTE* pFirst = t.pTable;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(map.Load((dir / "t.RGB").c_str()));
        ASSERT_TRUE(t.SetTrans(&map, 8, 16));
        EXPECT_EQ(t.pTable[2 * 256 + 1], Mix(2, 1, 8, 16));
    }
    EXPECT_EQ(t.nRebuilds, 4);
    EXPECT_EQ(t.pTable, pFirst);
    EXPECT_EQ(t.spare.pTable, nullptr);
}

TEST_F(TransTest, TwoStrengthsSwapAgainAfterAMapLoad) {
    CTRANS t;
    t.SetTrans(&map, 8, 15);
    t.SetTrans(&map, 8, 16);
    ASSERT_TRUE(map.Load((dir / "t.RGB").c_str()));
    for (int i = 0; i < 3; ++i) {
        t.SetTrans(&map, 8, 16);
        EXPECT_EQ(t.pTable[2 * 256 + 1], Mix(2, 1, 8, 16));
        t.SetTrans(&map, 8, 15);
        EXPECT_EQ(t.pTable[2 * 256 + 1], Mix(2, 1, 8, 15));
    }
    EXPECT_EQ(t.nRebuilds, 4) << "each strength built once before the load and once after";
    // Back to a strength whose table is the spare, from before another load.
    t.SetTrans(&map, 8, 16);
    ASSERT_TRUE(map.Load((dir / "t.RGB").c_str()));
    t.SetTrans(&map, 8, 15);
    t.SetTrans(&map, 8, 16);
    t.SetTrans(&map, 8, 15);
    EXPECT_EQ(t.nRebuilds, 6);
    EXPECT_EQ(t.pTable[2 * 256 + 1], Mix(2, 1, 8, 15));
}

TEST_F(TransTest, HugeDenominatorsGiveTheSameMixWithoutOverflow) {
    CTRANS half, huge, top;
    ASSERT_TRUE(half.SetTrans(&map, 8, 16));
    // 500000000 x 255 is far beyond a 32-bit int, so Mix can't supply the expected values here.
    // The equal strength 8/16 serves as the reference for the whole table instead.
    ASSERT_TRUE(huge.SetTrans(&map, 500000000, 1000000000));
    EXPECT_EQ(memcmp(half.pTable, huge.pTable, 65536), 0);
    ASSERT_TRUE(top.SetTrans(&map, 2147483646, 2147483647));
    EXPECT_EQ(top.pTable[2 * 256 + 1], 2); // as good as full strength
}

TEST_F(TransTest, ReloadingTheMapRebuildsWithItsNewColours) {
    CTRANS t;
    ASSERT_TRUE(t.SetTrans(&map, 8, 16));
    auto other = pal;
    other[4] = PALENTRY{10, 200, 10, 0}; // grey 126 is gone
    std::ofstream f(dir / "u.RGB", std::ios::binary);
    auto bytes = EncodeRgbMap(other.data());
    f.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    f.close();
    // The map object, its address and the strength all stay the same and only the contents change.
    // Comparing the pointer and the two numbers would not be enough to notice that the table is
    // stale.
    ASSERT_TRUE(map.Load((dir / "u.RGB").c_str()));
    t.SetTrans(&map, 8, 16);
    EXPECT_EQ(t.nRebuilds, 2);
    EXPECT_EQ(t.pTable[2 * 256 + 1], 5); // white over black is now nearest to grey 131
}

TEST_F(TransTest, BadStrengthsAreSafe) {
    CBMP bmp(3, 1);
    bmp.Clear(1);
    auto white = SpriteOf(3, 1, {2, 2, 2});
    CTRANS t;
    t.SetBmp(&bmp);
    // Nothing to draw with before any strength, and after a strength with no whole.
    t.Put(0, 0, white.get());
    t.Bar(0, 0, 3, 1, 2);
    EXPECT_EQ(t.SetTrans(&map, 1, 0), 0);
    EXPECT_EQ(t.SetTrans(&map, 1, -4), 0);
    EXPECT_EQ(t.SetTrans(nullptr, 1, 2), 0);
    t.Put(0, 0, white.get());
    t.Bar(0, 0, 3, 1, 2);
    EXPECT_EQ(Pixels(bmp), (std::vector<BYTE>(3, 1)));
    // Strengths below 0 and above b are held at the ends.
    EXPECT_TRUE(t.SetTrans(&map, -5, 16));
    // -5 acts as 0/16, so the blacks stay. Further down, 40 acts as 16/16, so the pixels become
    // index 2 itself.
    t.Put(0, 0, white.get());
    EXPECT_EQ(Pixels(bmp), (std::vector<BYTE>(3, 1)));
    EXPECT_TRUE(t.SetTrans(&map, 40, 16));
    t.Put(0, 0, white.get());
    EXPECT_EQ(Pixels(bmp), (std::vector<BYTE>(3, 2)));
}

TEST_F(TransTest, PutAndBarClipOnEverySideAndTouchNothingOutside) {
    const std::vector<BYTE> picture = {2, 0, 6, 2, 2, 0, 0, 6, 3, 2, 2, 2};
    auto spr = SpriteOf(4, 3, picture);
    CTRANS t;
    ASSERT_TRUE(t.SetTrans(&map, 5, 16));
    struct PLACE {
        int x, y;
    };
    // The places cover the inside, each edge, two corners, spots where the 4 x 3 sprite just
    // misses the bitmap, and one far away. The larger 6 x 5 box still reaches in at some of those,
    // such as x = -4.
    for (PLACE p : {PLACE{3, 3}, PLACE{-2, 4}, PLACE{8, 4}, PLACE{3, -1}, PLACE{3, 8},
                    PLACE{-3, -2}, PLACE{9, 9}, PLACE{-4, 0}, PLACE{10, 0}, PLACE{0, -3},
                    PLACE{0, 10}, PLACE{-70000, 70000}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        GuardedBitmap g(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                g.bmp.ppLine[y][x] = static_cast<BYTE>(1 + (x + y) % 7);
        t.SetBmp(&g.bmp);
        auto before = Pixels(g.bmp);
        t.Put(p.x, p.y, spr.get());
        // Expected hands over the pixel beneath first and the source second, while Mix takes the
        // source first, so the arguments are swapped here.
        auto mix = [&](BYTE d, BYTE s) { return static_cast<BYTE>(Mix(s, d, 5, 16)); };
        auto expect = Expected(before, 10, 10, p.x, p.y, 4, 3, picture, 0, mix);
        EXPECT_EQ(Pixels(g.bmp), expect);
        // A box over the same place: every pixel of it mixed with white.
        std::vector<BYTE> box(6 * 5, 2);
        t.Bar(p.x, p.y, 6, 5, 2);
        // The box goes over the sprite's result, so the expected picture starts from expect, not
        // from before. A skip value of -1 matches no byte, which means that no box pixel is left
        // out.
        EXPECT_EQ(Pixels(g.bmp), Expected(expect, 10, 10, p.x, p.y, 6, 5, box, -1, mix));
        EXPECT_TRUE(g.GuardsIntact());
    }
}

TEST_F(TransTest, EmptyOrOddBoxesDrawNothing) {
    GuardedBitmap g(10, 10);
    CTRANS t;
    ASSERT_TRUE(t.SetTrans(&map, 8, 16));
    t.SetBmp(&g.bmp);
    auto before = Pixels(g.bmp);
    t.Bar(2, 2, 0, 5, 2);
    t.Bar(2, 2, 5, -1, 2);
    // Colours 256 and -1 would index rows outside the 256 x 256 table. In the last call x + width
    // is 2147485000, more than an int holds, so clipping can't rely on that sum.
    t.Bar(2, 2, 5, 5, 256);
    t.Bar(2, 2, 5, 5, -1);
    t.Bar(2147483000, 2, 2000, 5, 2);
    EXPECT_EQ(Pixels(g.bmp), before);
    EXPECT_TRUE(g.GuardsIntact());
}

} // namespace
