// A character: the hero's record, control, attacks, hits and drawing.
#pragma once

#include "../platform/tavu.h"
#include "../sprite/hitbox.h"

class CANIPACK;
class CSHOT;
class CTINT;

class CHERO {
  public:
    CHERO();
    ~CHERO();
    CHERO(const CHERO&) = delete;
    CHERO& operator=(const CHERO&) = delete;

    int Step();
    int HitByShots(CSHOT** apPool, const HITTABLE* pTable, CANIPACK* pPack);
    int Draw(CBMP* pBmp, CTINT* pTint);

    short nX, nY;
    short nHp, nHpMax;
    short nMp, nMpMax;
    short nGp, nGpMax;
    int nExp, nExpNext;
    signed char nLevel;
    short nSword, nMissile, nDefence;
};
