// Private state of the fixed screens. Logo, title and game over each run at most once per
// program run, so nothing here is reset when a screen is left.
#pragma once

#include "../platform/types.h"

extern int nLogoTime;           // frames the logo has run; back to 0 when it ends
extern int nTitlePhase;         // 0 not begun, 1 choosing, 2 leaving
extern int nTitleChoice;        // 0: leave the program; non-zero: start a game
extern int gnMenuItem;          // highlighted menu picture, 2..5
extern BYTE bUpHeld, bDownHeld; // an arrow key was held in the previous title frame
extern int nOverPhase;          // game-over phase 0..3
