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

// The numbers of the character's animations that the hero uses: the poses nState shows and the
// pictures its shots show (nShotAni).
enum HEROANI {
    POSE_LEVEL = 0,          // level flight
    POSE_TILT_FORWARD = 1,   // banking forward: the transition
    POSE_FORWARD = 2,        // banking forward: full
    POSE_TILT_BACK = 3,      // banking back: the transition
    POSE_BACK = 4,           // banking back: full
    POSE_SWING_1 = 5,        // the first sword swing of the combo
    POSE_SWING_2 = 6,        // its second swing, also chained after the third
    POSE_SWING_3 = 7,        // its third swing
    POSE_CHARGE_START = 8,   // charging: the start
    POSE_CHARGE_HOLD = 9,    // charging: held
    POSE_RELEASE_1 = 10,     // the release of the first spent charge level
    POSE_RELEASE_2 = 11,     // the release of the second
    POSE_RELEASE_3 = 12,     // the release of the third
    POSE_SPECIAL_1 = 13,     // special attack 1, a melee blow of five times the sword
    POSE_SPECIAL_2 = 14,     // special attack 2, shots back and forward
    POSE_SPECIAL_3 = 15,     // special attack 3, a stream of shots
    POSE_SPECIAL_4 = 16,     // special attack 4, a fan of three shots
    POSE_GUARD = 17,         // guarding
    POSE_GUARD_STRUCK = 18,  // a guarded hit
    POSE_STRUCK = 19,        // struck: the stagger
    POSE_DEATH = 20,         // the death fall
    PIC_SWING = 21,          // shot picture of the first and second swings
    PIC_SWING_3 = 22,        // shot picture of the third swing
    PIC_RELEASE = 23,        // shot picture of the first two releases and special 4's outer shots
    PIC_RELEASE_3 = 24,      // shot picture of the third release and special 4's middle shot
    PIC_SPECIAL_2_BACK = 26, // shot picture of special 2's backward shot
    PIC_SPECIAL_3 = 27,      // shot picture of special 3
    PIC_SPECIAL_2_FORWARD = 28, // shot picture of special 2's forward shot
};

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
