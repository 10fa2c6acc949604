// Dialogue commands and the dialogue player before they arrive.
#include "../shell/game.h"

int CGAME::DialogCommand(CSCRIPT*, int, int, int) { return 1; }
void CGAME::PlayDialog() {}
