// An animation: frames shown one after another, a tick per draw; clones share the frames.
#pragma once

#include "../platform/tavu.h"
#include "hitbox.h"

class CANIFRAME;

constexpr int ANI_MAX_CYCLE = 32767; // ticks of a cycle must fit the 16-bit counter

class CANI {
  public:
    CANI();
    ~CANI();
    CANI(const CANI&) = delete;
    CANI& operator=(const CANI&) = delete;

    // Reads entry nEntry of an animation pack; 0 only when the entry has no address.
    int Load(CTDPL* pPack, int nEntry, CTDPL* pSprPack);
    // Reads "ANI" entry data at the file's position; 0 when the entry is refused.
    int Read(HFILE hFile, CTDPL* pSprPack);
    void Release();
    // Shows another animation's frames; a negative start draws one random number for the tick.
    void Share(CANIFRAME** ppFrames, short nCount, BYTE nTicks, int nStart);
    CANI* Clone(int nStart);

    // Each returns 1 when the draw completed a cycle.
    int Draw(CBMP* pBmp, int x, int y);
    int DrawBack(CBMP* pBmp, int x, int y);
    int DrawFade(CBMP* pBmp, int x, int y, int nFade);
    int DrawFadeBack(CBMP* pBmp, int x, int y, int nFade);
    int DrawRemap(CBMP* pBmp, int x, int y, const BYTE* pTable);
    int DrawRemapBack(CBMP* pBmp, int x, int y, const BYTE* pTable);

    void Rewind();
    void SetToEnd();
    bool IsAtFrame(int n) const;
    bool IsNearEnd(int n) const;
    int GetPieceRect(int n, HITBOX& rc) const;
    int GetPieceSpr(int n) const;

    BYTE bShared;
    CANIFRAME** ppFrame;
    short nFrame;
    BYTE nDelay;
    short nTick;
    BYTE bEnd;

  private:
    bool IsPlayable() const;
    int Cycle() const;
    CANIFRAME* Shown() const;
    int StepForward();
    int StepBack();
};
