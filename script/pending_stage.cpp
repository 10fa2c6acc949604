// Stage commands and the stage programme before they arrive.
#include "../shell/game.h"

int CGAME::StageCommand(CSCRIPT*, int, int, int) { return 1; }
int CGAME::NextStage() { return 1; }
