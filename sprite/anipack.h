// A sprite pack and an animation pack used together, with the pack's animations and hit table.
#pragma once

#include "../platform/tavu.h"
#include "hitbox.h"

class CANI;

constexpr int ANIPACK_SLOTS = 50;

class CANIPACK {
  public:
    CANIPACK();
    ~CANIPACK();
    CANIPACK(const CANIPACK&) = delete;
    CANIPACK& operator=(const CANIPACK&) = delete;

    int OpenSpr(const char* pszName);
    int OpenAni(const char* pszName);

    CTDPL* pSprPack;
    CTDPL* pAniPack;
    HITTABLE* pHitTable;
    CANI* apAni[ANIPACK_SLOTS];
};

// Frees the pack held, makes a new one and opens the file with it; the new pack object stays in
// place even when it could not be opened. Non-zero when it opened.
int ReopenPack(CTDPL*& pPack, const char* pszName);

// Reads the hit-table entry of a pack; null when the entry has no address or is cut short.
HITTABLE* ReadHitTable(CTDPL* pPack, int nEntry);

// Opens the animation pack pszName into pAniPack (replacing the one held) and loads its
// entries, all but the last, into the nSlots slots of apAni with sprites from pSprPack; the
// last entry replaces pHitTable. Entries beyond the slots are ignored. Slots the pack does not
// reach keep what they held. Non-zero when every animation entry had an address and the hit
// table was read. The pack record, the character and the enemy definition all load this way.
int LoadAniPack(const char* pszName, CTDPL*& pAniPack, CTDPL* pSprPack, CANI** apAni, int nSlots,
                HITTABLE*& pHitTable);
