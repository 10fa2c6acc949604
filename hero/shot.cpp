// A projectile: straight or aimed flight in tenths of a pixel, a picture clone and a hit count.
#include "shot.h"

#include "../sprite/ani.h"

namespace {

// Unit steps of the keypad codes 0..9, y growing downward; 0 (aimed) and 5 (none) have none.
constexpr signed char kaStep[10][2] = {
    {0, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {0, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1},
};

// Where a shot flies on past the play field before it is retired.
constexpr int kRangeLeft = -50, kRangeRight = 370, kRangeTop = -50, kRangeBottom = 250;

void FreeAni(CANI*& pAni) {
    if (pAni) {
        pAni->Release();
        delete pAni;
        pAni = nullptr;
    }
}

} // namespace

CSHOT::CSHOT()
    : pAni(nullptr), bKind(SHOT_STRAIGHT), nErr(0), nDx(0), nDy(0), nSx(0), nSy(0), rcBox(kNoBox),
      bHits(0), nPower(0), nX10(0), nY10(0) {}

CSHOT::~CSHOT() {
    FreeAni(pAni);
}

// Takes over an idle record and gives it its own clone of the picture. The speed is in tenths of a
// pixel per frame, and tx and ty matter only for direction 0.
int CSHOT::Fire(int x, int y, int nDir, int nSpeed, int nPower_, CANI* pTemplate, int nHits, int tx,
                int ty) {
    if (bHits != 0 || nDir >= 10)
        return 0;
    // The hit count doubles as the busy mark, so a shot fired with 0 hits leaves the record idle.
    bHits = static_cast<BYTE>(nHits);
    nX10 = static_cast<short>(x * 10);
    nY10 = static_cast<short>(y * 10);
    nPower = static_cast<short>(nPower_);
    FreeAni(pAni);
    pAni = pTemplate ? pTemplate->Clone(0) : nullptr;
    bKind = SHOT_STRAIGHT;
    if (nDir < 0 || nDir == 5) {
        // No direction: the record stays idle, so it never hangs in the field unmoving.
        bHits = 0;
    } else if (nDir == 0) {
        // An aimed shot from (100,100) to (130,110) gets nDx 30, nDy 10 and nErr 15, and steps
        // along x. Signs go into nSx and nSy, so the distances stay positive for the error term.
        short ddx = static_cast<short>(tx - nX10 / 10);
        short ddy = static_cast<short>(ty - nY10 / 10);
        nDx = static_cast<short>(ddx < 0 ? -ddx : ddx);
        nSx = static_cast<short>(ddx >= 0 ? nSpeed : -nSpeed);
        nDy = static_cast<short>(ddy < 0 ? -ddy : ddy);
        nSy = static_cast<short>(ddy >= 0 ? nSpeed : -nSpeed);
        // Equal distances step along y. A target at the starting point gives two zero distances,
        // and the shot flies straight down.
        if (nDx > nDy) {
            nErr = static_cast<short>(nDx >> 1);
            bKind = SHOT_ALONG_X;
        } else {
            nErr = static_cast<short>(nDy >> 1);
            bKind = SHOT_ALONG_Y;
        }
    } else {
        // A diagonal takes the full speed on both axes: direction 9 at speed 60 moves 6 pixels
        // right and 6 up each frame.
        nDx = static_cast<short>(kaStep[nDir][0] * nSpeed);
        nDy = static_cast<short>(kaStep[nDir][1] * nSpeed);
    }
    return 1;
}

void CSHOT::MoveDraw(CBMP* pBmp) {
    if (bHits == 0)
        return;
    int px = nX10 / 10, py = nY10 / 10;
    // Drawing comes before the step, so a new shot is first shown exactly where it was fired.
    if (pAni)
        pAni->Draw(pBmp, px, py);
    // Retiring the shot clears its hit count, which opens the record to Fire again. The step below
    // still runs once, but Fire sets the position afresh.
    if (px < kRangeLeft || px > kRangeRight || py < kRangeTop || py > kRangeBottom) {
        bHits = 0;
        FreeAni(pAni);
    }
    switch (bKind) {
    case SHOT_STRAIGHT:
        nX10 = static_cast<short>(nX10 + nDx);
        nY10 = static_cast<short>(nY10 + nDy);
        break;
    case SHOT_ALONG_X:
        nX10 = static_cast<short>(nX10 + nSx);
        // With nDx 30, nDy 10 and nErr 15, the error goes to 25, then 35, which passes 30: y takes
        // a step and 5 is left. From then on y steps once every three frames, matching the slope.
        nErr = static_cast<short>(nErr + nDy);
        if (nErr > nDx) {
            nY10 = static_cast<short>(nY10 + nSy);
            nErr = static_cast<short>(nErr - nDx);
        }
        break;
    case SHOT_ALONG_Y:
    default:
        nY10 = static_cast<short>(nY10 + nSy);
        nErr = static_cast<short>(nErr + nDx);
        if (nErr > nDy) {
            nX10 = static_cast<short>(nX10 + nSx);
            nErr = static_cast<short>(nErr - nDy);
        }
        break;
    }
}

void CSHOT::UpdateBox(const HITTABLE* pTable) {
    if (bHits == 0)
        return;
    const HITBOX* pBox = (pTable && pAni) ? pTable->Get(pAni->GetPieceSpr(0)) : nullptr;
    if (!pBox) {
        // Without a sprite box the old one must not stay, or the shot would go on hitting where it
        // used to be.
        rcBox = kNoBox;
        return;
    }
    short px = static_cast<short>(nX10 / 10), py = static_cast<short>(nY10 / 10);
    rcBox.left = static_cast<short>(pBox->left + px);
    rcBox.right = static_cast<short>(pBox->right + px);
    rcBox.top = static_cast<short>(pBox->top + py);
    rcBox.bottom = static_cast<short>(pBox->bottom + py);
}

// Uses up one hit, so a shot fired with 3 can land three times. The last hit leaves the clone in
// place; it is freed by the next Fire, by a further Strike or by the destructor.
void CSHOT::Strike() {
    if (bHits != 0)
        bHits -= 1;
    else
        FreeAni(pAni);
}

// Null entries and busy records are passed over. A direction of 10 or more is refused by every
// record and gives 0, while 5 is accepted by the first idle one and gives 1 with nothing in
// flight.
int FireShot(CSHOT** apPool, int x, int y, int nDir, int nSpeed, int nPower, CANI* pTemplate,
             int nHits, int tx, int ty) {
    if (!apPool)
        return 0;
    for (int i = 0; i < SHOT_POOL; i++)
        if (apPool[i] && apPool[i]->Fire(x, y, nDir, nSpeed, nPower, pTemplate, nHits, tx, ty))
            return 1;
    return 0;
}
