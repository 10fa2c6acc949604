// Drawing a sprite by its dense copy (rows of indices and opacity bits) gives the same pixels
// as drawing it run by run, at every edge and in every merge width.
#include "draw_helpers.h"
#include "platform/core/spritecode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets how sprites are drawn for one test and puts the automatic choice back.
struct DRAWWAY {
    explicit DRAWWAY(SPRDRAW e) { SetSpriteDraw(e); }
    ~DRAWWAY() { SetSpriteDraw(SPRDRAW_AUTO); }
};

struct WAY {
    SPRDRAW e;
    const char* pszName;
};

std::vector<WAY> Ways() {
    std::vector<WAY> a = {{SPRDRAW_RUNS, "runs"}, {SPRDRAW_DENSE8, "8-byte merges"}};
    if (HasDense32())
        a.push_back({SPRDRAW_DENSE32, "32-byte merges"});
    return a;
}

// A 100 x 70 picture (100 is not a multiple of 8, 32 or 64): rows 0-9 wholly opaque, rows 10-19
// transparent in columns 40-79, a diagonal of holes elsewhere, and palette index 0 where
// (x + y) % 11 == 5, which is drawn when the transparent index is 255.
std::vector<BYTE> HandMade(int nTransparent) {
    const int w = 100, h = 70;
    std::vector<BYTE> px(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE v = static_cast<BYTE>(1 + (3 * x + 7 * y) % 200);
            if ((x + y) % 11 == 5)
                v = 0;
            if (y >= 10 && y < 20 && x >= 40 && x < 80)
                v = static_cast<BYTE>(nTransparent);
            else if (y >= 20 && (x * 3 + y) % 5 < 2)
                v = static_cast<BYTE>(nTransparent);
            px[y * w + x] = v;
        }
    return px;
}

TEST(SpriteDenseDraw, EveryWayDrawsTheSamePixelsClippedByOneToSixtyFivePixels) {
    const int w = 100, h = 70, bw = 160, bh = 120;
    struct PLACE {
        int x, y;
        std::string sWhat;
    };
    std::vector<PLACE> aPlace = {{30, 25, "inside"}, {-70, -60, "top-left corner"}};
    for (int c : {1, 63, 64, 65}) {
        aPlace.push_back({-c, 25, "left by " + std::to_string(c)});
        aPlace.push_back({bw - w + c, 25, "right by " + std::to_string(c)});
        aPlace.push_back({30, -c, "top by " + std::to_string(c)});
        aPlace.push_back({30, bh - h + c, "bottom by " + std::to_string(c)});
    }
    for (int nTransparent : {0, 255}) {
        const std::vector<BYTE> px = HandMade(nTransparent);
        for (const WAY& way : Ways()) {
            DRAWWAY d(way.e);
            auto spr = SpriteOf(w, h, px, nTransparent);
            ASSERT_TRUE(spr);
            if (way.e != SPRDRAW_RUNS) {
                // A forced dense way gives even a sprite of one long run a copy.
                EXPECT_GT(SpriteDenseBytes(spr.get()), 0u);
                EXPECT_EQ(SpriteDenseBytes(SpriteOf(640, 1, std::vector<BYTE>(640, 9)).get()),
                          640u + 80u + 8u);
            }
            for (const PLACE& p : aPlace) {
                SCOPED_TRACE(std::string(way.pszName) + ", " + p.sWhat + ", transparent " +
                             std::to_string(nTransparent));
                GuardedBitmap g(bw, bh);
                auto before = Pixels(g.bmp);
                g.bmp.Put(p.x, p.y, spr.get());
                EXPECT_EQ(Pixels(g.bmp), Expected(before, bw, bh, p.x, p.y, w, h, px, nTransparent,
                                                  [](BYTE, BYTE s) { return s; }));
                EXPECT_TRUE(g.GuardsIntact());
            }
        }
    }
}

// One row, written out: a 67-pixel sprite (two full 32-pixel merges and three pixels, or eight
// 8-pixel merges and three) whose opaque pixels are 1, 31..33, 40..47 (a whole 8-pixel merge),
// 64 and 66, drawn at x = -1 onto a 70-pixel row of 0x11.
TEST(SpriteDenseDraw, AWrittenOutRowCutByOneAtTheLeft) {
    std::vector<BYTE> px(67, 0);
    for (int x : {1, 31, 32, 33, 64, 66})
        px[x] = static_cast<BYTE>(x);
    for (int x = 40; x < 48; ++x)
        px[x] = static_cast<BYTE>(100 + x);
    std::vector<BYTE> want(70, kGround);
    want[0] = 1;
    want[30] = 31;
    want[31] = 32;
    want[32] = 33;
    for (int x = 39; x < 47; ++x)
        want[x] = static_cast<BYTE>(101 + x);
    want[63] = 64;
    want[65] = 66;
    for (const WAY& way : Ways()) {
        SCOPED_TRACE(way.pszName);
        DRAWWAY d(way.e);
        auto spr = SpriteOf(67, 1, px);
        GuardedBitmap g(70, 1);
        g.bmp.Put(-1, 0, spr.get());
        EXPECT_EQ(Pixels(g.bmp), want);
        EXPECT_TRUE(g.GuardsIntact());
    }
}

// The automatic choice: a copy for a sprite of many short runs, none for long runs over a wide
// picture. 64 x 2 with every other pixel opaque: 64 runs; its copy is 128 indices, 2 rows of 8
// mask bytes and 8 bytes of padding. 640 x 2, wholly opaque: 2 runs for 1280 pixels.
TEST(SpriteDenseDraw, ShortRunsGetACopyLongRunsDoNot) {
    std::vector<BYTE> dotted(128, 0);
    for (size_t i = 0; i < dotted.size(); i += 2)
        dotted[i] = 9;
    auto spr = SpriteOf(64, 2, dotted);
    ASSERT_TRUE(spr);
    EXPECT_EQ(SpriteDenseBytes(spr.get()), 152u);
    auto wide = SpriteOf(640, 2, std::vector<BYTE>(1280, 9));
    ASSERT_TRUE(wide);
    EXPECT_EQ(SpriteDenseBytes(wide.get()), 0u);
    GuardedBitmap g(64, 2);
    g.bmp.Put(0, 0, spr.get());
    std::vector<BYTE> want(128, kGround);
    for (size_t i = 0; i < want.size(); i += 2)
        want[i] = 9;
    EXPECT_EQ(Pixels(g.bmp), want);
}

} // namespace
