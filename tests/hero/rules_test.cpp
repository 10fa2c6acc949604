// The hero's timings and thresholds frame by frame: aimed flight paths, the frames attacks fire
// on, the charge sound, what the guard and a release clear, the back tilt unwinding, the hold
// count of a new direction, the fade level and the flash, the effects of a shot, the guard's push
// at the left edge, contact on an edge line and the end of the death fall.
#include "hero/hero_fixture.h"

#include <sys/stat.h>

namespace {

using namespace herotest;

class HeroRulesTest : public HeroTest {
  protected:
    // One frame; the number of pool records that went from idle to flying in it, which is the
    // number of shots fired (a record retired this frame is refilled at the earliest next frame).
    int FiredInFrame() {
        std::array<bool, SHOT_POOL> abIdle{};
        for (int i = 0; i < SHOT_POOL; ++i)
            abIdle[i] = pHero->apShot[i]->bHits == 0;
        Frame();
        int n = 0;
        for (int i = 0; i < SHOT_POOL; ++i)
            n += abIdle[i] && pHero->apShot[i]->bHits != 0;
        return n;
    }
    // Frames counted from 0; each shot fired adds the number of its frame.
    std::vector<int> FireFrames(int nFrames) {
        std::vector<int> a;
        for (int k = 0; k < nFrames; ++k)
            for (int n = FiredInFrame(); n > 0; --n)
                a.push_back(k);
        return a;
    }
    // The number of wave effects started since the last call.
    int TakeWaves() {
        int n = 0;
        for (const auto& e : headless::Events())
            n += e.find("\"event\":\"wave\"") != std::string::npos;
        headless::ClearEvents();
        return n;
    }
    // Whether an effect slot plays a clone of the given pack animation.
    bool FxOf(int nSlot, int nPackAni) const {
        return pHero->apFx[nSlot] && pHero->apFx[nSlot]->ppFrame == table.apAni[nPackAni]->ppFrame;
    }
};

// Aimed shots from (100, 80) at one pixel a frame: the shorter axis steps only on the frames
// where its accumulated distance exceeds the longer distance.
struct PATHCASE {
    int tx, ty;
    std::vector<std::pair<int, int>> path; // tenths after each move
};

TEST_F(HeroRulesTest, AimedShotsStepTheShorterAxisOnlyPastTheLongerDistance) {
    const PATHCASE aCase[] = {
        // dx 3, dy 1: the error starts at 1 and passes 3 on the third and sixth moves.
        {103, 81, {{1010, 800}, {1020, 800}, {1030, 810}, {1040, 810}, {1050, 810}, {1060, 820}}},
        // dx 1, dy 4: steep; the error starts at 2 and passes 4 on the third move.
        {101, 84, {{1000, 810}, {1000, 820}, {1010, 830}, {1010, 840}}},
        // Back and up: the same line mirrored.
        {97, 79, {{990, 800}, {980, 800}, {970, 790}}},
    };
    for (const PATHCASE& c : aCase) {
        SCOPED_TRACE(std::to_string(c.tx) + "," + std::to_string(c.ty));
        CSHOT shot;
        ASSERT_EQ(shot.Fire(100, 80, 0, 10, 5, pHero->apAni[PIC_SWING], 1, c.tx, c.ty), 1);
        std::vector<std::pair<int, int>> path;
        for (size_t i = 0; i < c.path.size(); ++i) {
            shot.MoveDraw(&bmp);
            path.emplace_back(shot.nX10, shot.nY10);
        }
        EXPECT_EQ(path, c.path);
    }
}

TEST_F(HeroRulesTest, BackTiltUnwindsThroughLevelBeforeTheForwardBank) {
    std::vector<int> states;
    Keys({DIK_LEFT});
    for (int i = 0; i < 2; ++i) {
        Frame();
        states.push_back(pHero->nState);
    }
    // Right during the back tilt: animation 3 plays backward from tick 2, is back at its
    // start on the second draw, and the step after that levels the hero; then the forward tilt.
    Keys({DIK_RIGHT});
    for (int i = 0; i < 4; ++i) {
        Frame();
        states.push_back(pHero->nState);
    }
    EXPECT_EQ(states, (std::vector<int>{POSE_TILT_BACK, POSE_TILT_BACK, POSE_TILT_BACK,
                                        POSE_TILT_BACK, POSE_LEVEL, POSE_TILT_FORWARD}));
}

TEST_F(HeroRulesTest, ANewDirectionCountsItsHeldFramesFromNothing) {
    // Five frames down leave four held frames counted; turning right starts the count again,
    // so the forward direction fills both entries only on its ninth frame.
    Keys({DIK_DOWN});
    Frames(5);
    ASSERT_EQ(gbLastDir, 2);
    Keys({DIK_RIGHT});
    Frames(8);
    EXPECT_EQ(gbPrevDir, 2);
    EXPECT_EQ(gbLastDir, 6);
    Frame();
    EXPECT_EQ(gbPrevDir, 6);
    EXPECT_EQ(gbLastDir, 6);
}

TEST_F(HeroRulesTest, ReleaseShotsLeaveAtTheFifthFrameOfEachReleaseAnimation) {
    Keys({DIK_SPACE});
    Frames(8 + 300); // the swing, then charging up to level 3
    ASSERT_EQ(pHero->nCharge, 3);
    Keys({});
    // Releases of six one-tick frames: fired on the draw of tick 5 of animations 10, 11, 12.
    EXPECT_EQ(FireFrames(30), (std::vector<int>{5, 11, 17}));
    EXPECT_EQ(pHero->bMode, MODE_FREE);
}

struct SPECIALTIME {
    int nPrev, nLast, nLevel;
    std::vector<int> frames;
};

TEST_F(HeroRulesTest, SpecialsFireOnTheirFramesFromTheStepTheyStart) {
    const SPECIALTIME aCase[] = {
        {4, 6, 1, {4, 4}},       // special 2: two shots at frame 4
        {6, 6, 2, {4, 5, 6, 7}}, // special 3: one at each frame from 4 to the last
        {8, 2, 3, {5, 5, 5}},    // special 4: three shots at frame 5
        {6, 2, 1, {}},           // special 1: melee only
        {4, 6, 1, {4, 4}},       // special 2 again: its animation starts over
    };
    for (const SPECIALTIME& c : aCase) {
        SCOPED_TRACE(std::to_string(c.nPrev) + std::to_string(c.nLast));
        pHero->SetPos(100, 80);
        pHero->nLevel = static_cast<signed char>(c.nLevel);
        pHero->nGp = 40;
        gbPrevDir = static_cast<BYTE>(c.nPrev);
        gbLastDir = static_cast<BYTE>(c.nLast);
        Keys({DIK_LSHIFT});
        EXPECT_EQ(FireFrames(1), std::vector<int>{});
        ASSERT_EQ(pHero->bMode, MODE_SPECIAL);
        Keys({});
        std::vector<int> frames = FireFrames(11);
        for (int& n : frames)
            n += 1;
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(pHero->bMode, MODE_FREE);
        Frames(30); // every shot leaves the range
    }
}

class HeroChargeSoundTest : public HeroRulesTest {
  protected:
    void SetUp() override {
        // The charge sound is loaded when the character is made.
        ASSERT_EQ(mkdir((dir / "wave").c_str(), 0777), 0);
        std::ofstream(dir / "wave/Vantre \xEA\xB8\xB0\xEB\xAA\xA8\xEC\x9C\xBC\xEA\xB8\xB0.wav")
            << "RIFF";
        HeroRulesTest::SetUp();
    }
};

TEST_F(HeroChargeSoundTest, EachChargeLevelPlaysTheChargeSoundOnce) {
    ASSERT_NE(pHero->pChargeWave, nullptr);
    Keys({DIK_SPACE});
    Frames(8);
    TakeWaves();
    std::vector<int> soundAt;
    for (int nStep = 1; nStep <= 400; ++nStep) {
        Frame();
        for (int n = TakeWaves(); n > 0; --n)
            soundAt.push_back(nStep);
    }
    EXPECT_EQ(soundAt, (std::vector<int>{51, 142, 233}));
}

TEST_F(HeroRulesTest, ReleaseClearsTheChargeCountSoTheNextChargeStartsAfresh) {
    // Let go at level 0 after 20 steps and at level 1 after 60 (9 steps toward level 2).
    for (int nHold : {20, 60}) {
        SCOPED_TRACE(nHold);
        Keys({DIK_SPACE});
        Frames(8 + nHold);
        Keys({});
        Frames(12); // any release plays out
        ASSERT_EQ(pHero->bMode, MODE_FREE);
        EXPECT_EQ(pHero->nChargeTime, 0);
        Keys({DIK_SPACE});
        Frames(8);
        int nLevelAt = 0;
        for (int nStep = 1; nStep <= 60 && !nLevelAt; ++nStep) {
            Frame();
            if (pHero->nCharge == 1)
                nLevelAt = nStep;
        }
        EXPECT_EQ(nLevelAt, 51);
        Keys({});
        Frames(30);
    }
}

TEST_F(HeroRulesTest, GuardDropsAPressQueuedDuringASwing) {
    Keys({DIK_SPACE});
    Frame();
    Keys({});
    Frame();
    Keys({DIK_SPACE});
    Frame(); // too early in the swing: queued
    ASSERT_EQ(pHero->bQueued, 1);
    Keys({DIK_LMENU});
    Frame();
    ASSERT_EQ(pHero->bMode, MODE_GUARD);
    EXPECT_EQ(pHero->bQueued, 0);
    Keys({});
    EXPECT_EQ(FireFrames(10), std::vector<int>{});
    EXPECT_EQ(pHero->bMode, MODE_FREE);
    EXPECT_EQ(pHero->nState, POSE_LEVEL);
}

struct FADELEVEL {
    int nVis;
    int nDrawer; // 15 x (nVis x 16 / 100) / 16 for the opaque body piece
};

TEST_F(HeroRulesTest, SeeThroughHeroIsDrawnAtSixteenthsOfItsVisibility) {
    const FADELEVEL aCase[] = {
        {99, 14}, // fade 15
        {81, 11}, // fade 12
        {50, 7},  // fade 8
        {13, 1},  // fade 2
        {7, 0},   // fade 1
    };
    for (const FADELEVEL& c : aCase) {
        SCOPED_TRACE(c.nVis);
        for (auto& p : gapTrans) {
            delete p;
            p = new CTRANS;
        }
        pHero->nVis = pHero->nVisTarget = static_cast<short>(c.nVis);
        pHero->Draw(&bmp, &tintB);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(gapTrans[k]->nA, k == c.nDrawer ? k : -1) << "drawer " << k;
    }
}

TEST_F(HeroRulesTest, FlashWaitsWhileTheHeroIsSeeThrough) {
    pHero->bFlash = 20;
    pHero->nVis = pHero->nVisTarget = 80;
    for (int i = 0; i < 3; ++i)
        pHero->Draw(&bmp, &tintB);
    EXPECT_EQ(pHero->bFlash, 20);
    pHero->nVis = pHero->nVisTarget = 100;
    pHero->Draw(&bmp, &tintB);
    EXPECT_EQ(pHero->bFlash, 19);
    pHero->bFlash = 0;
    pHero->Draw(&bmp, &tintB);
    EXPECT_EQ(pHero->bFlash, 0);
}

TEST_F(HeroRulesTest, OnlyAStruckShotLeavesTheStruckEffect) {
    Keys({DIK_LMENU});
    pHero->Step(); // guarding at (100, 80): body 100..119 x 80..89
    ASSERT_EQ(pHero->nState, POSE_GUARD);
    ASSERT_EQ(FireShot(apEnemyShot.data(), 125, 82, 6, 0, 8, table.apAni[0], 1, 0, 0), 1);
    EXPECT_EQ(pHero->HitByShots(apEnemyShot.data(), table.pHitTable, &table), 0);
    EXPECT_EQ(LiveFx(), 1);
    EXPECT_TRUE(FxOf(0, 10));
    pHero->ClearFx();

    Keys({});
    pHero->nState = POSE_LEVEL;
    pHero->SetPos(100, 80); // the guard pushed it back
    pHero->Step();
    ASSERT_EQ(FireShot(apEnemyShot.data(), 112, 83, 6, 0, 8, table.apAni[0], 1, 0, 0), 1);
    EXPECT_EQ(pHero->HitByShots(apEnemyShot.data(), table.pHitTable, &table), 1);
    EXPECT_EQ(LiveFx(), 1);
    EXPECT_TRUE(FxOf(0, 5));
    EXPECT_EQ(pHero->anFxX[0], 112);
    EXPECT_EQ(pHero->anFxY[0], 83);
}

TEST_F(HeroRulesTest, GuardPushesBackOnlyFromBeyondTenPixels) {
    const std::pair<int, int> aCase[] = {{10, 10}, {11, 1}, {100, 90}};
    for (const auto& c : aCase) {
        SCOPED_TRACE(c.first);
        pHero->SetPos(c.first, 80);
        pHero->bMode = MODE_FREE;
        pHero->nState = POSE_LEVEL;
        Keys({DIK_LMENU});
        pHero->Step();
        ASSERT_EQ(pHero->nState, POSE_GUARD);
        const short x = static_cast<short>(c.first);
        EXPECT_EQ(pHero->Hit({short(x + 19), 82, short(x + 30), 86}, 80, &table), HIT_ABSORBED);
        EXPECT_EQ(pHero->nX, c.second);
        pHero->ClearFx();
    }
}

TEST_F(HeroRulesTest, BoxesThatShareOnlyAnEdgeLineTouch) {
    // Body 100..119 x 80..89; each box reaches it on one edge line only, or misses it by one.
    const std::pair<HITBOX, int> aCase[] = {
        {{90, 82, 100, 86}, HIT_STRUCK},  {{90, 82, 99, 86}, HIT_NONE},   // left edge
        {{119, 82, 125, 86}, HIT_STRUCK}, {{120, 82, 125, 86}, HIT_NONE}, // right edge
        {{105, 70, 110, 80}, HIT_STRUCK}, {{105, 70, 110, 79}, HIT_NONE}, // top edge
        {{105, 89, 110, 95}, HIT_STRUCK}, {{105, 90, 110, 95}, HIT_NONE}, // bottom edge
    };
    for (const auto& c : aCase) {
        SCOPED_TRACE(std::to_string(c.first.left) + "," + std::to_string(c.first.top) + " " +
                     std::to_string(c.first.right) + "," + std::to_string(c.first.bottom));
        pHero->SetPos(100, 80);
        pHero->bStagger = 0;
        pHero->nState = POSE_LEVEL;
        pHero->Step();
        EXPECT_EQ(pHero->Hit(c.first, 1, &table), c.second);
    }
}

TEST_F(HeroRulesTest, GuardTakesBoxesReachingTheFrontEdgeWithinTheBodysHeight) {
    // Guarding at (100, 80): body 100..119 x 80..89.
    const std::pair<HITBOX, int> aCase[] = {
        {{119, 70, 130, 80}, HIT_ABSORBED},
        {{119, 70, 130, 79}, HIT_NONE}, // on the top edge line, above it
        {{119, 89, 130, 95}, HIT_ABSORBED},
        {{119, 90, 130, 95}, HIT_NONE},     // on the bottom edge line, below it
        {{105, 82, 119, 86}, HIT_ABSORBED}, // ends on the front edge
        {{105, 82, 118, 86}, HIT_STRUCK},   // ends short of it: struck
    };
    for (const auto& c : aCase) {
        SCOPED_TRACE(std::to_string(c.first.left) + "," + std::to_string(c.first.top) + " " +
                     std::to_string(c.first.right) + "," + std::to_string(c.first.bottom));
        pHero->SetPos(100, 80);
        pHero->bStagger = 0;
        pHero->bMode = MODE_FREE;
        pHero->nState = POSE_LEVEL;
        Keys({DIK_LMENU});
        pHero->Step();
        ASSERT_EQ(pHero->nState, POSE_GUARD);
        EXPECT_EQ(pHero->Hit(c.first, 1, &table), c.second);
        pHero->ClearFx();
    }
}

struct FALLCASE {
    int nX, nY;
    std::vector<int> draws; // Draw's results until the fall ends
};

TEST_F(HeroRulesTest, DeathFallEndsOnceTheHeroIsBelowTwoHundredOrLeftOfZero) {
    const FALLCASE aCase[] = {
        {100, 199, {1, 0}},               // 200 is still in the field, 204 is not
        {100, 200, {0}},                  // 201
        {0, 0, {1, 1, 1, 1, 1, 1, 1, 0}}, // x = 0 stays: 1, 5, 14, 30, 55, 91, 140, then 204
        {-1, 0, {0}},
    };
    for (const FALLCASE& c : aCase) {
        SCOPED_TRACE(std::to_string(c.nX) + "," + std::to_string(c.nY));
        pHero->SetPos(100, 80);
        pHero->bStagger = pHero->bDying = 0;
        pHero->nState = POSE_LEVEL;
        pHero->Step(); // body 100..119 x 80..89
        pHero->nHp = 1;
        ASSERT_EQ(pHero->Hit({115, 82, 125, 86}, 30, &table), HIT_STRUCK);
        ASSERT_EQ(pHero->bDying, 1);
        pHero->SetPos(c.nX, c.nY);
        std::vector<int> draws;
        int r = 1;
        while (r && draws.size() < 20) {
            r = pHero->Draw(&bmp, &tintA);
            draws.push_back(r);
        }
        EXPECT_EQ(draws, c.draws);
    }
}

} // namespace
