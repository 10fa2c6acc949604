// An enemy definition: packs, animations, programmes and statistics of one kind of enemy.
#pragma once

#include "../platform/tavu.h"

class CANI;

class CENEMYDEF {
  public:
    CENEMYDEF();
    ~CENEMYDEF();
    CENEMYDEF(const CENEMYDEF&) = delete;
    CENEMYDEF& operator=(const CENEMYDEF&) = delete;

    short nSpawned; // enemies of this definition spawned in the current stage
    short nKilled;  // and killed in it
    char szEnemyName[32];
    short nHpMax;
    CANI* apAni[20]; // owned; animation 0 is the definition's picture in the stage-clear tally
};
