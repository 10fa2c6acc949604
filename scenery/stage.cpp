// The scenery object: its palette bank at construction, the ten layers and their two packs.
#include "stage.h"
#include "../sprite/anipack.h"
#include "layer.h"
#include "layerspr.h"
#include "palette.h"

#include "../shell/game.h"

namespace {

int IsLayer(int nLayer) {
    return nLayer >= 0 && nLayer < kStageLayers;
}

} // namespace

// Slot 0 holds the loaded colours, 1 black, 2 white, 3 the grey version and 4 a further copy of
// the loaded ones. bFadeDone starts at 1, so no fade runs before StartFade.
CSTAGE::CSTAGE()
    : pLayerPack(nullptr), pPlacePack(nullptr), apLayer{}, bFadeDone(1), aPal{}, pFadeTo(aPal[0]),
      bFadeMode(0), bBright(100), szColorMap{} {
    FillColors(aPal[1], 0, 0, 0);
    FillColors(aPal[2], 255, 255, 255);
    // Without a colour map every derived palette stays black.
    if (gpRgbMap) {
        CopyColors(aPal[0], gpRgbMap->aPal);
        GreyColors(aPal[3], gpRgbMap->aPal);
        CopyColors(aPal[4], gpRgbMap->aPal);
    }
    // Each layer exists from here until the destructor, so the methods below check only the index.
    for (CLAYER*& p : apLayer)
        p = new CLAYER;
}

CSTAGE::~CSTAGE() {
    for (CLAYER*& p : apLayer) {
        delete p;
        p = nullptr;
    }
    delete pLayerPack;
    pLayerPack = nullptr;
    delete pPlacePack;
    pPlacePack = nullptr;
}

int CSTAGE::OpenLayerPack(const char* pszName) {
    return ReopenPack(pLayerPack, pszName);
}

int CSTAGE::OpenSpritePack(const char* pszName) {
    return ReopenPack(pPlacePack, pszName);
}

int CSTAGE::SetLayerPicture(int nLayer, int x, int y, int nPicture, int bWrap) {
    if (!IsLayer(nLayer) || !pLayerPack)
        return 0;
    // Picture -1 empties the layer, but the check above still requires an open layer pack.
    if (nPicture == -1) {
        apLayer[nLayer]->SetPicture(nullptr, x, y, bWrap);
        return 1;
    }
    tagSSPR* pPic = pLayerPack->LoadSpr(nPicture);
    // A picture that fails to load leaves the layer's current one in place.
    if (!pPic)
        return 0;
    apLayer[nLayer]->SetPicture(pPic, x, y, bWrap);
    return 1;
}

void CSTAGE::SetLayerMotion(int nLayer, int nSpeed, int nStep, int nScale) {
    // A scale of 0 is ignored without notice, since the result of SetMotion is not passed on.
    if (IsLayer(nLayer))
        apLayer[nLayer]->SetMotion(nSpeed, nStep, nScale);
}

int CSTAGE::PlaceSprite(int nLayer, int x, int y, int nPicture) {
    if (!IsLayer(nLayer) || !pPlacePack)
        return 0;
    tagSSPR* pSpr = pPlacePack->LoadSpr(nPicture);
    if (!pSpr)
        return 0;
    // A full layer drops the sprite; that is still a placement that was carried out.
    apLayer[nLayer]->AddSprite(x, y, pSpr);
    return 1;
}

void CSTAGE::ScrollLayersTo(int v) {
    for (CLAYER* p : apLayer) {
        // Sets an absolute position, replacing what ShiftDown and ShiftUp had added up. Scale 10,
        // base 50, step 4 and v 30 give 500 - 40 = 460, which Draw divides by the scale to get
        // pixel 46. Multiplying before dividing by 3 keeps small steps from being lost.
        const long long nY = static_cast<long long>(p->nScale) * p->nBaseY -
                             static_cast<long long>(p->nStepY) * v / 3;
        p->nY = static_cast<short>(static_cast<unsigned short>(nY & 0xFFFF));
    }
}

void CSTAGE::ScrollLayersDown() {
    for (CLAYER* p : apLayer)
        p->ShiftDown();
}

void CSTAGE::ScrollLayersUp() {
    for (CLAYER* p : apLayer)
        p->ShiftUp();
}

void CSTAGE::DrawLayer(CBMP* pBmp, int nLayer) {
    // Drawing also advances the layer's scroll, so a second call in the same frame would move it
    // twice.
    if (IsLayer(nLayer) && pBmp)
        apLayer[nLayer]->Draw(pBmp);
}

void CSTAGE::ResetLayers() {
    // Only the placed sprites go; the layers keep their pictures and scroll positions.
    for (CLAYER* p : apLayer)
        p->ResetSprites();
}
