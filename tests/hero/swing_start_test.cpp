// Swings and charge releases always start their poses from the beginning, whatever a previous
// attack left.
#include "hero/hero_fixture.h"

namespace {

using namespace herotest;

class SwingStartTest : public HeroTest {};

TEST_F(SwingStartTest, TheFirstSwingRewindsItsPoseBeforeItPlays) {
    // The first swing (four frames of two ticks) left three ticks in, as an interrupted swing
    // leaves it.
    for (int k = 0; k < 3; ++k)
        pHero->apAni[POSE_SWING_1]->Draw(&bmp, 0, 0);
    Keys({DIK_SPACE});
    int nFiredAt = 0;
    for (int nFrame = 1; nFrame <= 10 && !nFiredAt; ++nFrame) {
        Frame();
        if (LiveShots() > 0)
            nFiredAt = nFrame;
    }
    // The shot leaves at frame 2 of the pose, its fifth draw from tick 0.
    EXPECT_EQ(nFiredAt, 5);
    EXPECT_EQ(pHero->nState, POSE_SWING_1);
}

} // namespace

namespace {

using namespace herotest;

class ReleaseStartTest : public HeroTest {};

TEST_F(ReleaseStartTest, EachReleasePoseStartsFromTheBeginning) {
    // Two charge levels, then the key let go: the first release fires, then the second.
    Keys({DIK_SPACE});
    Frames(8 + 150);
    // The second release (six frames of one tick) left four ticks in by an earlier release.
    for (int k = 0; k < 4; ++k)
        pHero->apAni[POSE_RELEASE_2]->Draw(&bmp, 0, 0);
    int nBefore = LiveShots();
    Keys({});
    std::vector<int> firedAt;
    for (int nFrame = 1; nFrame <= 30; ++nFrame) {
        Frame();
        int n = LiveShots();
        if (n > nBefore)
            firedAt.push_back(nFrame);
        nBefore = n;
    }
    // Each release pose shows its fire frame 5 on its sixth draw, and the next pose starts on the
    // draw after the last of the one before.
    EXPECT_EQ(firedAt, (std::vector<int>{6, 12}));
}

} // namespace
