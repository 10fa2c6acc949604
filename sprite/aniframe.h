// One frame of an animation: up to five pieces and a sound started when it is drawn forward.
#pragma once

#include "../platform/tavu.h"

class CANIPIECE;

constexpr int ANIFRAME_PIECES = 5;

class CANIFRAME {
  public:
    CANIFRAME();
    ~CANIFRAME();
    CANIFRAME(const CANIFRAME&) = delete;
    CANIFRAME& operator=(const CANIFRAME&) = delete;

    // Reads one frame record at the current position; 0 when the record is cut short.
    int Read(HFILE hFile, CTDPL* pSprPack);

    void Put(CBMP* pBmp, int x, int y);
    void PutQuiet(CBMP* pBmp, int x, int y);
    void PutFade(CBMP* pBmp, int x, int y, int nFade);
    void PutFadeQuiet(CBMP* pBmp, int x, int y, int nFade);
    void PutRemap(CBMP* pBmp, int x, int y, const BYTE* pTable);
    void PutRemapQuiet(CBMP* pBmp, int x, int y, const BYTE* pTable);

    char szWave[256];
    BYTE bSpare;
    CANIPIECE* apPiece[ANIFRAME_PIECES];
    CWAVE* pWave;
    int nPiece;

  private:
    void PlayWave();
    void DropWave();
    void DropPieces();
};
