// A fire entry fires only while the enemy is inside the play field, edges included.
#include "enemy_fixture.h"

namespace {

class FireFieldTest : public EnemyTest {};

TEST_F(FireFieldTest, FiringNeedsAPositionInsideTheFieldEdgesIncluded) {
    struct CASE {
        int x, y;
        bool bFires;
    };
    // The field runs from x 0 to 320 and y 0 to 200. Each pair takes an edge and the first pixel
    // beyond it, with the other coordinate held at 50.
    const CASE cases[] = {
        {0, 50, true}, {-1, 50, false}, {320, 50, true}, {321, 50, false},
        {50, 0, true}, {50, -1, false}, {50, 200, true}, {50, 201, false},
    };
    pDef->SetShotType(0, kShotPicture, 0, 30);
    Programme({{ENTRY_FIRE, 0, 0, 100}, {kEntryStand, 0, 0, 0}});
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        Enemy()->Remove();
        CENEMY* p = SpawnAt(c.x, c.y);
        Step(p);
        EXPECT_EQ(p->nCurAni, c.bFires ? kAniFire : kAniStand);
        // Outside the field the fire entry is passed over within the same step, without its
        // animation.
        EXPECT_EQ(p->nPc, c.bFires ? 0 : 1);
    }
}

} // namespace
