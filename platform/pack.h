// Data packs: numbered entries in one file (see docs/pack.md).
#pragma once

#include "bitmap.h"
#include "files.h"
#include "types.h"

#include <string>
#include <vector>

// The container: a 12-byte header ("TDPL", version, entry count), one 32-bit offset per entry,
// then the entries. Every entry starts with its name length and name, then five bytes: its kind
// and the 32-bit size of the data that follow. All numbers are little-endian.
constexpr BYTE kabPackMagic[4] = {'T', 'D', 'P', 'L'};
constexpr int kPackVersion = 1;
constexpr long kPackHeaderSize = 12;
constexpr long kPackEntryFixed = 6; // name length byte and the five bytes after the name

// What an entry holds, from the first of its five header bytes.
enum PACKKIND : BYTE {
    PACK_RAW = 0,    // bytes the program reads itself
    PACK_SPRITE = 1, // an encoded sprite (platform/sprite.h)
    PACK_ANI = 2,    // an "ANI" animation
    PACK_HITS = 3,   // the hit-box table of an animation pack
};

class CTDPL {
  public:
    CTDPL();
    ~CTDPL();
    CTDPL(const CTDPL&) = delete;
    CTDPL& operator=(const CTDPL&) = delete;

    // Closes the pack held before; non-zero when the new one is a whole, well-formed pack.
    // On failure the object holds no pack: no entries, no file.
    int Open(const char* pszName);
    int GetTDN() const;             // number of entries
    tagSSPR* LoadSpr(int nIndex);   // new sprite, null when missing or not a sprite
    HFILE GetHandle() const;        // the pack's open file, for _llseek and _lread
    long GetAddr(int nIndex) const; // byte offset of the entry, 0 when there is none

    // For the tools: -1 / 0 / empty when there is no such entry.
    int GetKind(int nIndex) const;
    long GetDataAddr(int nIndex) const; // offset of the entry's data, past its header
    long GetSize(int nIndex) const;     // bytes of data
    std::string GetName(int nIndex) const;

  private:
    struct ENTRY {
        long nAddr;
        long nData;
        long nSize;
        BYTE bKind;
        std::string sName;
    };
    void Close();
    const ENTRY* Entry(int nIndex) const;

    HFILE hFile = HFILE_ERROR;
    std::vector<ENTRY> aEntry;
};
