// A horizontally scrolling scenery layer with up to twenty placed sprites.
#pragma once

#include "../platform/tavu.h"

class CLAYERSPR;

constexpr int kLayerSprites = 20;
// Width of the play field the layers scroll across.
constexpr int kLayerFieldWidth = 320;

class CLAYER {
  public:
    CLAYER();
    ~CLAYER();
    CLAYER(const CLAYER&) = delete;
    CLAYER& operator=(const CLAYER&) = delete;

    // Takes ownership of the picture (null removes it); x is in pixels, y is the base position.
    void SetPicture(tagSSPR* pPicture, int x, int y, int bWrap);
    // Returns 0 and changes nothing for scale 0, which every position is divided by.
    int SetMotion(int nSpeed, int nStep, int nScale);
    // Takes ownership of the picture; returns 0 when all records are in use (the picture is
    // then released).
    int AddSprite(int x, int y, tagSSPR* pPicture);
    void ShiftDown();
    void ShiftUp();
    // Draws the layer and its sprites and advances the scroll by one frame.
    void Draw(CBMP* pBmp);
    void ResetSprites();

    tagSSPR* pPic;
    CLAYERSPR* apSpr[kLayerSprites];
    BYTE bWrap;
    short nX;
    short nY;
    short nBaseY;
    int nSpeedX;
    int nStepY;
    int nScale;
};
