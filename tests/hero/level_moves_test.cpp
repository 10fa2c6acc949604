// The level a special needs: the first two need none, so a level below 0 still has them.
#include "hero/hero_fixture.h"

namespace {

using namespace herotest;

class SpecialLevelTest : public HeroTest {};

TEST_F(SpecialLevelTest, OnlyTheLastTwoSpecialsAskForALevel) {
    struct CASE {
        int nLevel;
        BYTE bPrev, bLast;
        int nPose; // -1: refused
    };
    // The thresholds are bracketed: 6 then 6 is refused at level 1 and granted at 2, 8 then 2
    // refused at 2 and granted at 3. -128 is the lowest level a signed char holds.
    const CASE cases[] = {
        {-1, 6, 2, POSE_SPECIAL_1},
        {-128, 6, 2, POSE_SPECIAL_1},
        {-1, 4, 6, POSE_SPECIAL_2},
        {-128, 4, 6, POSE_SPECIAL_2},
        {-1, 6, 6, -1},
        {1, 6, 6, -1},
        {2, 6, 6, POSE_SPECIAL_3},
        {-1, 8, 2, -1},
        {2, 8, 2, -1},
        {3, 8, 2, POSE_SPECIAL_4},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.nLevel) + " " + std::to_string(c.bPrev) +
                     std::to_string(c.bLast));
        // A granted special leaves MODE_SPECIAL and its pose behind, which would fail a refused
        // row that follows.
        pHero->bMode = MODE_FREE;
        pHero->nState = POSE_LEVEL;
        pHero->nLevel = static_cast<signed char>(c.nLevel);
        // Refilled for each row, since a granted special has spent 5.
        pHero->nGp = pHero->nGpMax = 40;
        for (short& n : pHero->anCost)
            n = 5;
        gbPrevDir = c.bPrev;
        gbLastDir = c.bLast;
        Keys({DIK_LSHIFT});
        GetKeyState();
        pHero->Special();
        EXPECT_EQ(pHero->bMode, c.nPose < 0 ? MODE_FREE : MODE_SPECIAL);
        // A refusal costs nothing; a grant takes 40 - 5 = 35.
        EXPECT_EQ(pHero->nGp, c.nPose < 0 ? 40 : 35);
        if (c.nPose >= 0) {
            EXPECT_EQ(pHero->nState, c.nPose);
        }
        Keys({});
    }
}

} // namespace
