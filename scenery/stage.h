// The scenery: palette bank and fades, ten layers and their two picture packs.
#pragma once

#include "../platform/tavu.h"

class CLAYER;

class CSTAGE {
  public:
    CSTAGE();
    ~CSTAGE();
    CSTAGE(const CSTAGE&) = delete;
    CSTAGE& operator=(const CSTAGE&) = delete;

    // Palettes and fades.
    int LoadColorMap(const char* pszName, int nSlot);
    int ReloadColorMap(int nSlot);
    int ReadColorMap(const char* pszName, int nSlot);
    int LoadPalette(const char* pszName, int nSlot);
    void TakePalette(CDDPALETTE* pPal, int nSlot);
    void StartFade(int nCode);
    int FadeStep();

    // Layers.
    int OpenLayerPack(const char* pszName);
    int OpenSpritePack(const char* pszName);
    int SetLayerPicture(int nLayer, int x, int y, int nPicture, int bWrap);
    void SetLayerMotion(int nLayer, int nSpeed, int nStep, int nScale);
    int PlaceSprite(int nLayer, int x, int y, int nPicture);
    void ScrollLayersTo(int v);
    void ScrollLayersDown();
    void ScrollLayersUp();
    void DrawLayer(CBMP* pBmp, int nLayer);
    void ResetLayers();

    CTDPL* pLayerPack;
    CTDPL* pPlacePack;
    CLAYER* apLayer[10];
    int bFadeDone;
    PALENTRY aPal[5][256];
    PALENTRY* pFadeTo;
    BYTE bFadeMode;
    BYTE bBright;
    char szColorMap[34];
};
