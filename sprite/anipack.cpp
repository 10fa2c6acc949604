/*
 * Opens a pack of sprites and a pack of animations and turns the second into ready CANI objects
 * plus a table of hit boxes. OpenSpr must come before OpenAni, because each piece loads its sprite
 * while the animations are read. The object owns the packs, animations and table, so clones of its
 * animations must not be drawn once it is gone.
 */
#include "anipack.h"

#include "ani.h"
#include "rawentry.h"

CANIPACK::CANIPACK() : pSprPack(nullptr), pAniPack(nullptr), pHitTable(nullptr), apAni{} {}

CANIPACK::~CANIPACK() {
    delete pHitTable;
    pHitTable = nullptr;
    delete pSprPack;
    pSprPack = nullptr;
    delete pAniPack;
    pAniPack = nullptr;
    for (auto& p : apAni) {
        if (p) {
            p->Release();
            delete p;
            p = nullptr;
        }
    }
}

int ReopenPack(CTDPL*& pPack, const char* pszName) {
    delete pPack;
    pPack = new CTDPL;
    return pszName && pPack->Open(pszName) ? 1 : 0;
}

int CANIPACK::OpenSpr(const char* pszName) {
    return ReopenPack(pSprPack, pszName);
}

int CANIPACK::OpenAni(const char* pszName) {
    return LoadAniPack(pszName, pAniPack, pSprPack, apAni, ANIPACK_SLOTS, pHitTable);
}

int LoadAniPack(const char* pszName, CTDPL*& pAniPack, CTDPL* pSprPack, CANI** apAni, int nSlots,
                HITTABLE*& pHitTable) {
    delete pAniPack;
    pAniPack = nullptr;
    CTDPL* pPack = new CTDPL;
    if (!pPack->Open(pszName)) {
        delete pPack;
        return 0;
    }
    pAniPack = pPack;

    int k = 0;
    for (; k < pAniPack->GetTDN() - 1 && k < nSlots; ++k) {
        if (apAni[k]) {
            apAni[k]->Release();
            delete apAni[k];
        }
        apAni[k] = new CANI;
        // Loading stops at the first entry without an address: this slot then holds an empty
        // animation, while later slots and the old hit table stay as they were.
        if (!apAni[k]->Load(pAniPack, k, pSprPack))
            return 0;
    }
    // The table is the pack's last entry even when surplus animations were skipped.
    int nTable = pAniPack->GetTDN() - 1;
    if (nTable < k)
        nTable = k;
    delete pHitTable;
    pHitTable = ReadHitTable(pAniPack, nTable);
    return pHitTable != nullptr;
}

HITTABLE* ReadHitTable(CTDPL* pPack, int nEntry) {
    HFILE hFile;
    if (!SeekEntryData(pPack, nEntry, hFile))
        return nullptr;
    BYTE abCount[4];
    if (!ReadExact(hFile, abCount, sizeof(abCount)))
        return nullptr;
    int nCount = GetI32(abCount);
    HITTABLE* pTable = new HITTABLE;
    // This is an empty table, not null, so a pack without boxes still opens; Get then returns null
    // for every sprite number.
    if (nCount < 1)
        return pTable;
    // A count the file cannot hold is a cut table; refusing it keeps a bad count from
    // allocating gigabytes.
    constexpr int BOX_RECORD = 12;
    // With 100 bytes left at most 8 boxes fit, so a count of 9 is refused.
    if (nCount > BytesLeft(hFile) / BOX_RECORD) {
        delete pTable;
        return nullptr;
    }
    pTable->pBox = new HITBOX[nCount];
    pTable->nCount = nCount;
    for (int i = 0; i < nCount; ++i) {
        BYTE ab[BOX_RECORD];
        if (!ReadExact(hFile, ab, sizeof(ab))) {
            delete pTable;
            return nullptr;
        }
        HITBOX& box = pTable->pBox[i];
        // The box starts at byte 4; the first four bytes of the record are not used.
        box.left = GetI16(ab + 4);
        box.top = GetI16(ab + 6);
        box.right = GetI16(ab + 8);
        box.bottom = GetI16(ab + 10);
    }
    return pTable;
}
