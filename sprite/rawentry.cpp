// Every raw read seeks to an absolute position first, so no file position is assumed.
#include "rawentry.h"

int SeekEntryData(CTDPL* pPack, int nEntry, HFILE& hFile) {
    hFile = HFILE_ERROR;
    if (!pPack)
        return 0;
    long nAddr = pPack->GetAddr(nEntry);
    if (nAddr <= 0)
        return 0;
    HFILE h = pPack->GetHandle();
    if (_llseek(h, static_cast<LONG>(nAddr), FILE_BEGIN) == HFILE_ERROR)
        return 0;
    hFile = h;
    // A header cut short leaves the position at the end, so the caller's first read comes up
    // short and the entry is refused there.
    BYTE nName = 0;
    if (!ReadExact(h, &nName, 1))
        return 1;
    if (nName)
        _llseek(h, nName, FILE_CURRENT);
    _llseek(h, 5, FILE_CURRENT);
    return 1;
}

int ReadExact(HFILE hFile, void* pBuf, UINT nBytes) {
    return _lread(hFile, pBuf, nBytes) == nBytes;
}

long BytesLeft(HFILE hFile) {
    LONG nHere = _llseek(hFile, 0, FILE_CURRENT);
    if (nHere == HFILE_ERROR)
        return 0;
    LONG nEnd = _llseek(hFile, 0, FILE_END);
    _llseek(hFile, nHere, FILE_BEGIN);
    if (nEnd == HFILE_ERROR || nEnd < nHere)
        return 0;
    return static_cast<long>(nEnd) - nHere;
}
