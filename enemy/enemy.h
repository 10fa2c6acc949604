// An enemy instance: one of the 50 slots of the game object.
#pragma once

#include "../platform/tavu.h"
#include "../sprite/hitbox.h"

class CANI;
class CENEMYDEF;
class CHERO;
class CTINT;
class CANIPACK;
class CSHOT;
struct MOVEENTRY;
struct HITTABLE;

constexpr int ENEMY_ANIS = 20;
constexpr int ENEMY_FX = 10;
constexpr int ENEMY_FX_USED = 5; // effects go only into the first five slots

// Results of CENEMY::Step.
enum STEPRESULT {
    STEP_NONE = 0,     // not active, or the programme reached an end entry this step
    STEP_NORMAL = 1,   // an ordinary step; also a non-boss enemy that left its bounds
    STEP_HIT = 2,      // hit or killed this step
    STEP_BOSS_OUT = 3, // a boss left its bounds and was removed
};

class CENEMY {
  public:
    CENEMY();
    ~CENEMY();
    CENEMY(const CENEMY&) = delete;
    CENEMY& operator=(const CENEMY&) = delete;

    // Starts an idle enemy at (x, y) pixels; 0 when the enemy is alive or nothing can run.
    int Spawn(int x, int y, CENEMYDEF* pDefinition, int nDelay, int nList);
    // Takes an active enemy off the field; an inactive one is left as it is.
    void Remove();
    // One frame; a STEPRESULT.
    int Step(CBMP* pBmp, CHERO* pHeroNow, CTINT* pTint, CANIPACK* pPackNow, CSHOT** apShots);

    // Hits, effects and firing (enemylife.cpp).
    void CalcHitBox(const HITTABLE* pTable, int px, int py);
    bool Overlaps(const HITBOX& rc) const;
    void AddFx(CANI* pTemplate, int x, int y);
    void DrawFx(CBMP* pBmp);
    void ClearFx();
    void FireShot(int nType, int nDir, int nPercent, int dx, int dy);
    void Volley(int nType, int nPattern, int nPercent);

    BYTE bActive;
    BYTE bDying;
    BYTE bHurt;
    short nKnock;
    MOVEENTRY* pList;
    short nPc;
    short nListLen;
    short nX10, nY10;
    short nTargetX, nTargetY;
    short nErr;
    short nDistX, nDistY;
    short nStepX, nStepY;
    int nCount;
    short nWait;
    BYTE bLine;
    CANI* apAni[ENEMY_ANIS];
    CANI* apFx[ENEMY_FX];
    short anFxX[ENEMY_FX], anFxY[ENEMY_FX];
    short nCurAni;
    HITBOX rcHit;
    CHERO* pHero;
    CANIPACK* pPack;
    CSHOT** ppShot;
    CENEMYDEF* pDef;
    short nHp;
    short nSpeed;

  private:
    CANI* Ani(int n) const; // null outside the table or for an empty slot
    int RunEntry(const MOVEENTRY& e, int px, int py, int& bPick);
    // Distances and signed steps from a point to the target, in tenths.
    void AimFrom(int px, int py);
    void LineStart(int px, int py);
    void LineMove();
    bool NearTarget(int qx, int qy) const;
    int Life(CBMP* pBmp, CTINT* pTint, const MOVEENTRY& e);
};
