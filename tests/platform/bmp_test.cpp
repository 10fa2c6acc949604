// Drawing sprites into bitmaps: clipping on every side, transparency, the table put.
#include "draw_helpers.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// A 6 x 5 picture with transparent holes at the edges and inside.
const std::vector<BYTE> kPicture = {
    0,  1,  2,  3,  4,  0,  //
    5,  0,  0,  6,  7,  8,  //
    9,  10, 11, 12, 0,  13, //
    0,  0,  0,  0,  0,  0,  //
    14, 15, 0,  16, 17, 18,
};

// Where the picture's top-left corner goes in the target, and the label that SCOPED_TRACE adds to
// a failure.
struct PLACE {
    int x, y;
    const char* pszWhat;
};

// Chosen for a 6 x 5 picture on a 20 x 15 target. At x = 17 three columns remain, at (18, 13) a 2
// x 2 corner; x = -6 puts the last column at -1, and x = 20 the first just past the edge.
const PLACE kaPlaces[] = {
    {7, 4, "inside"},
    {-3, 4, "cut at the left"},
    {17, 4, "cut at the right"},
    {7, -2, "cut at the top"},
    {7, 12, "cut at the bottom"},
    {-4, -3, "top-left corner"},
    {18, 13, "bottom-right"},
    {-6, 4, "just off left"},
    {20, 4, "just off right"},
    {7, -5, "just off top"},
    {7, 15, "just off bottom"},
    {-100000, 50000, "far away"},
    {32767, -32768, "at the int16 range"},
};

TEST(BitmapSpritePut, DrawsOpaquePixelsOnlyAndClipsOnEverySide) {
    auto spr = SpriteOf(6, 5, kPicture);
    ASSERT_TRUE(spr);
    for (const PLACE& p : kaPlaces) {
        SCOPED_TRACE(p.pszWhat);
        GuardedBitmap g(20, 15);
        auto before = Pixels(g.bmp);
        g.bmp.Put(p.x, p.y, spr.get());
        // The oracle tests each pixel on its own, so it shares no clipping arithmetic with Put.
        EXPECT_EQ(Pixels(g.bmp), Expected(before, 20, 15, p.x, p.y, 6, 5, kPicture, 0,
                                          [](BYTE, BYTE s) { return s; }));
        EXPECT_TRUE(g.GuardsIntact());
    }
}

TEST(BitmapSpritePut, PlacesAtTheEndsOfTheIntRangeDrawNothing) {
    auto spr = SpriteOf(6, 5, kPicture);
    CBMP src(4, 3);
    src.Clear(9);
    // The minimum is written as a subtraction because 2147483648 does not fit an int.
    const int kMax = 2147483647, kMin = -2147483647 - 1;
    for (const PLACE& p : {PLACE{kMax, 0, "right"}, PLACE{kMin, 0, "left"}, PLACE{0, kMax, "below"},
                           PLACE{0, kMin, "above"}, PLACE{kMax, kMax, "corner"}}) {
        SCOPED_TRACE(p.pszWhat);
        GuardedBitmap g(20, 15);
        auto before = Pixels(g.bmp);
        // A table of zeros would turn any drawn pixel into 0, which differs from the 0x11 ground
        // and so would show.
        BYTE aTable[256] = {};
        g.bmp.Put(p.x, p.y, spr.get());
        g.bmp.Put(p.x, p.y, spr.get(), aTable);
        g.bmp.Put(p.x, p.y, &src);
        // Compared with the untouched picture and not with Expected, whose x + sx would itself
        // overflow at these places.
        EXPECT_EQ(Pixels(g.bmp), before);
        EXPECT_TRUE(g.GuardsIntact());
    }
}

TEST(BitmapSpritePut, TransparentPixelsNeverOverwrite) {
    std::vector<BYTE> holes(8 * 8, 0);
    // Index 9 is column 1 of row 1, the sprite's only opaque pixel.
    holes[9] = 3;
    auto spr = SpriteOf(8, 8, holes);
    CBMP bmp(8, 8);
    std::vector<BYTE> ground(64);
    // The ground runs from 100 to 163, so every pixel differs and a stray write or a shifted row
    // shows.
    std::iota(ground.begin(), ground.end(), 100);
    for (int y = 0; y < 8; ++y)
        std::copy(&ground[y * 8], &ground[y * 8 + 8], bmp.ppLine[y]);
    bmp.Put(0, 0, spr.get());
    ground[9] = 3;
    EXPECT_EQ(Pixels(bmp), ground);
}

TEST(BitmapSpritePut, TablePutMapsEveryPixelAndClips) {
    std::vector<BYTE> all(16 * 16);
    std::iota(all.begin(), all.end(), 0); // every index, with 0 the only transparent one
    auto spr = SpriteOf(16, 16, all);
    BYTE aTable[256];
    for (int i = 0; i < 256; ++i)
        aTable[i] = static_cast<BYTE>(255 - i);
    // Transparency goes by the source index, not by the mapped value: source 0 is skipped although
    // the table gives 255 for it, and source 255 is drawn as 0.
    auto fn = [&](BYTE, BYTE s) { return aTable[s]; };
    for (const PLACE& p : {PLACE{2, 1, "inside"}, PLACE{-9, -3, "top-left"},
                           PLACE{10, 8, "bottom-right"}, PLACE{-16, 0, "off"}}) {
        SCOPED_TRACE(p.pszWhat);
        GuardedBitmap g(20, 18);
        auto before = Pixels(g.bmp);
        g.bmp.Put(p.x, p.y, spr.get(), aTable);
        EXPECT_EQ(Pixels(g.bmp), Expected(before, 20, 18, p.x, p.y, 16, 16, all, 0, fn));
        EXPECT_TRUE(g.GuardsIntact());
    }
}

TEST(BitmapSpritePut, NothingToDrawWithLeavesThePicture) {
    GuardedBitmap g(10, 10);
    auto before = Pixels(g.bmp);
    // The cast picks the sprite overload, since a bare nullptr would fit the bitmap overload as
    // well.
    g.bmp.Put(0, 0, static_cast<const tagSSPR*>(nullptr));
    g.bmp.Put(0, 0, static_cast<const tagSSPR*>(nullptr), nullptr);
    // A sprite of no size is still a real object, so this covers a different case from the null
    // pointers above.
    auto empty = SpriteOf(0, 0, {});
    ASSERT_TRUE(empty);
    g.bmp.Put(3, 3, empty.get());
    EXPECT_EQ(Pixels(g.bmp), before);
    // A screen outside its lock has no rows: drawing must not touch anything.
    CBMP unlocked;
    auto spr = SpriteOf(6, 5, kPicture);
    unlocked.Put(0, 0, spr.get());
    EXPECT_EQ(unlocked.ppLine, nullptr);
}

TEST(BitmapSpritePut, TablePutWithoutATableDrawsPlain) {
    auto spr = SpriteOf(6, 5, kPicture);
    GuardedBitmap g(10, 10);
    auto before = Pixels(g.bmp);
    g.bmp.Put(1, 2, spr.get(), nullptr);
    EXPECT_EQ(Pixels(g.bmp),
              Expected(before, 10, 10, 1, 2, 6, 5, kPicture, 0, [](BYTE, BYTE s) { return s; }));
}

// A size of nothing or past 16384 a side is refused, and the bitmap it was asked of is left
// empty (its old pixels freed, no row pointing into them), so it is safe to use and to free.
TEST(BitmapCreate, ARefusedSizeLeavesAnEmptyBitmap) {
    // One size for each kind of refusal: zero, negative, and one past the limit. The bitmap starts
    // as 4 x 3 so that there are old pixels to give up.
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, -1}, std::pair{16385, 2}}) {
        CBMP bmp(4, 3);
        ASSERT_NE(bmp.ppLine, nullptr);
        EXPECT_EQ(bmp.Create(w, h), 0) << w << "x" << h;
        EXPECT_EQ(bmp.ppLine, nullptr);
        EXPECT_EQ(bmp.pBits, nullptr);
        EXPECT_EQ(bmp.nW, 0);
        EXPECT_EQ(bmp.nH, 0);
        bmp.Clear(7); // nothing to clear
        // A refusal is not final: the same object accepts a good size afterwards, and its new
        // pixels start at 0.
        EXPECT_EQ(bmp.Create(2, 2), 1);
        EXPECT_EQ(bmp.ppLine[1][1], 0);
    }
}

TEST(BitmapPut, CopiesAWholeBitmapClipped) {
    CBMP src(4, 3);
    // Fills the source with 1 to 12, all different and none equal to the 0x11 ground, so a
    // misplaced pixel cannot go unnoticed.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            src.ppLine[y][x] = static_cast<BYTE>(1 + y * 4 + x);
    std::vector<BYTE> srcPx = Pixels(src);
    for (const PLACE& p : {PLACE{1, 1, "inside"}, PLACE{-2, -1, "top-left"},
                           PLACE{7, 6, "bottom-right"}, PLACE{-4, 0, "off"}}) {
        SCOPED_TRACE(p.pszWhat);
        GuardedBitmap g(9, 8);
        auto before = Pixels(g.bmp);
        g.bmp.Put(p.x, p.y, &src);
        // No BYTE equals -1, so the oracle treats every source pixel as opaque, as a whole-bitmap
        // copy needs.
        EXPECT_EQ(Pixels(g.bmp), Expected(before, 9, 8, p.x, p.y, 4, 3, srcPx, -1,
                                          [](BYTE, BYTE s) { return s; }));
        EXPECT_TRUE(g.GuardsIntact());
    }
}

} // namespace
