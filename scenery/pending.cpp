// Scenery before palettes and layers arrive: nothing is drawn and no fade runs.
#include "stage.h"
#include "tint.h"

// The same CSTAGE members are defined in stage.cpp and fade.cpp, so a program can link either this
// file or those two, not both.
CSTAGE::CSTAGE()
    : pLayerPack(nullptr), pPlacePack(nullptr), apLayer{}, bFadeDone(1), aPal{},
      pFadeTo(aPal[0]), bFadeMode(0), bBright(100), szColorMap{} {}
CSTAGE::~CSTAGE() {}
// The loaders answer 0, the same result as a failed load.
int CSTAGE::LoadColorMap(const char*, int) { return 0; }
int CSTAGE::ReloadColorMap(int) { return 0; }
int CSTAGE::ReadColorMap(const char*, int) { return 0; }
int CSTAGE::LoadPalette(const char*, int) { return 0; }
void CSTAGE::TakePalette(CDDPALETTE*, int) {}
void CSTAGE::StartFade(int) {}
// 1 means that the fade is over, so a caller that steps until then stops at once.
int CSTAGE::FadeStep() { return 1; }
int CSTAGE::OpenLayerPack(const char*) { return 0; }
int CSTAGE::OpenSpritePack(const char*) { return 0; }
int CSTAGE::SetLayerPicture(int, int, int, int, int) { return 0; }
void CSTAGE::SetLayerMotion(int, int, int, int) {}
int CSTAGE::PlaceSprite(int, int, int, int) { return 0; }
void CSTAGE::ScrollLayersTo(int) {}
void CSTAGE::ScrollLayersDown() {}
void CSTAGE::ScrollLayersUp() {}
void CSTAGE::DrawLayer(CBMP*, int) {}
void CSTAGE::ResetLayers() {}

// The table is zeroed here and stays so, because Build does nothing.
CTINT::CTINT() : pTable(new BYTE[256]()) {}
CTINT::~CTINT() { delete[] pTable; }
void CTINT::Build(const CRGBMAP*, int, int, int) {}
