/*
 * Plays the hero frame by frame with simulated keys and checks the sword combo, the charged
 * release and the special attacks by the mode, pose and charge they leave and the shots they put
 * in the pool. After running frames a test calls NewShots, which turns live shots it has not yet
 * reported into SHOTSEEN values that can be compared and printed. The abSeen flags behind it
 * belong to pool slots, not to shots, so tests with several cases let the shots leave and then
 * clear the flags.
 */
#include "hero/hero_fixture.h"

namespace {

using namespace herotest;

struct SHOTSEEN {
    int nPicture;
    int nPower, nHits;
    int nDx, nDy; // straight steps in tenths
    bool operator==(const SHOTSEEN& o) const {
        return nPicture == o.nPicture && nPower == o.nPower && nHits == o.nHits && nDx == o.nDx &&
               nDy == o.nDy;
    }
};

std::ostream& operator<<(std::ostream& os, const SHOTSEEN& s) {
    return os << "{pic " << s.nPicture << ", power " << s.nPower << ", hits " << s.nHits << ", "
              << s.nDx << "/" << s.nDy << "}";
}

class HeroAttackTest : public HeroTest {
  protected:
    // The picture a shot shows: the hero animation whose frames its clone shares.
    int PictureOf(const CSHOT* p) const {
        // Frame pointers are compared because a clone is a separate animation object. The first
        // animation that shares them wins, and -1 means that none does.
        for (int k = 0; k < HERO_ANIS; ++k)
            if (p->pAni && pHero->apAni[k] && p->pAni->ppFrame == pHero->apAni[k]->ppFrame)
                return k;
        return -1;
    }
    // Live shots not seen before, in pool order.
    std::vector<SHOTSEEN> NewShots() {
        std::vector<SHOTSEEN> a;
        for (int i = 0; i < SHOT_POOL; ++i) {
            const CSHOT* p = pHero->apShot[i];
            // The hit count is also the live flag: zero means a free record. A slot stays marked
            // after its shot is gone, so a later shot in the same slot goes unreported until
            // abSeen is cleared.
            if (p->bHits && !abSeen[i]) {
                abSeen[i] = true;
                a.push_back({PictureOf(p), p->nPower, p->bHits, p->nDx, p->nDy});
            }
        }
        return a;
    }
    std::array<bool, SHOT_POOL> abSeen{};
};

TEST_F(HeroAttackTest, HoldingTheKeySwingsOnceThenCharges) {
    Keys({DIK_SPACE});
    std::vector<int> firedAt;
    std::vector<int> modes;
    for (int nFrame = 1; nFrame <= 10; ++nFrame) {
        Frame();
        if (!NewShots().empty())
            firedAt.push_back(nFrame);
        modes.push_back(pHero->bMode);
    }
    // Four frames of two ticks; the shot leaves at frame 2, the fifth draw.
    EXPECT_EQ(firedAt, std::vector<int>{5});
    // Eight frames of the swing, then charging.
    std::vector<int> want(8, MODE_SWORD);
    want.insert(want.end(), 2, MODE_CHARGING);
    EXPECT_EQ(modes, want);
    EXPECT_EQ(pHero->nState, POSE_CHARGE_START);
}

TEST_F(HeroAttackTest, PressesChainTheComboAndEachSwingFires) {
    std::vector<int> poses;
    std::vector<int> pcts;
    std::vector<SHOTSEEN> shots;
    pHero->nMissile = 40; // large enough for every percentage to show
    // Each press lasts five frames: the shot leaves on the fifth draw, and the swing is then past
    // tick 3, from which the next press chains at once.
    for (int nPress = 0; nPress < 5; ++nPress) {
        Keys({DIK_LCONTROL});
        Frame();
        poses.push_back(pHero->nState);
        pcts.push_back(pHero->nMeleePct);
        Keys({});
        Frames(4); // the fire frame passes; the next press comes near the end
        for (const SHOTSEEN& s : NewShots())
            shots.push_back(s);
    }
    EXPECT_EQ(poses, (std::vector<int>{POSE_SWING_1, POSE_SWING_2, POSE_SWING_3, POSE_SWING_2,
                                       POSE_SWING_3}));
    // The percentage depends on the place in the chain, not on the pose alone: POSE_SWING_2 has
    // 100 on the second press and 120 on the fourth.
    EXPECT_EQ(pcts, (std::vector<int>{100, 100, 110, 120, 110}));
    // Shot power does not follow nMeleePct: 110 and 120 percent of 40 would be 44 and 48, but
    // these shots carry 50 and 60.
    EXPECT_EQ(shots, (std::vector<SHOTSEEN>{{PIC_SWING, 40, 1, 100, 0},
                                            {PIC_SWING, 40, 1, 100, 0},
                                            {PIC_SWING_3, 50, 1, 100, 0},
                                            {PIC_SWING, 60, 1, 100, 0},
                                            {PIC_SWING_3, 50, 1, 100, 0}}));
}

TEST_F(HeroAttackTest, EarlyPressWaitsAndChainsNearTheEndOfTheSwing) {
    Keys({DIK_SPACE});
    Frame();
    // The key has to come up here, since holding it leads to a charge and not to a second press.
    Keys({});
    Frame();
    Keys({DIK_SPACE});
    Frame(); // tick 2 of 8: too early
    EXPECT_EQ(pHero->bQueued, 1);
    EXPECT_EQ(pHero->nState, POSE_SWING_1);
    Keys({});
    Frame(); // tick 3: (4 - 2) x 2 - 1, near enough, though the key is up
    EXPECT_EQ(pHero->bQueued, 0);
    EXPECT_EQ(pHero->nState, POSE_SWING_2);
}

TEST_F(HeroAttackTest, UnchainedSwingEndsFreeAndItsBladeBoxGoesWithIt) {
    Keys({DIK_SPACE});
    Frame();
    EXPECT_EQ(pHero->bAttackBox, 1);
    EXPECT_EQ(pHero->rcAttack.left, 100 + kBladeBox.left);
    EXPECT_EQ(pHero->rcAttack.top, 80 + kBladeBox.top);
    EXPECT_EQ(pHero->rcAttack.right, 100 + kBladeBox.right);
    EXPECT_EQ(pHero->rcAttack.bottom, 80 + kBladeBox.bottom);
    Keys({});
    Frames(7);
    EXPECT_EQ(pHero->bMode, MODE_SWORD);
    Frame(); // the swing ended with the last draw: this step already looks at pose 0
    EXPECT_EQ(pHero->bMode, MODE_FREE);
    EXPECT_EQ(pHero->nState, POSE_LEVEL);
    EXPECT_EQ(pHero->bAttackBox, 0);
}

TEST_F(HeroAttackTest, ChargeLevelsComeOnTheirStepsAndStopAtThree) {
    Keys({DIK_SPACE});
    Frames(8); // the first swing
    std::vector<int> levelAt;
    int nLevel = 0;
    // The levels come 91 steps apart, so a fourth would fall on step 324; running to 400 shows
    // that none comes.
    for (int nStep = 1; nStep <= 400; ++nStep) {
        Frame();
        if (pHero->nCharge != nLevel) {
            nLevel = pHero->nCharge;
            levelAt.push_back(nStep);
            EXPECT_EQ(pHero->bFlash, 29); // 30, less this frame's flash draw
        }
    }
    EXPECT_EQ(levelAt, (std::vector<int>{51, 142, 233}));
    EXPECT_EQ(pHero->nCharge, 3);
    EXPECT_EQ(pHero->nState, POSE_CHARGE_HOLD);
}

TEST_F(HeroAttackTest, ReleaseFiresOneShotPerChargeLevel) {
    struct CASE {
        int nHoldSteps;
        std::vector<SHOTSEEN> shots;
    };
    // The hold times fall between the level steps 51, 142 and 233: 20 steps reach no level, 60
    // reach one, 150 two and 300 three.
    const CASE aCase[] = {
        {20, {}},
        {60, {{PIC_RELEASE, 10, 15, 150, 0}}},
        {150, {{PIC_RELEASE, 10, 15, 150, 0}, {PIC_RELEASE, 15, 15, 150, 0}}},
        {300,
         {{PIC_RELEASE, 10, 15, 150, 0},
          {PIC_RELEASE, 15, 15, 150, 0},
          {PIC_RELEASE_3, 20, 20, 150, 0}}},
    };
    for (const CASE& c : aCase) {
        SCOPED_TRACE(c.nHoldSteps);
        pHero->SetPos(100, 80);
        Keys({DIK_SPACE});
        Frames(8 + c.nHoldSteps);
        NewShots(); // the swing's own shot
        Keys({});
        std::vector<SHOTSEEN> shots;
        // The count keeps a release that never ends from hanging the test; the mode check after
        // the loop then fails.
        int nFrames = 0;
        do {
            Frame();
            for (const SHOTSEEN& s : NewShots())
                shots.push_back(s);
        } while (pHero->bMode != MODE_FREE && ++nFrames < 40);
        EXPECT_EQ(shots, c.shots);
        EXPECT_EQ(pHero->bMode, MODE_FREE);
        EXPECT_EQ(pHero->nCharge, 0);
        Frames(30); // the charge pose unwinds; every shot leaves
        EXPECT_EQ(pHero->nState, POSE_LEVEL);
        EXPECT_TRUE(NewShots().empty());
        abSeen = {};
    }
}

// One row gives the last two directions, the level and the GP, then the expected pose, the shift
// from (100, 80) and the shots in the order seen.
struct SPECIALCASE {
    int nPrev, nLast, nLevel, nGp;
    int nPose; // -1: nothing fires
    int dx, dy;
    std::vector<SHOTSEEN> shots;
};
const SPECIALCASE kaSpecial[] = {
    {6, 2, 1, 40, POSE_SPECIAL_1, -3, -3, {}},
    {4,
     6,
     1,
     40,
     POSE_SPECIAL_2,
     0,
     0,
     {{PIC_SPECIAL_2_BACK, 40, 2, -120, 0}, {PIC_SPECIAL_2_FORWARD, 40, 2, 120, 0}}},
    {6,
     6,
     2,
     40,
     POSE_SPECIAL_3,
     -6,
     0,
     {{PIC_SPECIAL_3, 25, 15, 120, 0},
      {PIC_SPECIAL_3, 25, 15, 120, 0},
      {PIC_SPECIAL_3, 25, 15, 120, 0},
      {PIC_SPECIAL_3, 25, 15, 120, 0}}},
    {8,
     2,
     3,
     40,
     POSE_SPECIAL_4,
     0,
     0,
     {{PIC_RELEASE, 20, 10, 120, -120},
      {PIC_RELEASE_3, 20, 10, 120, 0},
      {PIC_RELEASE, 20, 10, 120, 120}}},
    {6, 6, 1, 40, -1, 0, 0, {}}, // special 3 needs level 2
    {8, 2, 2, 40, -1, 0, 0, {}}, // special 4 needs level 3
    {6, 2, 1, 4, -1, 0, 0, {}},  // GP below the cost
    {2, 6, 9, 40, -1, 0, 0, {}}, // no such pattern
};

TEST_F(HeroAttackTest, SpecialsFireByPatternLevelAndCost) {
    for (const SPECIALCASE& c : kaSpecial) {
        SCOPED_TRACE(std::to_string(c.nPrev) + std::to_string(c.nLast) + " level " +
                     std::to_string(c.nLevel));
        pHero->SetPos(100, 80);
        pHero->nLevel = static_cast<signed char>(c.nLevel);
        pHero->nGp = pHero->nGpMax = static_cast<short>(c.nGp);
        pHero->nExpNext = 100000;
        // The four specials cost 5, 6, 7 and 8, so the GP left shows which one was charged, and a
        // GP of 4 pays for none.
        for (int i = 0; i < 4; ++i)
            pHero->anCost[i] = static_cast<short>(5 + i);
        pHero->bStagger = 0;
        gbPrevDir = static_cast<BYTE>(c.nPrev);
        gbLastDir = static_cast<BYTE>(c.nLast);
        Keys({DIK_LSHIFT});
        // Only the step runs here, so pose, position and GP are read before a draw can move the
        // animation; the Draw after the checks completes the frame.
        pHero->Step();
        if (c.nPose < 0) {
            EXPECT_EQ(pHero->bMode, MODE_FREE);
            EXPECT_EQ(pHero->nGp, c.nGp);
            EXPECT_EQ(gbPrevDir, c.nPrev); // the pattern stays for later steps
            EXPECT_EQ(gbLastDir, c.nLast);
            continue;
        }
        EXPECT_EQ(pHero->bMode, MODE_SPECIAL);
        EXPECT_EQ(pHero->nState, c.nPose);
        // The cost is worked out from the pose, which relies on the POSE_SPECIAL values being
        // consecutive: special 3 leaves 40 - (5 + 2) = 33.
        EXPECT_EQ(pHero->nGp, c.nGp - (5 + c.nPose - POSE_SPECIAL_1));
        EXPECT_EQ(pHero->nX, 100 + c.dx);
        EXPECT_EQ(pHero->nY, 80 + c.dy);
        EXPECT_EQ(gbPrevDir, 0);
        EXPECT_EQ(gbLastDir, 0);
        if (c.nPose == POSE_SPECIAL_1) {
            EXPECT_EQ(pHero->nMeleePct, 500);
            EXPECT_EQ(pHero->bAttackBox, 1);
        }
        pHero->Draw(&bmp, &tintB);
        Keys({});
        std::vector<SHOTSEEN> shots;
        int nFrames = 0;
        do {
            Frame();
            for (const SHOTSEEN& s : NewShots())
                shots.push_back(s);
        } while (pHero->bMode == MODE_SPECIAL && ++nFrames < 40);
        EXPECT_EQ(shots, c.shots);
        EXPECT_EQ(pHero->nState, POSE_LEVEL);
        // The shots have to be gone before the flags are cleared, or the next row would report
        // them again as its own.
        Frames(30);
        abSeen = {};
    }
}

TEST_F(HeroAttackTest, SpecialEndsAStaggerButWaitsForAChargeRelease) {
    pHero->bStagger = 1;
    pHero->nState = POSE_STRUCK;
    gbPrevDir = 4;
    gbLastDir = 6;
    Keys({DIK_LSHIFT});
    pHero->Step();
    EXPECT_EQ(pHero->bStagger, 0);
    EXPECT_EQ(pHero->nState, POSE_SPECIAL_2);

    // From here mode, pose and animation are set by hand and Special() is asked directly. The
    // release animation stands at its end for the first two calls, so nCharge decides: with 1 the
    // special is refused, with 0 it is allowed.
    CHERO& h = *pHero;
    h.bMode = MODE_RELEASE;
    h.nState = POSE_RELEASE_1;
    h.apAni[POSE_RELEASE_1]->SetToEnd();
    h.nCharge = 1;
    EXPECT_EQ(h.Special(), 0);
    h.nCharge = 0;
    EXPECT_EQ(h.Special(), 1);
    h.bMode = MODE_GUARD;
    h.nState = POSE_GUARD_STRUCK;
    h.apAni[POSE_GUARD_STRUCK]->Rewind();
    EXPECT_EQ(h.Special(), 0);
    Keys({});
    // No step runs here to read the keys, so GetKeyState is called by hand to take in the release;
    // a free hero with no key held starts no special.
    GetKeyState();
    h.bMode = MODE_FREE;
    EXPECT_EQ(h.Special(), 0);
}

TEST_F(HeroAttackTest, FullPoolDropsShotsAndTheAttackGoesOn) {
    for (int i = 0; i < SHOT_POOL; ++i)
        FireShot(pHero->apShot, 0, 80, 6, 1, 1, pHero->apAni[21], 1, 0, 0);
    Keys({DIK_SPACE});
    Frames(8);
    // The swing's shot was due on the fifth frame, yet the count is still the 50 that filled the
    // pool. The charge then begins on the ninth frame, just as it does with free records.
    EXPECT_EQ(LiveShots(), 50);
    EXPECT_EQ(pHero->bMode, MODE_SWORD);
    Frame();
    EXPECT_EQ(pHero->bMode, MODE_CHARGING);
}

} // namespace
