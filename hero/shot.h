// One projectile of a pool of 50.
#pragma once

#include "../platform/tavu.h"
#include "../sprite/hitbox.h"

class CANI;

class CSHOT {
  public:
    CSHOT();
    ~CSHOT();
    CSHOT(const CSHOT&) = delete;
    CSHOT& operator=(const CSHOT&) = delete;

    int Fire(int x, int y, int nDir, int nSpeed, int nPower, CANI* pTemplate, int nHits, int tx,
             int ty);
    void MoveDraw(CBMP* pBmp);
    void UpdateBox(const HITTABLE* pTable);
    void Strike();

    CANI* pAni;
    BYTE bKind;
    short nErr;
    short nDx, nDy;
    short nSx, nSy;
    HITBOX rcBox;
    BYTE bHits;
    short nPower;
    short nX10, nY10;
};
