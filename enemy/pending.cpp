// Enemies before their rules arrive: inactive slots.
#include "enemy.h"
#include "enemydef.h"

#include "../sprite/ani.h"

CENEMY::CENEMY() : bActive(0), pDef(nullptr), nX10(0), nY10(0), nHp(0) {}
CENEMY::~CENEMY() {}
// Ignores its arguments and answers 0, so stepping such a slot changes nothing.
int CENEMY::Step(CBMP*, CHERO*, CTINT*, CANIPACK*, CSHOT**) { return 0; }
// Clears only the active mark; the definition pointer and the position keep their values.
void CENEMY::Remove() { bActive = 0; }

CENEMYDEF::CENEMYDEF() : nSpawned(0), nKilled(0), szEnemyName{}, nHpMax(0), apAni{} {}
CENEMYDEF::~CENEMYDEF() {
    for (CANI*& p : apAni) {
        delete p;
        p = nullptr;
    }
}

#include "../shell/game.h"
int CGAME::EnemyCommand(CSCRIPT*, int, int, int) { return 1; }
