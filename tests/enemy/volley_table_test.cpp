// Every volley pattern, shot by shot: the records of the enemy shot pool that each pattern
// fills, with their directions and aim vectors.
#include "enemy_fixture.h"

namespace {

// One record of the pool after a volley. Aimed shots (a line along x or y) keep the pixel distances
// to their aim point and signed steps; straight shots keep their step per frame in nDx, nDy.
struct SHOTREC {
    int bKind;
    int nDx, nDy;
    int nSx, nSy; // aimed shots only
};

// The enemy stands at (100, 100) with its centre at (4, 2): shots start at (104, 102). The
// hero's aim point is (120 + 10, 150 - 28) = (130, 122), so an aimed shot with offset (dx, dy)
// heads (26 + dx, 20 + dy) pixels away. Shot type speed 25.
constexpr SHOTREC A00 = {SHOT_ALONG_X, 26, 20, 25, 25};
constexpr SHOTREC Am30 = {SHOT_ALONG_Y, 4, 10, -25, -25}; // (-4, -10)
constexpr SHOTREC A30 = {SHOT_ALONG_X, 56, 50, 25, 25};
constexpr SHOTREC Am40 = {SHOT_ALONG_Y, 14, 20, -25, -25}; // (-14, -20)
constexpr SHOTREC Am20 = {SHOT_ALONG_X, 6, 0, 25, 25}; // (6, 0): a zero distance counts as forward
constexpr SHOTREC Am10 = {SHOT_ALONG_X, 16, 10, 25, 25};
constexpr SHOTREC A10 = {SHOT_ALONG_X, 36, 30, 25, 25};
constexpr SHOTREC A20 = {SHOT_ALONG_X, 46, 40, 25, 25};
constexpr SHOTREC A40 = {SHOT_ALONG_X, 66, 60, 25, 25};
constexpr SHOTREC A0_60 = {SHOT_ALONG_Y, 26, 80, 25, 25};
constexpr SHOTREC A60_0 = {SHOT_ALONG_X, 86, 20, 25, 25};
// Keypad directions, y growing downward.
constexpr SHOTREC F1 = {SHOT_STRAIGHT, -25, 25, 0, 0};
constexpr SHOTREC F2 = {SHOT_STRAIGHT, 0, 25, 0, 0};
constexpr SHOTREC F3 = {SHOT_STRAIGHT, 25, 25, 0, 0};
constexpr SHOTREC F4 = {SHOT_STRAIGHT, -25, 0, 0, 0};
constexpr SHOTREC F6 = {SHOT_STRAIGHT, 25, 0, 0, 0};
constexpr SHOTREC F7 = {SHOT_STRAIGHT, -25, -25, 0, 0};
constexpr SHOTREC F8 = {SHOT_STRAIGHT, 0, -25, 0, 0};
constexpr SHOTREC F9 = {SHOT_STRAIGHT, 25, -25, 0, 0};

struct PATTERN {
    int nPattern;
    std::vector<SHOTREC> shots; // records 0, 1, 2, ... of the pool
};

const PATTERN kaPattern[] = {
    // Direction 5 takes record 4 and leaves it idle; direction 6 then fires from it.
    {0, {F1, F2, F3, F4, F6, F7, F8}},
    {1, {A00}},
    {2, {Am30, A30}},
    {3, {Am30, A00, A30}},
    {4, {Am40, Am10, A10, A40}},
    {5, {Am40, Am20, A00, A20, A40}},
    {6, {Am40, Am20, A00, A20, A40, A0_60, A60_0}},
    {7, {Am40, Am20, A00, A20, A40, F4, F8, F6, F2}},
    {8, {Am40, Am20, A00, A20, A40, F4, F8, F6, F2, F1, F3, F7, F9}},
    {9, {F4}},
    {10, {A00, A10, Am10}},
    {11, {F1, F2, F3, F4, F6, F7, F8}},
    {200, {F1, F2, F3, F4, F6, F7, F8}},
};

class VolleyTableTest : public EnemyTest {
  protected:
    void SetUp() override {
        EnemyTest::SetUp();
        ReadyVolleys(120, -28);
    }
    CENEMY* Standing() {
        Programme({{kEntryStand, 0, 0, 0}});
        CENEMY* p = SpawnAt(100, 100);
        Step(); // stores the hero, the pack and the pool
        return p;
    }
    // The pool's records as fired, with their power, start and picture checked on the way.
    void ExpectPool(const std::vector<SHOTREC>& expected, int nPower) {
        for (int i = 0; i < SHOT_POOL; ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            const CSHOT* s = pGame->apShot[i];
            if (i >= static_cast<int>(expected.size())) {
                EXPECT_EQ(s->bHits, 0);
                continue;
            }
            const SHOTREC& e = expected[i];
            EXPECT_EQ(s->bHits, 1);
            EXPECT_EQ(s->nPower, nPower);
            EXPECT_EQ(s->nX10, 1040);
            EXPECT_EQ(s->nY10, 1020);
            ASSERT_NE(s->pAni, nullptr);
            EXPECT_EQ(s->pAni->ppFrame, pGame->pPackTable->apAni[kShotPicture]->ppFrame);
            EXPECT_EQ(s->bKind, e.bKind);
            EXPECT_EQ(s->nDx, e.nDx);
            EXPECT_EQ(s->nDy, e.nDy);
            if (e.bKind != SHOT_STRAIGHT) {
                EXPECT_EQ(s->nSx, e.nSx);
                EXPECT_EQ(s->nSy, e.nSy);
            }
        }
    }
    void ClearPool() {
        for (CSHOT* s : pGame->apShot)
            s->bHits = 0;
    }
};

TEST_F(VolleyTableTest, EveryPatternFillsThePoolWithItsShotsInOrder) {
    CENEMY* p = Standing();
    for (const PATTERN& v : kaPattern) {
        SCOPED_TRACE("pattern " + std::to_string(v.nPattern));
        ClearPool();
        p->Volley(1, v.nPattern, 55);
        ExpectPool(v.shots, 16); // 30 at 55 percent, truncated
    }
}

TEST_F(VolleyTableTest, APatternDrawnFromZeroFiresThatPatternsShots) {
    pDef->SetShotType(0, kShotPicture, 0, 25);
    Programme({{ENTRY_FIRE, 0, 0, 100}, {kEntryStand, 0, 0, 0}});
    SpawnAt(100, 100);
    // Seed 11 draws 74, 27648, 21136: 74 modulo 6 picks pattern 2 on the first step.
    GameSrand(11);
    Step();
    ExpectPool({Am30, A30}, 30);
    // The second step is off frame 0 and fires nothing, but it draws again.
    Step();
    ExpectPool({Am30, A30}, 30);
    EXPECT_EQ(GameRand(), 21136);
}

TEST_F(VolleyTableTest, FireEntryTakesItsShotTypeAndPercentage) {
    pDef->SetShotType(4, kShotPicture, 9, 40);
    pDef->SetShotType(1, kShotPicture, 2, 25);
    Programme({{ENTRY_FIRE, 4, 0, 150}, {kEntryStand, 0, 0, 0}});
    SpawnAt(100, 100);
    Step();
    // Pattern 9 of type 4: one shot to the left at 40 tenths, 30 at 150 percent.
    ASSERT_EQ(pGame->apShot[0]->bHits, 1);
    EXPECT_EQ(pGame->apShot[0]->bKind, SHOT_STRAIGHT);
    EXPECT_EQ(pGame->apShot[0]->nDx, -40);
    EXPECT_EQ(pGame->apShot[0]->nDy, 0);
    EXPECT_EQ(pGame->apShot[0]->nPower, 45);
    EXPECT_EQ(pGame->apShot[1]->bHits, 0);
}

} // namespace
