// One projectile of a pool of 50.
#pragma once

#include "../platform/tavu.h"
#include "../sprite/hitbox.h"

class CANI;

// Records of every shot pool: each character's own and the game object's pool of enemy shots.
constexpr int SHOT_POOL = 50;

// How a shot moves, bKind; a line takes one step of the speed along its main axis each frame and
// one along the other whenever the error term passes the main distance.
enum SHOTKIND : BYTE {
    SHOT_STRAIGHT = 0, // by (nDx, nDy) tenths a frame
    SHOT_ALONG_X = 1,  // an aimed line stepping along x
    SHOT_ALONG_Y = 2,  // an aimed line stepping along y
};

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
