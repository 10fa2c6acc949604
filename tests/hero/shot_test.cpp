#include "hero/hero_fixture.h"

namespace {

using namespace herotest;

class ShotTest : public HeroTest {
  protected:
    CANI* Picture() { return pHero->apAni[PIC_SWING]; }
    // MoveDraw calls until the record goes idle, at most nMax.
    int FlightLength(CSHOT& shot, int nMax) {
        int n = 0;
        while (shot.bHits && n < nMax) {
            shot.MoveDraw(&bmp);
            ++n;
        }
        return n;
    }
};

struct STRAIGHT {
    int nDir;
    int dx, dy;
};
constexpr STRAIGHT kaStraight[] = {
    {1, -1, 1}, {2, 0, 1}, {3, 1, 1}, {4, -1, 0}, {6, 1, 0}, {7, -1, -1}, {8, 0, -1}, {9, 1, -1},
};

TEST_F(ShotTest, StraightCodesStepByTheKeypadTable) {
    for (const STRAIGHT& c : kaStraight) {
        SCOPED_TRACE(c.nDir);
        CSHOT shot;
        ASSERT_EQ(shot.Fire(100, 80, c.nDir, 120, 7, Picture(), 1, 0, 0), 1);
        EXPECT_EQ(shot.bKind, SHOT_STRAIGHT);
        EXPECT_EQ(shot.nPower, 7);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shot.nX10, 1000 + i * 120 * c.dx);
            EXPECT_EQ(shot.nY10, 800 + i * 120 * c.dy);
            bmp.Clear(kBackground);
            shot.MoveDraw(&bmp);
            // Drawn where it was, then moved.
            EXPECT_EQ(bmp.ppLine[80 + i * 12 * c.dy][100 + i * 12 * c.dx], kShotColour);
        }
    }
}

TEST_F(ShotTest, ForwardShotIsDrawnLastAt380AndRetiredThere) {
    CSHOT shot;
    ASSERT_EQ(shot.Fire(100, 80, 6, 100, 5, Picture(), 1, 0, 0), 1);
    // 100, 110, ... 380: 29 draws, the last one beyond 370 retires it.
    EXPECT_EQ(FlightLength(shot, 100), 29);
    EXPECT_EQ(shot.pAni, nullptr);
}

struct RANGE {
    int x, y, nDir;
    int nDraws;
};
// Each side of the range: the first draw past it is the last.
constexpr RANGE kaRange[] = {
    {0, 80, 4, 7},    // 0, -10, ... -60
    {100, 0, 8, 7},   // y to -60
    {100, 200, 2, 7}, // y 200 ... 260
    {365, 80, 6, 2},  // 365, 375
};

TEST_F(ShotTest, ShotsLeaveTheRangeOnEverySide) {
    for (const RANGE& c : kaRange) {
        SCOPED_TRACE(c.nDir);
        CSHOT shot;
        ASSERT_EQ(shot.Fire(c.x, c.y, c.nDir, 100, 5, Picture(), 1, 0, 0), 1);
        EXPECT_EQ(FlightLength(shot, 100), c.nDraws);
    }
}

struct AIMED {
    int tx, ty;
    int nKind;
};
constexpr AIMED kaAimed[] = {
    {100, 10, SHOT_ALONG_Y},  // straight up: y axis
    {160, 140, SHOT_ALONG_Y}, // |dx| = |dy|: the tie goes to y
    {200, 110, SHOT_ALONG_X}, // shallow: x axis
    {40, 60, SHOT_ALONG_X},   // shallow, up and back
    {90, 0, SHOT_ALONG_Y},    // steep, up and back
};

TEST_F(ShotTest, AimedShotsFollowTheLineToTheTarget) {
    for (const AIMED& c : kaAimed) {
        SCOPED_TRACE(std::to_string(c.tx) + "," + std::to_string(c.ty));
        CSHOT shot;
        ASSERT_EQ(shot.Fire(100, 80, 0, 10, 5, Picture(), 1, c.tx, c.ty), 1);
        EXPECT_EQ(shot.bKind, c.nKind);
        // One pixel a frame along the longer axis: after that many frames it is at the target.
        int dx = c.tx - 100, dy = c.ty - 80;
        int nSteps = std::max(std::abs(dx), std::abs(dy));
        for (int i = 0; i < nSteps; ++i) {
            shot.MoveDraw(&bmp);
            // Never farther than a pixel from the true line.
            double t = double(i + 1) / nSteps;
            EXPECT_NEAR(shot.nX10 / 10.0, 100 + dx * t, 1.0) << i;
            EXPECT_NEAR(shot.nY10 / 10.0, 80 + dy * t, 1.0) << i;
        }
        EXPECT_NEAR(shot.nX10 / 10, c.tx, 1);
        EXPECT_NEAR(shot.nY10 / 10, c.ty, 1);
        if (dx == 0) {
            EXPECT_EQ(shot.nX10, 1000);
        }
    }
}

TEST_F(ShotTest, AimedShotFliesOnPastItsTarget) {
    CSHOT shot;
    ASSERT_EQ(shot.Fire(100, 80, 0, 100, 5, Picture(), 1, 120, 80), 1);
    for (int i = 0; i < 5; ++i)
        shot.MoveDraw(&bmp);
    EXPECT_EQ(shot.nX10, 1500);
    EXPECT_EQ(shot.nY10, 800);
    EXPECT_NE(shot.bHits, 0);
}

TEST_F(ShotTest, RefusalsAndDirectionsThatLeaveTheRecordIdle) {
    struct CASE {
        int nDir, nHits, nResult;
    };
    // 5 and negative codes are accepted without flying; 10 and more are refused; no hits, no shot.
    const CASE aCase[] = {{5, 1, 1}, {-1, 1, 1}, {10, 1, 0}, {57, 1, 0}, {6, 0, 1}};
    for (const CASE& c : aCase) {
        SCOPED_TRACE(c.nDir);
        CSHOT shot;
        EXPECT_EQ(shot.Fire(100, 80, c.nDir, 100, 5, Picture(), c.nHits, 0, 0), c.nResult);
        EXPECT_EQ(shot.bHits, 0);
        shot.MoveDraw(&bmp);
        EXPECT_EQ(shot.nX10, 1000 * c.nResult);
    }
}

TEST_F(ShotTest, BusyRecordRefusesAndPoolTakesTheFirstIdleRecord) {
    CSHOT** apPool = pHero->apShot;
    for (int i = 0; i < SHOT_POOL; ++i)
        ASSERT_EQ(FireShot(apPool, 10 + i, 80, 6, 100, 5, Picture(), 2, 0, 0), 1) << i;
    EXPECT_EQ(apPool[7]->Fire(0, 0, 6, 100, 5, Picture(), 1, 0, 0), 0);
    EXPECT_EQ(FireShot(apPool, 0, 0, 6, 100, 5, Picture(), 1, 0, 0), 0);
    EXPECT_EQ(LiveShots(), 50);
    apPool[7]->Strike();
    apPool[7]->Strike();
    EXPECT_EQ(apPool[7]->bHits, 0);
    EXPECT_EQ(FireShot(apPool, 200, 80, 6, 100, 5, Picture(), 1, 0, 0), 1);
    EXPECT_EQ(apPool[7]->nX10, 2000);
    // Code 5 stops the scan at the first idle record without flying.
    apPool[3]->Strike();
    apPool[3]->Strike();
    EXPECT_EQ(FireShot(apPool, 0, 0, 5, 100, 5, Picture(), 1, 0, 0), 1);
    EXPECT_EQ(LiveShots(), 49);
    EXPECT_EQ(FireShot(apPool, 0, 0, 12, 100, 5, Picture(), 1, 0, 0), 0);
}

TEST_F(ShotTest, StrikeSpendsHitsAndKeepsThePictureUntilStruckIdle) {
    CSHOT shot;
    ASSERT_EQ(shot.Fire(100, 80, 6, 100, 5, Picture(), 2, 0, 0), 1);
    shot.Strike();
    EXPECT_EQ(shot.bHits, 1);
    shot.Strike();
    EXPECT_EQ(shot.bHits, 0);
    EXPECT_NE(shot.pAni, nullptr);
    shot.MoveDraw(&bmp); // idle: neither drawn nor moved
    EXPECT_EQ(shot.nX10, 1000);
    shot.Strike();
    EXPECT_EQ(shot.pAni, nullptr);
}

TEST_F(ShotTest, BoxIsTheSpriteBoxAtThePixelPosition) {
    const HITBOX kField = {-2000, -2000, 2000, 2000};
    CSHOT shot;
    ASSERT_EQ(shot.Fire(-3, 80, 6, 15, 5, Picture(), 1, 0, 0), 1);
    shot.MoveDraw(&bmp); // -30 + 15 tenths: pixel -1, truncated toward zero (not -2)
    shot.UpdateBox(pHero->pHitTable);
    EXPECT_EQ(shot.rcBox.left, -1);
    EXPECT_EQ(shot.rcBox.right, 2);
    EXPECT_EQ(shot.rcBox.top, 80);
    EXPECT_EQ(shot.rcBox.bottom, 83);
    // A frame whose sprite the table lacks gives a box that touches nothing.
    HITTABLE empty;
    shot.UpdateBox(&empty);
    EXPECT_FALSE(BoxesTouch(shot.rcBox, kField));
    shot.UpdateBox(nullptr);
    EXPECT_FALSE(BoxesTouch(shot.rcBox, kField));
}

TEST_F(ShotTest, ShotWithoutPictureFliesAndRetires) {
    CSHOT shot;
    ASSERT_EQ(shot.Fire(300, 80, 6, 100, 5, nullptr, 1, 0, 0), 1);
    shot.UpdateBox(pHero->pHitTable);
    EXPECT_EQ(FlightLength(shot, 100), 9);
}

} // namespace
