// The smallest data folder the game starts in: a main pack, a colour map, a keyword table and
// the two start entries (empty), and an opening song.
#pragma once

#include "support/run.h"

void MakeMinimalGame(const TempDir& dir);
