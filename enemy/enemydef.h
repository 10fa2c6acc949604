// An enemy definition: packs, animations, programmes and statistics of one kind of enemy.
#pragma once

#include "../platform/tavu.h"
#include "../sprite/hitbox.h"

class CANI;

constexpr int ENEMYDEF_ANIS = 20;
constexpr int ENEMYDEF_LISTS = 10;
constexpr int ENEMYDEF_LIST_LEN = 50;
constexpr int ENEMYDEF_SHOT_TYPES = 10;
constexpr int ENEMYDEF_NAME = 20;

// The random rule of enemy commands and entries: a value above RANDOM_ABOVE stands for a number
// drawn below (value - RANDOM_ABOVE); any other value is used as it is.
constexpr int RANDOM_ABOVE = 1000;
int RandomRule(int v);

// Entry types of a movement programme, with the arguments a, b, c of each. A higher type does
// nothing and keeps the entry.
enum MOVETYPE : BYTE {
    ENTRY_END = 0,          // removes the enemy; the zeroed entries after a programme read as this
    ENTRY_SPEED = 1,        // a: speed
    ENTRY_MOVE = 2,         // a: frames (random rule); b, c: direction -1, 0 or 1 each
    ENTRY_GOTO = 3,         // a: arrival radius; b, c: target in pixels (random rule each)
    ENTRY_CHASE = 4,        // b, c: offset from the hero
    ENTRY_DASH = 5,         // a: 0 stops at the hero's old position, any other flies on
    ENTRY_RESTART = 6,      // none
    ENTRY_WAIT = 7,         // a: frames
    ENTRY_CLOSE_ATTACK = 8, // a: animation; c: damage percent
    ENTRY_FIRE = 9,         // a: shot type; b: frame; c: damage percent
    ENTRY_SWITCH = 10,      // a: programme (random rule)
};

// One step of a movement programme; a zeroed entry is an end entry.
struct MOVEENTRY {
    BYTE bType;
    short nArg1;
    short nArg2;
    short nArg3;
};

struct SHOTTYPE {
    BYTE bUsed; // 0 until the type is set
    BYTE nAni;  // animation of the common pack
    BYTE nPattern;
    short nSpeed;
};

class CENEMYDEF {
  public:
    CENEMYDEF();
    ~CENEMYDEF();
    CENEMYDEF(const CENEMYDEF&) = delete;
    CENEMYDEF& operator=(const CENEMYDEF&) = delete;

    int OpenSpr(const char* pszName);
    int OpenAni(const char* pszName);
    void BeginList(int n);
    void AddEntry(int nType, int a, int b, int c);
    void SetShotType(int i, int nAni, int nPattern, int nSpeed);
    // Null outside the tables or for a programme never begun.
    MOVEENTRY* GetList(int n) const;
    int GetListLen(int n) const; // -1 outside the table or for a programme never begun
    const SHOTTYPE* GetShotType(int i) const;
    // The animation of a number, or null outside the table or for an empty slot.
    CANI* GetAni(int n) const;

    CTDPL* pSprPack;
    CTDPL* pAniPack;
    MOVEENTRY* apList[ENEMYDEF_LISTS];
    SHOTTYPE aShotType[ENEMYDEF_SHOT_TYPES];
    short anListLen[ENEMYDEF_LISTS];
    signed char nCurList;
    short nSpawned; // enemies of this definition spawned in the current stage
    short nKilled;  // and killed in it
    char szEnemyName[ENEMYDEF_NAME];
    signed char nAniWait;
    signed char nAniMove;
    signed char nAniFire;
    signed char nAniHit;
    signed char nAniDie;
    HITTABLE* pHitTable;
    signed char anAniDir[4]; // 0 moving left, 3 moving right; 1 and 2 are kept but unused
    BYTE bBoss;
    BYTE bFaceMove;
    short nHpMax;
    short nAttack;
    short nDefence;
    int nReward;
    short nLeft, nTop, nBound3, nBottom; // the third bound is compared with the vertical position
    short nCentreX, nCentreY;
    CANI* apAni[ENEMYDEF_ANIS]; // owned; animation 0 is the definition's picture in the tally
};
