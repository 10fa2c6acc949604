// Raw reads of pack entries through the pack's file handle.
#pragma once

#include "../platform/tavu.h"

// Seeks to the data of entry nEntry, past its name and the five header bytes, and hands back the
// file handle. 0 when the pack or the entry has no address.
int SeekEntryData(CTDPL* pPack, int nEntry, HFILE& hFile);
// 1 when exactly nBytes were read.
int ReadExact(HFILE hFile, void* pBuf, UINT nBytes);
// Bytes between the current position and the end of the file, 0 when that cannot be told.
long BytesLeft(HFILE hFile);

// Little-endian fields of a record read into memory.
inline int GetI32(const BYTE* p) {
    return static_cast<int>(static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
                            static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24);
}
inline short GetI16(const BYTE* p) {
    return static_cast<short>(static_cast<WORD>(p[0] | p[1] << 8));
}
