/*
 * Each draw steps one shared 32-bit state and returns bits 16 to 30.
 */
#include "random.h"

uint32_t gnRandState = 1;

void GameSrand(uint32_t nSeed) {
    gnRandState = nSeed;
}

int GameRand() {
    gnRandState = gnRandState * 214013u + 2531011u;
    return static_cast<int>((gnRandState >> 16) & 0x7FFF);
}
