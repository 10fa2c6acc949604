// One projectile of a pool of 50.
#pragma once

#include "../platform/tavu.h"
#include "../sprite/hitbox.h"

class CANI;

// Records of every shot pool: each character's own and the game object's pool of enemy shots.
constexpr int SHOT_POOL = 50;

class CSHOT {
  public:
    CSHOT();
    ~CSHOT();
    CSHOT(const CSHOT&) = delete;
    CSHOT& operator=(const CSHOT&) = delete;

    // 0 when the record is busy or nDir is 10 or more; 1 otherwise (also for 5, which flies not).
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

// Fires into the first record of a pool that accepts; 1 when one did.
int FireShot(CSHOT** apPool, int x, int y, int nDir, int nSpeed, int nPower, CANI* pTemplate,
             int nHits, int tx, int ty);
