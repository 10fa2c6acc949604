// A swing always starts its animation from the beginning, whatever a previous swing left.
#include "hero/hero_fixture.h"

namespace {

using namespace herotest;

class SwingStartTest : public HeroTest {};

TEST_F(SwingStartTest, TheFirstSwingRewindsItsPoseBeforeItPlays) {
    // Pose 5 (four frames of two ticks) left three ticks in, as an interrupted swing leaves it.
    for (int k = 0; k < 3; ++k)
        pHero->apAni[5]->Draw(&bmp, 0, 0);
    Keys({DIK_SPACE});
    int nFiredAt = 0;
    for (int nFrame = 1; nFrame <= 10 && !nFiredAt; ++nFrame) {
        Frame();
        if (LiveShots() > 0)
            nFiredAt = nFrame;
    }
    // The shot leaves at frame 2 of the pose, its fifth draw from tick 0.
    EXPECT_EQ(nFiredAt, 5);
    EXPECT_EQ(pHero->nState, 5);
}

} // namespace
