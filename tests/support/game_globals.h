// Every process-wide variable of the game back at the value the program starts with.
#pragma once

// Frees what the game's globals own (the colour map, the see-through drawers, the tally
// picture) and sets every one of them back to its starting value: the screens, the status
// display, the tally, the frame's pacing, the dialogue player, the hero's moves, the random
// numbers, the window and the display profile.
void ResetGameGlobals();
