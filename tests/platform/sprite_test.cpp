// The sprite encoding: round trips, and refusal of every malformed byte string.
#include "platform/core/sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// Lets unique_ptr free a sprite through ReleaseSpr instead of delete. unique_ptr does not call it
// for a null pointer.
struct SprDeleter {
    void operator()(tagSSPR* p) const { ReleaseSpr(p); }
};
using SprPtr = std::unique_ptr<tagSSPR, SprDeleter>;

// Gives an empty pointer when MakeSprite refuses the bytes, so the tests check refusal by its
// truth value.
SprPtr Make(const std::vector<BYTE>& bytes) {
    return SprPtr(MakeSprite(bytes.data(), bytes.size()));
}

// The share is a percentage: 0 gives no transparent pixel and 100 gives nothing else. Opaque
// pixels run from 1 to 255 and never take the transparent index 0. A fixed seed gives the same
// picture on each run.
std::vector<BYTE> RandomPicture(int w, int h, unsigned seed, int nTransparentShare) {
    std::mt19937 gen(seed);
    std::vector<BYTE> px(static_cast<size_t>(w) * h);
    for (auto& p : px)
        p = static_cast<int>(gen() % 100) < nTransparentShare ? 0
                                                              : static_cast<BYTE>(gen() % 255 + 1);
    return px;
}

TEST(SpriteEncoding, RoundTripsPicturesOfEveryShape) {
    struct CASE {
        int w, h, share;
    };
    // Pictures without pixels are valid too. An empty vector's data() may be null, so null pixels
    // must be accepted here, though a 1x1 picture with null is refused.
    const CASE aCase[] = {{1, 1, 0},  {1, 1, 100}, {7, 3, 50}, {64, 48, 30}, {300, 2, 90},
                          {5, 40, 0}, {0, 0, 0},   {0, 5, 0},  {9, 0, 0},    {33, 17, 100}};
    unsigned seed = 1;
    for (const CASE& c : aCase) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " share " << c.share);
        auto px = RandomPicture(c.w, c.h, seed++, c.share);
        auto enc = EncodeSprite(c.w, c.h, px.data(), 0);
        // An empty result means refusal, so even a 0x0 picture has to encode to some bytes.
        ASSERT_FALSE(enc.empty());
        auto spr = Make(enc);
        ASSERT_TRUE(spr);
        EXPECT_EQ(spr->nW, c.w);
        EXPECT_EQ(spr->nH, c.h);
        std::vector<BYTE> back;
        ASSERT_TRUE(DecodeSprite(spr.get(), 0, back));
        EXPECT_EQ(back, px);
    }
}

// The index given to DecodeSprite fills the holes and need not be the one encoded with. 9 does not
// occur in the picture, so each 9 in the result marks a hole, and index 0 comes back as an
// ordinary colour.
TEST(SpriteEncoding, TransparentIndexIsTheCallersChoice) {
    const std::vector<BYTE> px = {7, 0, 7, 3, 3, 0};
    auto spr = Make(EncodeSprite(3, 2, px.data(), 7));
    ASSERT_TRUE(spr);
    std::vector<BYTE> back;
    ASSERT_TRUE(DecodeSprite(spr.get(), 9, back));
    EXPECT_EQ(back, (std::vector<BYTE>{9, 0, 9, 3, 3, 0}));
    // Outside 0..255 nothing is transparent.
    auto all = Make(EncodeSprite(3, 2, px.data(), -1));
    ASSERT_TRUE(all);
    ASSERT_TRUE(DecodeSprite(all.get(), 9, back));
    EXPECT_EQ(back, px);
}

// Both pictures have 10000 pixels. The clear one may spend fewer than 10 bytes a row on structure;
// the full one stores each pixel and its structure on top.
TEST(SpriteEncoding, TransparentPixelsCostNoBytes) {
    std::vector<BYTE> clear(100 * 100, 0);
    std::vector<BYTE> full(100 * 100, 5);
    auto a = EncodeSprite(100, 100, clear.data(), 0);
    auto b = EncodeSprite(100, 100, full.data(), 0);
    EXPECT_LT(a.size(), 1000u);
    EXPECT_GT(b.size(), 10000u);
}

TEST(SpriteEncoding, RefusesSizesOutOfRange) {
    // One byte is enough because a size must be refused before any pixel is read.
    BYTE px = 1;
    EXPECT_TRUE(EncodeSprite(-1, 1, &px, 0).empty());
    EXPECT_TRUE(EncodeSprite(1, -1, &px, 0).empty());
    EXPECT_TRUE(EncodeSprite(40000, 1, &px, 0).empty());
    EXPECT_TRUE(EncodeSprite(1, 1, nullptr, 0).empty());
}

// Every truncation and every single-byte change of the structure must be refused or give a
// sprite that decodes within its own size.
TEST(SpriteEncoding, RefusesEveryTruncation) {
    auto px = RandomPicture(13, 9, 77, 40);
    auto enc = EncodeSprite(13, 9, px.data(), 0);
    for (size_t n = 0; n < enc.size(); ++n) {
        std::vector<BYTE> cut(enc.begin(), enc.begin() + n);
        EXPECT_FALSE(Make(cut)) << "length " << n;
    }
    // The length must match exactly, so one byte too many is refused like one too few.
    std::vector<BYTE> longer = enc;
    longer.push_back(0);
    EXPECT_FALSE(Make(longer));
    EXPECT_EQ(MakeSprite(nullptr, 10), nullptr);
}

TEST(SpriteEncoding, CorruptedStructureIsRefusedOrStaysInside) {
    auto px = RandomPicture(11, 7, 5, 50);
    auto enc = EncodeSprite(11, 7, px.data(), 0);
    int nRefused = 0;
    for (size_t i = 0; i < enc.size(); ++i) {
        // The lowest bit, the highest bit and all bits: each XOR is sure to change the byte.
        for (BYTE flip : {0x01, 0x80, 0xFF}) {
            auto bad = enc;
            bad[i] ^= flip;
            auto spr = Make(bad);
            if (!spr) {
                ++nRefused;
                continue;
            }
            // Accepted changes (pixels, a skip, a wider width) still describe a whole sprite.
            EXPECT_EQ(spr->nH, 7);
            std::vector<BYTE> back;
            ASSERT_TRUE(DecodeSprite(spr.get(), 0, back));
            // The width may be one of the changed values, so the expected size follows the
            // sprite's own nW.
            EXPECT_EQ(back.size(), static_cast<size_t>(spr->nW) * 7);
        }
    }
    // Without this, a MakeSprite that accepted every change could pass.
    EXPECT_GT(nRefused, 0);
}

TEST(SpriteEncoding, RefusesNegativeSizesAndWrongTotal) {
    BYTE px[4] = {1, 2, 3, 4};
    auto enc = EncodeSprite(2, 2, px, 0);
    auto bad = enc;
    // Byte 1 is the high byte of the 16-bit width: 2 becomes 0x8002, which is -32766.
    bad[1] = 0x80; // width negative
    EXPECT_FALSE(Make(bad));
    bad = enc;
    // The stored total is now off by one while the vector's length is unchanged, so the two
    // disagree.
    bad[4] ^= 1; // total size
    EXPECT_FALSE(Make(bad));
}

} // namespace
