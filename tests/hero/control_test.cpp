/*
 * Drives the hero with held keys on the headless keyboard and checks what each frame does to
 * position, pose, mode, statistics and direction history. Keys() stays in force until it is called
 * again, and Frame() runs a step and its drawing, so a test reads the hero's fields right after
 * the frames it asked for. Table-driven tests share one hero across their cases and must reset
 * what a case depends on. Step() is called directly where drawing would disturb the check or only
 * the step itself matters.
 */
#include "hero/hero_fixture.h"

namespace {

using namespace herotest;

using HeroControlTest = HeroTest;

// r is the result of the step: 8 up, 2 down, 4 left and 6 right, as on a numeric keypad, or 0 when
// the hero stayed put.
struct MOVECASE {
    int x, y;
    std::vector<int> keys;
    int nX, nY, r;
};
// A step is 3 pixels and opposite keys cancel on their own axis only. Because the limit is tested
// before moving, the hero can end slightly outside it: from x 1 a left step lands on -2, while
// from 0 he stays. At an edge only the outward direction is blocked, as the last row shows.
const MOVECASE kaMove[] = {
    {100, 80, {DIK_RIGHT}, 103, 80, 6},
    {100, 80, {DIK_NUMPAD6}, 103, 80, 6},
    {100, 80, {DIK_LEFT}, 97, 80, 4},
    {100, 80, {DIK_NUMPAD4}, 97, 80, 4},
    {100, 80, {DIK_UP}, 100, 77, 8},
    {100, 80, {DIK_NUMPAD8}, 100, 77, 8},
    {100, 80, {DIK_DOWN}, 100, 83, 2},
    {100, 80, {DIK_NUMPAD2}, 100, 83, 2},
    {100, 80, {DIK_UP, DIK_RIGHT}, 103, 77, 8}, // the vertical axis wins the result
    {100, 80, {DIK_DOWN, DIK_LEFT}, 97, 83, 2},
    {100, 80, {DIK_LEFT, DIK_RIGHT}, 100, 80, 0},
    {100, 80, {DIK_UP, DIK_DOWN}, 100, 80, 0},
    {100, 80, {DIK_UP, DIK_DOWN, DIK_RIGHT}, 103, 80, 6},
    {100, 80, {DIK_LEFT, DIK_NUMPAD6, DIK_UP}, 100, 77, 8},
    // The edges test the position before the step.
    {0, 80, {DIK_LEFT}, 0, 80, 0},
    {1, 80, {DIK_LEFT}, -2, 80, 4},
    {279, 80, {DIK_RIGHT}, 282, 80, 6},
    {280, 80, {DIK_RIGHT}, 280, 80, 0},
    {100, 0, {DIK_UP}, 100, 0, 0},
    {100, 1, {DIK_UP}, 100, -2, 8},
    {100, 168, {DIK_DOWN}, 100, 171, 2},
    {100, 169, {DIK_DOWN}, 100, 169, 0},
    {0, 80, {DIK_UP, DIK_RIGHT}, 3, 77, 8},
};

TEST_F(HeroControlTest, ArrowKeysMoveTheHeroInsideTheField) {
    for (const MOVECASE& c : kaMove) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " -> " +
                     std::to_string(c.nX) + "," + std::to_string(c.nY));
        // Position and pose are set anew, but bMode is left from the case before, so a blocked
        // case after a moving one also proves that the mode falls back to free.
        pHero->SetPos(c.x, c.y);
        pHero->nState = POSE_LEVEL;
        Keys(c.keys);
        EXPECT_EQ(Frame(), c.r);
        EXPECT_EQ(pHero->nX, c.nX);
        EXPECT_EQ(pHero->nY, c.nY);
        EXPECT_EQ(pHero->bMode, c.r ? MODE_MOVING : MODE_FREE);
    }
}

// The length of states must equal the sum of the frames held, since the whole vectors are
// compared: 4 + 4 + 2 gives ten entries.
struct BANKCASE {
    const char* pszName;
    std::vector<std::pair<int, int>> keys; // key (0 none) and frames held
    std::vector<int> states;               // nState after each frame
};

TEST_F(HeroControlTest, BankingPosesFollowTheKeys) {
    // The tilt shows for three frames and the full bank on the fourth. The way back shows the tilt
    // for two frames and level on the third, even with the opposite key held: in the first case
    // left goes down at frame 5, but the back bank only begins at frame 8.
    const BANKCASE aCase[] = {
        {"forward, then back through level to the back bank",
         {{DIK_RIGHT, 4}, {DIK_LEFT, 4}, {0, 2}},
         {POSE_TILT_FORWARD, POSE_TILT_FORWARD, POSE_TILT_FORWARD, POSE_FORWARD, POSE_TILT_FORWARD,
          POSE_TILT_FORWARD, POSE_LEVEL, POSE_TILT_BACK, POSE_TILT_BACK, POSE_LEVEL}},
        {"full forward unwinds when let go",
         {{DIK_RIGHT, 4}, {0, 3}},
         {POSE_TILT_FORWARD, POSE_TILT_FORWARD, POSE_TILT_FORWARD, POSE_FORWARD, POSE_TILT_FORWARD,
          POSE_TILT_FORWARD, POSE_LEVEL}},
        {"back bank",
         {{DIK_LEFT, 4}, {DIK_RIGHT, 1}},
         {POSE_TILT_BACK, POSE_TILT_BACK, POSE_TILT_BACK, POSE_BACK, POSE_TILT_BACK}},
        {"blocked at the edge: no bank", {{DIK_NUMPAD4, 2}}, {POSE_LEVEL, POSE_LEVEL}},
    };
    for (const BANKCASE& c : aCase) {
        SCOPED_TRACE(c.pszName);
        // DIK_NUMPAD4 as first key marks the blocked case, which must start at x 0, where a left
        // step is refused.
        pHero->SetPos(c.keys[0].first == DIK_NUMPAD4 ? 0 : 100, 80);
        pHero->nState = POSE_LEVEL;
        pHero->bMode = MODE_FREE;
        // The animations belong to the shared hero and keep their place in the cycle, so one left
        // part way by a case would shift the pose changes of the next.
        for (auto* p : pHero->apAni)
            if (p)
                p->Rewind();
        std::vector<int> states;
        for (const auto& k : c.keys) {
            if (k.first)
                Keys({k.first});
            else
                Keys({});
            for (int i = 0; i < k.second; ++i) {
                Frame();
                states.push_back(pHero->nState);
            }
        }
        EXPECT_EQ(states, c.states);
    }
}

TEST_F(HeroControlTest, GuardHoldsItsPoseAndDropsACharge) {
    pHero->bMode = MODE_CHARGING;
    pHero->nState = POSE_CHARGE_HOLD;
    pHero->nCharge = 2;
    pHero->nChargeTime = 40;
    Keys({DIK_LMENU, DIK_RIGHT});
    Frame();
    EXPECT_EQ(pHero->bMode, MODE_GUARD);
    EXPECT_EQ(pHero->nState, POSE_GUARD);
    EXPECT_EQ(pHero->nCharge, 0);
    EXPECT_EQ(pHero->nChargeTime, 0);
    EXPECT_EQ(pHero->nX, 103); // guarding still moves
    // Keys() has let go of DIK_LMENU, so this frame shows that DIK_LWIN guards on its own.
    Keys({DIK_LWIN});
    Frame();
    EXPECT_EQ(pHero->nState, POSE_GUARD);
    Keys({});
    Frame();
    EXPECT_EQ(pHero->bMode, MODE_FREE);
    EXPECT_EQ(pHero->nState, POSE_LEVEL);
}

TEST_F(HeroControlTest, GuardWaitsForASpecialToEnd) {
    // The history is written directly instead of being built by movement: 6 then 2 with left Shift
    // starts the first special.
    gbPrevDir = 6;
    gbLastDir = 2;
    Keys({DIK_LSHIFT});
    Frame();
    ASSERT_EQ(pHero->bMode, MODE_SPECIAL);
    Keys({DIK_LMENU});
    Frame();
    EXPECT_EQ(pHero->bMode, MODE_SPECIAL);
    EXPECT_EQ(pHero->nState, POSE_SPECIAL_1);
    // The special's animation is three frames of two ticks, six draws. Two are already done, so
    // six more frames cover its end and the guard taking over from the key still held.
    Frames(6);
    EXPECT_EQ(pHero->bMode, MODE_GUARD);
}

struct MPCASE {
    std::vector<int> keys;
    int nHp, nMp, nGp; // before
    int nHpAfter, nMpAfter, nGpAfter;
};
// DIK_E buys HP and DIK_A buys GP, each for one MP. With both held HP is served first, so a single
// MP point goes to HP and GP gets nothing.
const MPCASE kaMp[] = {
    {{DIK_H, DIK_E}, 90, 20, 40, 91, 19, 40},
    {{DIK_H, DIK_E}, 90, 0, 40, 90, 0, 40},     // no MP to give
    {{DIK_H, DIK_E}, 100, 20, 40, 100, 20, 40}, // HP full
    {{DIK_H, DIK_A}, 100, 20, 30, 100, 19, 31},
    {{DIK_H, DIK_A}, 100, 20, 40, 100, 20, 40}, // GP full
    {{DIK_H, DIK_E, DIK_A}, 90, 20, 30, 91, 18, 31},
    {{DIK_H, DIK_E, DIK_A}, 90, 1, 30, 91, 0, 30},
    {{DIK_E, DIK_A}, 90, 20, 30, 90, 20, 30}, // H is needed
};

TEST_F(HeroControlTest, MpKeysConvertOnePointAFrame) {
    for (const MPCASE& c : kaMp) {
        SCOPED_TRACE(std::to_string(c.nHp) + "/" + std::to_string(c.nMp) + "/" +
                     std::to_string(c.nGp));
        pHero->nHp = static_cast<short>(c.nHp);
        pHero->nMp = static_cast<short>(c.nMp);
        pHero->nGp = static_cast<short>(c.nGp);
        // The accumulators start from zero so that the sums below are exact: 90 HP raised to 91
        // leaves 1 + 40 = 41.
        pHero->nHpRegen = pHero->nMpRegen = pHero->nGpRegen = 0;
        Keys(c.keys);
        Frame();
        EXPECT_EQ(pHero->nHp, c.nHpAfter);
        EXPECT_EQ(pHero->nMp, c.nMpAfter);
        EXPECT_EQ(pHero->nGp, c.nGpAfter);
        // The frame's own regeneration counts one; a conversion adds its bonus.
        EXPECT_EQ(pHero->nHpRegen, (c.nHp < 100) + 40 * (c.nHpAfter > c.nHp));
        EXPECT_EQ(pHero->nGpRegen, (c.nGp < 40) + 30 * (c.nGpAfter > c.nGp));
        // The step clears this entry even when nothing was converted, although the headless
        // keyboard still holds H in every case but the last.
        EXPECT_EQ(gabKey[DIK_H], 0);
    }
}

TEST_F(HeroControlTest, SeeThroughCostsFifteenAndRunsItsFadeOnce) {
    pHero->nMp = 15;
    Keys({DIK_C, DIK_X});
    Frame();
    EXPECT_EQ(pHero->nMp, 15);
    EXPECT_EQ(pHero->nVis, 100);
    // Exactly 15 MP was refused above, so a use needs more than its cost. Two uses take 46 to 16,
    // and the run is too short for regeneration to add a point.
    pHero->nMp = pHero->nMpMax = 46;
    std::vector<int> vis;
    for (int i = 1; i <= 102; ++i) {
        Frame();
        // Visibility drops by one a frame to 50 at frame 50, still reads 50 at frame 51 and is
        // back at 100 at frame 101.
        if (i == 50 || i == 51 || i == 101)
            vis.push_back(pHero->nVis);
    }
    EXPECT_EQ(vis, (std::vector<int>{50, 50, 100}));
    // Once more only when the hero is whole again, on the 102nd step.
    EXPECT_EQ(pHero->nMp, 16);
    pHero->nMp = 15;
    Frames(1);
    EXPECT_EQ(pHero->nMp, 15);
}

struct HISTORYCASE {
    int nKey, nFrames;
    int nPrev, nLast;
};
// A direction held long enough is entered a second time, as if pressed twice: right on its 9th
// frame, down on its 11th.
const HISTORYCASE kaHistory[] = {
    {DIK_RIGHT, 8, 0, 6}, {DIK_RIGHT, 9, 6, 6}, {DIK_DOWN, 10, 0, 2},
    {DIK_DOWN, 11, 2, 2}, {DIK_UP, 11, 8, 8},   {DIK_LEFT, 11, 4, 4},
};

TEST_F(HeroControlTest, DirectionHistoryCountsHeldAndIdleFrames) {
    for (const HISTORYCASE& c : kaHistory) {
        SCOPED_TRACE(std::to_string(c.nKey) + " x" + std::to_string(c.nFrames));
        // These counters are globals that outlive a case, so leftovers would bring the second
        // entry forward.
        gbLastDir = gbPrevDir = gbHoldCount = gbIdleCount = 0;
        pHero->SetPos(100, 80);
        Keys({c.nKey});
        Frames(c.nFrames);
        EXPECT_EQ(gbPrevDir, c.nPrev);
        EXPECT_EQ(gbLastDir, c.nLast);
    }
    // Moving right once, then idle: the 36th idle frame shifts a 0 in.
    gbLastDir = gbPrevDir = gbHoldCount = gbIdleCount = 0;
    Keys({DIK_RIGHT});
    Frame();
    Keys({});
    Frames(35);
    EXPECT_EQ(gbLastDir, 6);
    Frame();
    EXPECT_EQ(gbPrevDir, 6);
    EXPECT_EQ(gbLastDir, 0);
    // Another direction after one: the earlier moves to before.
    Keys({DIK_DOWN});
    Frame();
    // The idle 0 takes a place in the history like a direction does, so after such a pause right
    // and then down no longer reads as 6, 2.
    EXPECT_EQ(gbPrevDir, 0);
    EXPECT_EQ(gbLastDir, 2);
}

TEST_F(HeroControlTest, EscapeLeavesBeforeAnyStatisticChanges) {
    // Enough experience to level up and HP below the maximum make any statistics update visible,
    // so unchanged values prove that Escape returns first.
    pHero->nExp = pHero->nExpNext;
    pHero->nHp = 50;
    Keys({DIK_ESCAPE, DIK_RIGHT});
    EXPECT_EQ(pHero->Step(), -1);
    EXPECT_EQ(pHero->nLevel, 1);
    EXPECT_EQ(pHero->nHpRegen, 0);
    EXPECT_EQ(pHero->nX, 100);
}

TEST_F(HeroControlTest, StaggerAndDeathHoldTheirPoseUnlessShiftIsHeld) {
    struct CASE {
        BYTE bStagger, bDying;
        bool bShift;
        int nState, r, nX;
    };
    const CASE aCase[] = {
        {1, 0, false, POSE_STRUCK, 0, 100},
        {1, 1, false, POSE_DEATH, 0, 100},
        {1, 0, true, POSE_LEVEL, 6, 103}, // Shift makes the step go on this frame
    };
    for (const CASE& c : aCase) {
        SCOPED_TRACE(c.nState);
        pHero->SetPos(100, 80);
        pHero->bStagger = c.bStagger;
        pHero->bDying = c.bDying;
        pHero->nState = POSE_LEVEL;
        if (c.bShift)
            Keys({DIK_RIGHT, DIK_LSHIFT});
        else
            Keys({DIK_RIGHT});
        // Without drawing, the struck animation cannot advance and end the stagger by itself.
        EXPECT_EQ(pHero->Step(), c.r);
        // In the Shift row nState only labels the trace; the expected pose is the forward tilt.
        EXPECT_EQ(pHero->nState, c.r ? POSE_TILT_FORWARD : c.nState);
        EXPECT_EQ(pHero->nX, c.nX);
    }
}

TEST_F(HeroControlTest, BodyAndShotBoxesFollowThePose) {
    Keys({});
    FireShot(pHero->apShot, 50, 60, 6, 100, 5, pHero->apAni[PIC_SWING], 1, 0, 0);
    pHero->Step();
    EXPECT_EQ(pHero->rcBody.left, 100);
    EXPECT_EQ(pHero->rcBody.top, 80);
    EXPECT_EQ(pHero->rcBody.right, 119);
    EXPECT_EQ(pHero->rcBody.bottom, 89);
    EXPECT_EQ(pHero->apShot[0]->rcBox.left, 50);
    EXPECT_EQ(pHero->apShot[0]->rcBox.bottom, 63);
    // A hero without a hit table has a body that touches nothing.
    CHERO bare;
    // A fresh character has an experience goal of 0, which counts as reached and would level up at
    // once.
    bare.nExpNext = 1000;
    bare.Step();
    // The box spans the origin, so a body box left at zeros would touch it and fail here.
    EXPECT_FALSE(BoxesTouch(bare.rcBody, HITBOX{-1000, -1000, 1000, 1000}));
}

} // namespace
