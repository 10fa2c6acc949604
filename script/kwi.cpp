// The keyword table, loaded once from its file and then only searched.
#include "kwi.h"

#include "../platform/files.h"

#include <cstddef>

namespace {

constexpr int KWI_RECORD_BYTES = 23;

DWORD Le32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
           static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
}

int ReadAll(HFILE hFile, void* pBuf, UINT nBytes) {
    return nBytes == 0 || _lread(hFile, pBuf, nBytes) == nBytes;
}

// Byte-wise comparison as unsigned bytes, up to and including the first NUL.
int CompareName(const char* pszA, const char* pszB) {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(pszA);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(pszB);
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<int>(*a) - static_cast<int>(*b);
}

} // namespace

CKWI::CKWI() : pEntry(nullptr), pPool(nullptr), nCount(0) {}

CKWI::~CKWI() {
    delete[] pEntry;
    pEntry = nullptr;
    delete[] pPool;
    pPool = nullptr;
    nCount = 0;
}

int CKWI::Load(const char* pszPath) {
    HFILE hFile = _lopen(pszPath, OF_READ);
    if (hFile == HFILE_ERROR)
        return 0;

    // The whole file is checked before anything replaces the table, so a bad file leaves the
    // old one in place: counts that do not fit the file, short reads, and string offsets that
    // leave the pool or reach no NUL inside it are refused.
    LONG nSize = _llseek(hFile, 0, FILE_END);
    BYTE aHead[8];
    int bOk = nSize >= 8 && _llseek(hFile, 0, FILE_BEGIN) == 0 && ReadAll(hFile, aHead, 8);
    LONG nNew = 0, nPool = 0;
    if (bOk) {
        nNew = static_cast<LONG>(Le32(aHead));
        nPool = static_cast<LONG>(Le32(aHead + 4));
        long long nNeed =
            8 + static_cast<long long>(nPool) + static_cast<long long>(nNew) * KWI_RECORD_BYTES;
        bOk = nNew >= 0 && nPool >= 0 && nNeed <= nSize;
    }
    char* pNewPool = nullptr;
    BYTE* pRecords = nullptr;
    if (bOk) {
        pNewPool = nPool > 0 ? new char[nPool] : nullptr;
        pRecords = nNew > 0 ? new BYTE[static_cast<size_t>(nNew) * KWI_RECORD_BYTES] : nullptr;
        bOk = ReadAll(hFile, pNewPool, static_cast<UINT>(nPool)) &&
              ReadAll(hFile, pRecords, static_cast<UINT>(nNew) * KWI_RECORD_BYTES);
    }
    _lclose(hFile);

    // An offset names a string when a NUL follows it inside the pool. The pool's size is only
    // used once the file is accepted: a refused one may hold any count, even the smallest.
    LONG nLastNul = -1;
    for (LONG i = bOk ? nPool - 1 : -1; i >= 0; --i)
        if (pNewPool[i] == 0) {
            nLastNul = i;
            break;
        }
    KWIENTRY* pNew = nullptr;
    if (bOk && nNew > 0) {
        pNew = new KWIENTRY[nNew];
        for (LONG i = 0; i < nNew && bOk; ++i) {
            const BYTE* r = pRecords + static_cast<size_t>(i) * KWI_RECORD_BYTES;
            DWORD nName = Le32(r), nAux1 = Le32(r + 4), nAux2 = Le32(r + 8);
            DWORD nLimit = static_cast<DWORD>(nLastNul);
            if (nLastNul < 0 || nName > nLimit || nAux1 > nLimit || nAux2 > nLimit) {
                bOk = 0;
                break;
            }
            KWIENTRY& e = pNew[i];
            e.pszName = pNewPool + nName;
            e.pszAux1 = pNewPool + nAux1;
            e.pszAux2 = pNewPool + nAux2;
            e.bTag = r[12];
            e.nClass = static_cast<short>(static_cast<WORD>(r[13] | r[14] << 8));
            e.nValue = Le32(r + 15);
            e.nExtra = Le32(r + 19);
        }
    }
    delete[] pRecords;
    if (!bOk) {
        delete[] pNew;
        delete[] pNewPool;
        return 0;
    }

    delete[] pEntry;
    delete[] pPool;
    pEntry = pNew;
    pPool = pNewPool;
    nCount = nNew;
    return 1;
}

int CKWI::Find(const char* pszName) const {
    if (nCount < 1 || !pszName)
        return -1;
    int nLo = 0;
    int nHi = nCount;
    while (nLo <= nHi) {
        int nMid = (nLo + nHi) / 2;
        int nCmp = CompareName(pszName, pEntry[nMid].pszName);
        if (nCmp == 0)
            return nMid;
        if (nCmp < 0) {
            nHi = nMid - 1;
            if (nHi < 0)
                return -1;
        } else {
            nLo = nMid + 1;
            if (nLo >= nCount)
                return -1;
        }
    }
    return -1;
}

KWIENTRY* CKWI::GetItem(int nIndex) const {
    if (nIndex < 0 || nIndex >= nCount)
        return nullptr;
    return &pEntry[nIndex];
}
