// The stage-clear tally and the status display before they arrive.
#include "game.h"

CENEMY* pHudEnemy = nullptr;
int nHudTime = 0;

int CGAME::StageClear() {
    return 1;
}
void CGAME::DrawStatus() {}
void CGAME::PutNumber(int, int, int) {}
