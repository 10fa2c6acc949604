/*
 * Checks the text GameStateJson writes for enemies: active slots appear with their position in
 * tenths of a pixel and their programme fields, and idle slots are left out.
 */
#include "enemy_fixture.h"

#include "tools/headless/state.h"

namespace {

using EnemyStateTest = EnemyTest;

TEST_F(EnemyStateTest, StateWritesTheActiveEnemiesWithTheirProgrammeFields) {
    Programme({{ENTRY_SPEED, 10, 0, 0}, {kEntryStand, 0, 0, 0}});
    ASSERT_EQ(Enemy(4)->Spawn(12, 34, pDef, 3, 0), 1);
    ASSERT_EQ(Enemy(9)->Spawn(1, 1, pDef, 0, 0), 1);
    Step(Enemy(9));
    Enemy(9)->bHurt = 1;
    CGAME* pOld = gpGame;
    // GameStateJson is given no game, so the global points at the fixture's game for the call and
    // is put back afterwards.
    gpGame = pGame;
    std::string s = GameStateJson(1);
    gpGame = pOld;
    EXPECT_NE(s.find("{\"slot\":4,\"def\":0,\"nX10\":120,\"nY10\":340,\"nHp\":100,\"nPc\":0,"
                     "\"nCurAni\":0,\"nWait\":3,\"bDying\":0,\"bHurt\":0}"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("\"slot\":9,\"def\":0,\"nX10\":10,\"nY10\":10,\"nHp\":100,\"nPc\":1,"
                     "\"nCurAni\":0,\"nWait\":0,\"bDying\":0,\"bHurt\":1}"),
              std::string::npos)
        << s;
    EXPECT_EQ(s.find("\"slot\":0,"), std::string::npos) << "idle slots are left out";
}

} // namespace
