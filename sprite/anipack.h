// A sprite pack and an animation pack used together, with the pack's animations and hit table.
#pragma once

#include "../platform/tavu.h"
#include "hitbox.h"

class CANI;

class CANIPACK {
  public:
    CANIPACK();
    ~CANIPACK();
    CANIPACK(const CANIPACK&) = delete;
    CANIPACK& operator=(const CANIPACK&) = delete;

    int OpenSpr(const char* pszName);
    int OpenAni(const char* pszName);

    CTDPL* pSprPack;
    CTDPL* pAniPack;
    HITTABLE* pHitTable;
    CANI* apAni[50];
};

// Reads the hit-table entry of a pack; null when the entry has no address.
HITTABLE* ReadHitTable(CTDPL* pPack, int nEntry);
