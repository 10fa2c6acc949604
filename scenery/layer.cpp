// Scenery layers: a picture scrolled in scaled units, repeating or stopping at its end, and
// the sprites placed on it.
#include "layer.h"
#include "layerspr.h"

namespace {

// Positions are 16-bit: results wrap as the stored fields do.
short Wrap16(long long v) {
    // Keeps the low 16 bits, so 40000 becomes -25536.
    return static_cast<short>(static_cast<unsigned short>(v & 0xFFFF));
}

} // namespace

CLAYER::CLAYER()
    : pPic(nullptr), apSpr{}, bWrap(1), nX(0), nY(0), nBaseY(0), nSpeedX(1), nStepY(1), nScale(1) {
    // The records are allocated once and reused, so the other methods use them without a null
    // check.
    for (CLAYERSPR*& p : apSpr)
        p = new CLAYERSPR;
}

CLAYER::~CLAYER() {
    for (CLAYERSPR*& p : apSpr) {
        delete p;
        p = nullptr;
    }
    if (pPic)
        ReleaseSpr(pPic);
    pPic = nullptr;
}

void CLAYER::SetPicture(tagSSPR* pPicture, int x, int y, int bWrapIt) {
    // Setting the picture already held must not release it, as it stays in use.
    if (pPic && pPic != pPicture)
        ReleaseSpr(pPic);
    pPic = pPicture;
    nX = Wrap16(static_cast<long long>(nScale) * x);
    bWrap = static_cast<BYTE>(bWrapIt);
    nBaseY = Wrap16(y);
}

int CLAYER::SetMotion(int nSpeed, int nStep, int nNewScale) {
    if (nNewScale == 0)
        return 0;
    // Pixel positions are taken with the old scale before it is replaced, so the layer does not
    // jump: nX 50 at scale 10 is pixel 5, which becomes 20 at scale 4.
    const int px = nX / nScale;
    const int py = nY / nScale;
    nSpeedX = nSpeed;
    nStepY = nStep;
    nScale = nNewScale;
    nX = Wrap16(static_cast<long long>(px) * nScale);
    nY = Wrap16(static_cast<long long>(py) * nScale);
    return 1;
}

int CLAYER::AddSprite(int x, int y, tagSSPR* pPicture) {
    for (CLAYERSPR* p : apSpr)
        if (p->IsFree()) {
            // Adding nY places the sprite relative to the layer's present vertical shift.
            p->Set(pPicture, Wrap16(static_cast<long long>(x) * nScale),
                   Wrap16(static_cast<long long>(y) * nScale + nY));
            return 1;
        }
    if (pPicture)
        ReleaseSpr(pPicture);
    return 0;
}

void CLAYER::ShiftDown() {
    for (CLAYERSPR* p : apSpr)
        p->nY = Wrap16(static_cast<long long>(p->nY) + nStepY);
    nY = Wrap16(static_cast<long long>(nY) + nStepY);
}

void CLAYER::ShiftUp() {
    for (CLAYERSPR* p : apSpr)
        p->nY = Wrap16(static_cast<long long>(p->nY) - nStepY);
    nY = Wrap16(static_cast<long long>(nY) - nStepY);
}

void CLAYER::Draw(CBMP* pBmp) {
    if (!pBmp)
        return;
    const int x = nX / nScale;
    const int y = nY / nScale;
    const short nStep = Wrap16(nSpeedX);
    if (pPic) {
        const int w = pPic->nW;
        // With a picture 640 wide, x up to 319 still leaves picture beyond the field's right edge.
        if (x + kLayerFieldWidth < w) {
            pBmp->Put(-x, y, pPic);
            nX = Wrap16(nX + nStep);
        } else if (!bWrap) {
            // The right edge has reached the field's right edge: the picture stays.
            pBmp->Put(-x, y, pPic);
        } else {
            // d is where the picture ends on the field and its second copy begins: width 640 at x
            // 400 draws at -400 and 240. Once d reaches 0 the scroll starts over from 0.
            const int d = w - x;
            if (d > 0) {
                pBmp->Put(-x, y, pPic);
                pBmp->Put(d, y, pPic);
            } else {
                nX = 0;
                pBmp->Put(0, y, pPic);
            }
            nX = Wrap16(nX + nStep);
        }
    }
    for (CLAYERSPR* p : apSpr) {
        // Sprites move by the layer's speed even when the picture is absent or has stopped at its
        // end.
        p->nX = Wrap16(p->nX - nStep);
        p->Draw(pBmp, nScale);
    }
}

void CLAYER::ResetSprites() {
    for (CLAYERSPR* p : apSpr)
        p->Clear();
}
