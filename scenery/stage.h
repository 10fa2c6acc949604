// The scenery: palette bank and fades, ten layers and their two picture packs.
#pragma once

#include "../platform/tavu.h"

class CLAYER;

constexpr int kStageLayers = 10;
// Palette slots: 0 loaded, 1 black, 2 white, 3 grey of the colour map, 4 the one on the screen.
constexpr int kPalSlots = 5;
constexpr int kWorkPal = 4;
// Fade codes 0 to 5 (StartFade).
constexpr int kFadeCodes = 6;

class CSTAGE {
  public:
    CSTAGE();
    ~CSTAGE();
    CSTAGE(const CSTAGE&) = delete;
    CSTAGE& operator=(const CSTAGE&) = delete;

    // Palettes and fades. A slot argument below 0 loads without showing anything; slots above 4
    // and fade codes outside 0 to 5 are refused (0 returned, nothing changed).
    int LoadColorMap(const char* pszName, int nSlot);
    int ReloadColorMap(int nSlot);
    int ReadColorMap(const char* pszName, int nSlot);
    int LoadPalette(const char* pszName, int nSlot);
    void TakePalette(CDDPALETTE* pPal, int nSlot);
    void StartFade(int nCode);
    int FadeStep();

    // Layers. Layer numbers outside 0 to 9 are refused; SetLayerMotion ignores scale 0.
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
    CLAYER* apLayer[kStageLayers];
    int bFadeDone;
    PALENTRY aPal[kPalSlots][256];
    PALENTRY* pFadeTo;
    BYTE bFadeMode;
    BYTE bBright;
    char szColorMap[34];
};
