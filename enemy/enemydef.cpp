/*
 * Holds the data of one kind of enemy and hands it out by number. BeginList opens a programme and
 * AddEntry appends to the one that is open, so they must be called in that order; nCurList carries
 * the choice between them. Writers ignore numbers outside their tables, and the getters answer
 * such numbers with null or -1.
 */
#include "enemydef.h"

#include "../shell/random.h"
#include "../sprite/ani.h"
#include "../sprite/anipack.h"

// The strict test keeps the divisor at 1 or more: 1005 gives a remainder by 5, 1001 gives 0, and
// 1000 itself comes back unchanged.
int RandomRule(int v) {
    return v > RANDOM_ABOVE ? GameRand() % (v - RANDOM_ABOVE) : v;
}

CENEMYDEF::CENEMYDEF()
    : pSprPack(nullptr), pAniPack(nullptr), apList{}, aShotType{}, anListLen{}, nCurList(0),
      nSpawned(0), nKilled(0), szEnemyName{}, nAniWait(0), nAniMove(0), nAniFire(0), nAniHit(0),
      nAniDie(0), pHitTable(nullptr), anAniDir{-1, -1, -1, -1}, bBoss(0), bFaceMove(0), nHpMax(0),
      nAttack(0), nDefence(0), nReward(0), nLeft(-100), nTop(-100), nBound3(1024), nBottom(300),
      nCentreX(0), nCentreY(0), apAni{} {
    for (short& n : anListLen)
        n = -1;
}

CENEMYDEF::~CENEMYDEF() {
    for (CANI*& p : apAni) {
        if (p) {
            p->Release();
            delete p;
            p = nullptr;
        }
    }
    for (MOVEENTRY*& p : apList) {
        delete[] p;
        p = nullptr;
    }
    delete pHitTable;
    pHitTable = nullptr;
    delete pSprPack;
    pSprPack = nullptr;
    delete pAniPack;
    pAniPack = nullptr;
}

int CENEMYDEF::OpenSpr(const char* pszName) {
    return ReopenPack(pSprPack, pszName);
}

int CENEMYDEF::OpenAni(const char* pszName) {
    return LoadAniPack(pszName, pAniPack, pSprPack, apAni, ENEMYDEF_ANIS, pHitTable);
}

void CENEMYDEF::BeginList(int n) {
    // A refused number leaves no programme open, so the entries after it are dropped instead of
    // being added to the programme begun before.
    if (n < 0 || n >= ENEMYDEF_LISTS) {
        nCurList = -1;
        return;
    }
    // The range check above keeps n at 0 to 9, so the narrowing loses nothing.
    nCurList = static_cast<signed char>(n);
    // Beginning a programme again throws away its old entries, so a pointer got earlier from
    // GetList for this number is no longer valid.
    delete[] apList[n];
    apList[n] = new MOVEENTRY[ENEMYDEF_LIST_LEN]();
    anListLen[n] = 0;
}

void CENEMYDEF::AddEntry(int nType, int a, int b, int c) {
    MOVEENTRY* pList = GetList(nCurList);
    // GetList returns null for the -1 left by a refused BeginList, which must be tested before
    // anListLen is indexed. An entry after the fiftieth is dropped.
    if (!pList || anListLen[nCurList] >= ENEMYDEF_LIST_LEN)
        return;
    MOVEENTRY& e = pList[anListLen[nCurList]++];
    e.bType = static_cast<BYTE>(nType);
    e.nArg1 = static_cast<short>(a);
    e.nArg2 = static_cast<short>(b);
    e.nArg3 = static_cast<short>(c);
}

void CENEMYDEF::SetShotType(int i, int nAni, int nPattern, int nSpeed) {
    if (i < 0 || i >= ENEMYDEF_SHOT_TYPES)
        return;
    // The leading 1 sets bUsed, without which FireShot ignores the type.
    aShotType[i] = {1, static_cast<BYTE>(nAni), static_cast<BYTE>(nPattern),
                    static_cast<short>(nSpeed)};
}

MOVEENTRY* CENEMYDEF::GetList(int n) const {
    return (n >= 0 && n < ENEMYDEF_LISTS) ? apList[n] : nullptr;
}

int CENEMYDEF::GetListLen(int n) const {
    return GetList(n) ? anListLen[n] : -1;
}

const SHOTTYPE* CENEMYDEF::GetShotType(int i) const {
    return (i >= 0 && i < ENEMYDEF_SHOT_TYPES) ? &aShotType[i] : nullptr;
}

CANI* CENEMYDEF::GetAni(int n) const {
    return (n >= 0 && n < ENEMYDEF_ANIS) ? apAni[n] : nullptr;
}
