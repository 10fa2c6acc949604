// A character whose animation pack gave no hit table: its poses play, but its body touches
// nothing.
#include "hero/hero_fixture.h"

namespace {

using namespace herotest;

class NoHitTableTest : public HeroTest {};

TEST_F(NoHitTableTest, TheBodyTouchesNothingWithoutATable) {
    delete pHero->pHitTable;
    pHero->pHitTable = nullptr;
    Frames(3);
    EXPECT_LT(pHero->rcBody.right, pHero->rcBody.left);
    // A box over the whole field does not reach the hero.
    EXPECT_EQ(pHero->Hit({-1000, -1000, 1000, 1000}, 50, &table), HIT_NONE);
    EXPECT_EQ(pHero->nHp, 100);
}

} // namespace
