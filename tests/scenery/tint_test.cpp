// Tint tables: every colour turned into its grey level, shifted, capped at 255 and mapped to the
// nearest colour of the same map.
#include "scenery/tint.h"
#include "scenery_fixture.h"

#include <algorithm>

namespace {

// The nearest colour by definition: least squared distance, lowest index among equals.
int Nearest(const PALETTE& pal, int r, int g, int b) {
    int nBest = 0;
    long nBestD = -1;
    for (int i = 0; i < 256; ++i) {
        const long dr = pal[i].peRed - r, dg = pal[i].peGreen - g, db = pal[i].peBlue - b;
        const long d = dr * dr + dg * dg + db * db;
        if (nBestD < 0 || d < nBestD) {
            nBestD = d;
            nBest = i;
        }
    }
    return nBest;
}

// Colours in the low half, a coarse grey ramp and a few reds in the high half.
PALETTE TintPalette() {
    PALETTE pal(256);
    for (int i = 0; i < 128; ++i)
        pal[i] = PALENTRY{BYTE((i * 53) & 0xFF), BYTE((i * 97 + 31) & 0xFF),
                          BYTE((i * 151 + 7) & 0xFF), 0};
    for (int i = 0; i < 96; ++i) {
        const BYTE v = static_cast<BYTE>(i * 255 / 95);
        pal[128 + i] = PALENTRY{v, v, v, 0};
    }
    for (int i = 0; i < 32; ++i)
        pal[224 + i] = PALENTRY{255, BYTE(i * 8), BYTE(i * 8), 0};
    pal[0] = {0, 0, 0, 0};
    pal[5] = {255, 255, 255, 0};
    pal[6] = {100, 100, 100, 0};
    return pal;
}

class TintTest : public SceneryTest {
  protected:
    void SetUp() override {
        SceneryTest::SetUp();
        pal = TintPalette();
        ASSERT_TRUE(gpRgbMap->Load(WriteMap("tint.RGB", pal).c_str()));
    }
    PALETTE pal;
};

TEST_F(TintTest, ZeroOffsetsMapEveryColourToTheNearestGreyOfItsOwnLevel) {
    CTINT tint;
    tint.Build(gpRgbMap, 0, 0, 0);
    for (int i = 0; i < 256; ++i) {
        const int g = (30 * pal[i].peRed + 59 * pal[i].peGreen + 11 * pal[i].peBlue) / 100;
        ASSERT_EQ(tint.GetTable()[i], Nearest(pal, g, g, g)) << "entry " << i;
    }
    // The greys of the ramp are their own nearest grey.
    for (int i = 128; i < 224; ++i)
        EXPECT_EQ(pal[tint.GetTable()[i]].peRed, pal[i].peRed) << "entry " << i;
}

TEST_F(TintTest, RedOffsetShiftsTheGreyAndCapsEachComponentAt255) {
    CTINT tint;
    tint.Build(gpRgbMap, 100, 0, 0);
    for (int i = 0; i < 256; ++i) {
        const int g = (30 * pal[i].peRed + 59 * pal[i].peGreen + 11 * pal[i].peBlue) / 100;
        ASSERT_EQ(tint.GetTable()[i], Nearest(pal, std::min(g + 100, 255), g, g)) << "entry " << i;
    }
    // White asks for white again: the red component is capped.
    EXPECT_EQ(tint.GetTable()[5], 5);
    // Black becomes the colour nearest to (100, 0, 0), not a grey.
    EXPECT_EQ(tint.GetTable()[0], Nearest(pal, 100, 0, 0));
    EXPECT_NE(pal[tint.GetTable()[0]].peRed, pal[tint.GetTable()[0]].peGreen);
}

TEST_F(TintTest, WhiteOffsetsTurnBlackIntoGrey100) {
    CTINT tint;
    tint.Build(gpRgbMap, 100, 100, 100);
    EXPECT_EQ(tint.GetTable()[0], 6);
    EXPECT_EQ(tint.GetTable()[5], 5);
}

TEST_F(TintTest, TableBeforeTheFirstBuildKeepsEveryColour) {
    CTINT tint;
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(tint.GetTable()[i], i);
}

TEST_F(TintTest, RebuildFollowsANewColourMap) {
    CTINT tint;
    tint.Build(gpRgbMap, 100, 0, 0);
    PALETTE grey(256);
    for (int i = 0; i < 256; ++i)
        grey[i] = PALENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
    ASSERT_TRUE(gpRgbMap->Load(WriteMap("grey.RGB", grey).c_str()));
    tint.Build(gpRgbMap, 0, 0, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(tint.GetTable()[i], i) << "entry " << i;
}

} // namespace
