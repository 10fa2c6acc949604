// An enemy instance: one of the 50 slots of the game object.
#pragma once

#include "../platform/tavu.h"

class CENEMYDEF;
class CHERO;
class CTINT;
class CANIPACK;
class CSHOT;

class CENEMY {
  public:
    CENEMY();
    ~CENEMY();
    CENEMY(const CENEMY&) = delete;
    CENEMY& operator=(const CENEMY&) = delete;

    // One frame; 2 when it was hit or killed, 3 when a boss left its bounds.
    int Step(CBMP* pBmp, CHERO* pHero, CTINT* pTint, CANIPACK* pPack, CSHOT** apShots);
    // Takes an active enemy off the field; an inactive one is left as it is.
    void Remove();

    BYTE bActive;
    CENEMYDEF* pDef;
    short nX10, nY10;
    short nHp;
};
