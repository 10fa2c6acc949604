// Where the aimed shots of each volley pattern head: the hero's aim point moved along its
// diagonal by each shot's offset.
#include "enemy_fixture.h"

#include <vector>

namespace {

class VolleyAimTest : public EnemyTest {};

struct AIMCASE {
    int nPattern;
    std::vector<std::pair<int, int>> aim; // nDx, nDy of each shot, in order
};

TEST_F(VolleyAimTest, AimedPatternsOffsetTheAimPointAlongItsDiagonal) {
    // From the enemy's centre (104, 102) to the aim point (210, 130): 106 across, 28 down.
    const AIMCASE aCases[] = {
        {1, {{106, 28}}},
        {2, {{76, 2}, {136, 58}}},
        {3, {{76, 2}, {106, 28}, {136, 58}}},
        {4, {{66, 12}, {96, 18}, {116, 38}, {146, 68}}},
        {5, {{66, 12}, {86, 8}, {106, 28}, {126, 48}, {146, 68}}},
        {10, {{106, 28}, {116, 38}, {96, 18}}},
    };
    ReadyVolleys(200, -20);
    Programme({{kEntryStand, 0, 0, 0}});
    for (const AIMCASE& c : aCases) {
        SCOPED_TRACE(c.nPattern);
        CENEMY* p = SpawnAt(100, 100);
        Step(); // stores the pack and the pool
        p->Volley(1, c.nPattern, 100);
        std::vector<std::pair<int, int>> aim;
        for (CSHOT* s : pGame->apShot)
            if (s->bHits) {
                EXPECT_EQ(s->bKind, SHOT_ALONG_X) << "aimed";
                aim.push_back({s->nDx, s->nDy});
                s->bHits = 0;
            }
        EXPECT_EQ(aim, c.aim);
        p->Remove();
    }
}

} // namespace
