// The hero's attacks: the sword combo, charging and its release, and the four specials.
#include "../sprite/ani.h"
#include "hero.h"

namespace {

bool AttackHeld() {
    return gabKey[DIK_LCONTROL] || gabKey[DIK_SPACE];
}

// The combo chain: a chained press in pose nFrom swings pose nTo.
struct CHAIN {
    int nFrom, nTo;
    short nMeleePct;
    int nShotAni;
    int nPowerPct;
};
constexpr CHAIN kaChain[] = {
    {5, 6, 100, 21, 100},
    {6, 7, 110, 22, 125},
    {7, 6, 120, 21, 150},
};
constexpr int kSwingFireFrame = 2, kSwingSpeed = 100;

// Steps of charging before each level: the first, then each further one.
constexpr int kFirstCharge = 50, kNextCharge = 90, kMaxCharge = 3;
constexpr BYTE kChargeFlash = 30;
constexpr int kReleaseFireFrame = 5, kReleaseSpeed = 150;

// The specials: the movement pattern (before, last) and the level each needs (0: none).
struct SPECIAL {
    BYTE bPrev, bLast;
    signed char nLevel;
    int nPose;
};
constexpr SPECIAL kaSpecial[4] = {
    {6, 2, 0, 13},
    {4, 6, 0, 14},
    {6, 6, 2, 15},
    {8, 2, 3, 16},
};
constexpr int kSpecialSpeed = 120;

int Pct(int nValue, int nPct) {
    return static_cast<int>(static_cast<long long>(nValue) * nPct / 100);
}

} // namespace

void CHERO::Attack() {
    if (bMode & ~(MODE_FREE | MODE_MOVING | MODE_SWORD | MODE_CHARGING))
        return;
    bool bHeld = AttackHeld();
    if (!bHeld && bQueued == 0) {
        gbAttackHeld = 0;
        if (bMode != MODE_CHARGING)
            return;
        nChargeTime = 0;
        if (nCharge == 0) {
            bMode = MODE_FREE;
            return;
        }
        nCharge -= 1;
        bMode = MODE_RELEASE;
        nState = 10;
        RewindAni(10);
        nShotPower = nMissile;
        nShotAni = 23;
        nFireFrame = kReleaseFireFrame;
        nShotHits = 15;
        return;
    }
    if (bHeld && gbAttackHeld == 1 && bQueued == 0) {
        if (bMode == MODE_SWORD && !Done(nState))
            return;
        bMode = MODE_CHARGING;
        if (nState == 8) {
            if (Done(8)) {
                nState = 9;
                RewindAni(9);
            }
        } else if (nState != 9) {
            nState = 8;
            RewindAni(8);
        }
        if (nCharge == 0) {
            if (nChargeTime < kFirstCharge) {
                nChargeTime++;
                return;
            }
            bFlash = kChargeFlash;
            nCharge = 1;
        } else if (nCharge < kMaxCharge) {
            if (nChargeTime < kNextCharge) {
                nChargeTime++;
                return;
            }
            nCharge += 1;
            bFlash = kChargeFlash;
        } else {
            return;
        }
        nChargeTime = 0;
        if (pChargeWave)
            pChargeWave->Play();
        return;
    }

    gbAttackHeld = 1;
    if (bMode & (MODE_FREE | MODE_MOVING)) {
        nShotPower = nMissile;
        nState = 5;
        nMeleePct = 100;
        nShotAni = 21;
        nFireFrame = kSwingFireFrame;
        nShotHits = 1;
        RewindAni(5);
        bMode = MODE_SWORD;
    } else if (bMode == MODE_SWORD) {
        CANI* p = Ani(nState);
        // A swing that cannot play has no end to wait for.
        if (!p || p->IsNearEnd(2)) {
            bQueued = 0;
            for (const CHAIN& c : kaChain) {
                if (c.nFrom != nState)
                    continue;
                nState = c.nTo;
                nMeleePct = c.nMeleePct;
                nShotAni = c.nShotAni;
                nShotPower = Pct(nMissile, c.nPowerPct);
                nFireFrame = kSwingFireFrame;
                nShotHits = 1;
                break;
            }
            RewindAni(nState);
        } else {
            bQueued = 1;
        }
        bMode = MODE_SWORD;
    } else {
        bMode = MODE_SWORD;
    }
}

int CHERO::NextCharge() {
    if (!Done(nState))
        return 1;
    if (nCharge == 0) {
        RewindAni(nState);
        return 0;
    }
    bMode = MODE_RELEASE;
    switch (nState) {
    case 10:
        nState = 11;
        nShotAni = 23;
        nFireFrame = kReleaseFireFrame;
        nShotHits = 15;
        nShotPower = Pct(nMissile, 150);
        break;
    case 11:
        nState = 12;
        nShotAni = 24;
        nFireFrame = kReleaseFireFrame;
        nShotPower = nMissile * 2;
        nShotHits = 20;
        break;
    case 12:
        nState = 0;
        bMode = MODE_FREE;
        break;
    default:
        break;
    }
    RewindAni(nState);
    nCharge -= 1;
    return 1;
}

int CHERO::Special() {
    if (bMode == MODE_RELEASE || bMode == MODE_SPECIAL || bMode == MODE_GUARD) {
        if (!Done(nState))
            return 0;
        if (bMode == MODE_RELEASE && nCharge != 0)
            return 0;
    }
    if (!gabKey[DIK_LSHIFT])
        return 0;
    for (int i = 0; i < 4; i++) {
        const SPECIAL& s = kaSpecial[i];
        if (gbPrevDir != s.bPrev || gbLastDir != s.bLast)
            continue;
        // A special that needs no level is open to a hero of any level, even one below 0.
        if (nGp < anCost[i] || (s.nLevel > 0 && nLevel < s.nLevel))
            continue;
        switch (i) {
        case 0:
            nX -= nSpeed;
            nY -= nSpeed;
            nMeleePct = 500;
            break;
        case 1:
            nShotPower = nMissile * 4;
            nFireFrame = 4;
            nShotHits = 2;
            break;
        case 2:
            nX -= 2 * nSpeed;
            nShotAni = 27;
            nShotPower = Pct(nMissile, 250);
            nFireFrame = 4;
            nShotHits = 15;
            break;
        default:
            nShotPower = nMissile * 2;
            nFireFrame = 5;
            nShotHits = 10;
            break;
        }
        nState = s.nPose;
        RewindAni(nState);
        bMode = MODE_SPECIAL;
        bStagger = 0;
        gbPrevDir = gbLastDir = 0;
        nGp = static_cast<short>(nGp - anCost[i]);
        break;
    }
    return 1;
}

int CHERO::AttackStep() {
    int bBusy = 0;
    switch (bMode) {
    case MODE_SWORD: {
        bBusy = 1;
        if (Done(nState)) {
            bMode = MODE_FREE;
            nState = 0;
            bBusy = 0;
        }
        if (PieceBox(nState, 1, rcAttack))
            bAttackBox = 1;
        CANI* p = Ani(nState);
        if (p && p->IsAtFrame(nFireFrame))
            Fire(6, kSwingSpeed, nShotAni);
        break;
    }
    case MODE_RELEASE: {
        bBusy = NextCharge() != 0;
        CANI* p = Ani(nState);
        if (p && p->IsAtFrame(nFireFrame))
            Fire(6, kReleaseSpeed, nShotAni);
        break;
    }
    case MODE_SPECIAL: {
        CANI* p = Ani(nState);
        bool bFire = p && p->IsAtFrame(nFireFrame);
        switch (nState) {
        case 13:
            if (PieceBox(nState, 1, rcAttack))
                bAttackBox = 1;
            break;
        case 14:
            if (bFire) {
                Fire(4, kSpecialSpeed, 26);
                Fire(6, kSpecialSpeed, 28);
            }
            break;
        case 15:
            if (bFire) {
                Fire(6, kSpecialSpeed, 27);
                nFireFrame += 1;
            }
            break;
        case 16:
            if (bFire) {
                Fire(9, kSpecialSpeed, 23);
                Fire(6, kSpecialSpeed, 24);
                Fire(3, kSpecialSpeed, 23);
            }
            break;
        default:
            break;
        }
        if (Done(nState)) {
            nState = 0;
            bMode = MODE_FREE;
            bBusy = 0;
        } else {
            bBusy = 1;
        }
        break;
    }
    default:
        break;
    }
    return bBusy;
}
