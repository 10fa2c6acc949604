// One sprite of a frame, at an offset from the animation's origin, with its translucency.
#pragma once

#include "../platform/tavu.h"

class CANIPIECE {
  public:
    CANIPIECE();
    ~CANIPIECE();
    CANIPIECE(const CANIPIECE&) = delete;
    CANIPIECE& operator=(const CANIPIECE&) = delete;

    // Reads a 9-byte piece record and loads its sprite; 0 when the record is cut short.
    int Read(HFILE hFile, CTDPL* pSprPack);
    void Release();
    int GetW() const;
    int GetH() const;

    void Put(CBMP* pBmp, int x0, int y0);
    void PutFade(CBMP* pBmp, int x0, int y0, int nFade);
    void PutRemap(CBMP* pBmp, int x0, int y0, const BYTE* pTable);

    tagSSPR* pSpr;
    int nSpr;
    short x, y;
    BYTE nTrans; // 0..14 see-through at nTrans/16, 15 and above opaque
};

constexpr int ANIPIECE_RECORD = 9;
constexpr int ANI_OPAQUE = 15;
