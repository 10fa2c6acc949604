// The program's one pseudo-random generator. It is the classic 32-bit linear congruential
// generator; it lives apart from the C library's rand so that no library code draws from it.
#pragma once

#include <cstdint>

extern uint32_t gnRandState;
void GameSrand(uint32_t nSeed);
int GameRand(); // 0..32767
