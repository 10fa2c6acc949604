// A character: the hero's record, control, attacks, hits and drawing.
#pragma once

#include "../platform/tavu.h"
#include "../sprite/hitbox.h"
#include "shot.h"

class CANI;
class CANIPACK;
class CSHOT;
class CTINT;

constexpr int HERO_ANIS = 50;
constexpr int HERO_FX = 5;

// The action mode bMode: one of these bits at a time.
enum HEROMODE : BYTE {
    MODE_FREE = 1,     // standing; also after an action ends
    MODE_MOVING = 2,   // moving while free
    MODE_SWORD = 4,    // a swing of the combo
    MODE_CHARGING = 8, // the attack key held
    MODE_RELEASE = 16, // a charge being released
    MODE_SPECIAL = 32, // a special attack
    MODE_GUARD = 64,   // a guard key held
};

// Results of CHERO::Hit.
enum HITRESULT {
    HIT_NONE = 0,     // the box does not touch the hero
    HIT_ABSORBED = 1, // guarded from the front, or ignored during a special attack
    HIT_STRUCK = 2,   // struck: pushed back, and damaged unless see-through
};

class CHERO {
  public:
    CHERO();
    ~CHERO();
    CHERO(const CHERO&) = delete;
    CHERO& operator=(const CHERO&) = delete;

    // Record (hero/hero.cpp).
    int OpenSpr(const char* pszName);
    int OpenAni(const char* pszName);
    void SetPos(int x, int y);
    void AddFx(CANI* pTemplate, short x, short y);
    void DrawFx(CBMP* pBmp);
    void ClearFx();
    void UpdateStats();

    // Control (hero/control.cpp): -1 on Escape, else the direction moved (0, 2, 4, 6, 8).
    int Step();
    int Move(int bAnimate);

    // Attacks (hero/attack.cpp).
    void Attack();
    int NextCharge();
    int Special();
    int AttackStep();

    // Hits, death and drawing (hero/herohit.cpp).
    // A HITRESULT.
    int Hit(const HITBOX& rcBox, int nPower, CANIPACK* pPack);
    int HitByShots(CSHOT** apPool, const HITTABLE* pTable, CANIPACK* pPack);
    // 0 once the death fall has ended.
    int Draw(CBMP* pBmp, CTINT* pTint);

    BYTE bForward;
    CANI* apAni[HERO_ANIS];
    CTDPL* pSprPack;
    CTDPL* pAniPack;
    HITTABLE* pHitTable;
    CANI* apFx[HERO_FX];
    short anFxX[HERO_FX], anFxY[HERO_FX];
    int nShotAni;
    int nFireFrame;
    int nShotPower;
    int nShotHits;
    int nCharge;
    int nChargeTime;
    short nFall;
    BYTE bFlash;
    short nHpRegen, nMpRegen, nGpRegen;
    int bQueued;
    CWAVE* pChargeWave;
    BYTE bDying;
    short nMeleePct;
    int nX, nY;
    short nAimX, nAimY;
    short anCost[4];
    HITBOX rcBody;
    HITBOX rcAttack;
    CSHOT* apShot[SHOT_POOL];
    int nState;
    BYTE bStagger;
    short nVis;
    short nVisTarget;
    BYTE bMode;
    BYTE bAttackBox;
    char szName[32];
    signed char nLevel;
    int nExp;
    int nExpNext;
    short nHp, nHpMax;
    short nGrowth;
    short nMp, nMpMax;
    short nGp, nGpMax;
    signed char nSpeed;
    short nSword;
    short nMissile;
    short nDefence;

  private:
    // The animation of a pose, or null when the pack gave none.
    CANI* Ani(int n) const;
    // Whether an animation has finished; one that cannot play counts as finished, so no pose
    // waits on it for ever.
    bool Done(int n) const;
    void RewindAni(int n);
    void EndAni(int n);
    // The box of the sprite of piece nPiece of animation nAni, moved to the position; false when
    // the frame or the table has none.
    bool PieceBox(int nAni, int nPiece, HITBOX& rc) const;
    void Fire(int nDir, int nSpeed, int nPicture);
};

// Shared by every character: the direction history and the attack-key latch.
extern BYTE gbLastDir, gbPrevDir, gbHoldCount, gbIdleCount;
extern BYTE gbAttackHeld;
