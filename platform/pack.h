// Data packs: numbered entries in one file (see docs/formats.md).
#pragma once

#include "bitmap.h"
#include "types.h"

class CTDPL {
  public:
    CTDPL();
    ~CTDPL();
    CTDPL(const CTDPL&) = delete;
    CTDPL& operator=(const CTDPL&) = delete;

    int Open(const char* pszName);
    int GetTDN() const;                // number of entries
    tagSSPR* LoadSpr(int nIndex);      // new sprite, null when missing or not a sprite
    HFILE GetHandle() const;           // the pack's open file, for _llseek and _lread
    long GetAddr(int nIndex) const;    // byte offset of the entry, 0 when there is none

    HFILE hFile = HFILE_ERROR_VALUE;
    int nEntry = 0;
    long* pAddr = nullptr; // nEntry offsets
    long* pSize = nullptr; // nEntry sizes
    long nFileSize = 0;

  private:
    static constexpr HFILE HFILE_ERROR_VALUE = -1;
};
