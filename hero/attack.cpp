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
// The first swing leads to the second, and then the second and third alternate for as long as
// presses are chained. The row also sets the strength, so the second swing hits at 100 percent
// when reached from the first and at 120 when reached from the third.
constexpr CHAIN kaChain[] = {
    {POSE_SWING_1, POSE_SWING_2, 100, PIC_SWING, 100},
    {POSE_SWING_2, POSE_SWING_3, 110, PIC_SWING_3, 125},
    {POSE_SWING_3, POSE_SWING_2, 120, PIC_SWING, 150},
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
// The row number also selects the cost in anCost and the case in Special, so all three must keep
// the same order. No two rows share a pattern, so at most one can match.
constexpr SPECIAL kaSpecial[4] = {
    {6, 2, 0, POSE_SPECIAL_1},
    {4, 6, 0, POSE_SPECIAL_2},
    {6, 6, 2, POSE_SPECIAL_3},
    {8, 2, 3, POSE_SPECIAL_4},
};
constexpr int kSpecialSpeed = 120;

// Multiplies in 64 bits so that a large value cannot overflow, and cuts the fraction: 150 percent
// of 33 is 49.
int Pct(int nValue, int nPct) {
    return static_cast<int>(static_cast<long long>(nValue) * nPct / 100);
}

} // namespace

// Sorts the step into a released key, a key held since before, or a fresh or queued press.
// gbAttackHeld tells the last two apart, so holding the key charges instead of swinging again. In
// any mode outside the mask the call leaves everything untouched.
void CHERO::Attack() {
    if (bMode & ~(MODE_FREE | MODE_MOVING | MODE_SWORD | MODE_CHARGING))
        return;
    bool bHeld = AttackHeld();
    if (!bHeld && bQueued == 0) {
        gbAttackHeld = 0;
        if (bMode != MODE_CHARGING)
            return;
        // Time counted towards an unfinished level is lost on release.
        nChargeTime = 0;
        if (nCharge == 0) {
            bMode = MODE_FREE;
            return;
        }
        // The first release spends one level here and NextCharge spends the others, so a charge of
        // 3 gives three releases in a row.
        nCharge -= 1;
        bMode = MODE_RELEASE;
        nState = POSE_RELEASE_1;
        RewindAni(POSE_RELEASE_1);
        nShotPower = nMissile;
        nShotAni = PIC_RELEASE;
        nFireFrame = kReleaseFireFrame;
        nShotHits = 15;
        return;
    }
    if (bHeld && gbAttackHeld == 1 && bQueued == 0) {
        // A swing in progress plays to its end before charging can begin.
        if (bMode == MODE_SWORD && !Done(nState))
            return;
        bMode = MODE_CHARGING;
        if (nState == POSE_CHARGE_START) {
            if (Done(POSE_CHARGE_START)) {
                nState = POSE_CHARGE_HOLD;
                RewindAni(POSE_CHARGE_HOLD);
            }
        } else if (nState != POSE_CHARGE_HOLD) {
            nState = POSE_CHARGE_START;
            RewindAni(POSE_CHARGE_START);
        }
        // The step that grants a level comes after the counted ones: 50 steps count nChargeTime up
        // to 50 and the 51st gives level 1. Each further level takes 91 steps in the same way.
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
        // Reached just when a level was gained; the counter restarts for the next one.
        nChargeTime = 0;
        if (pChargeWave)
            pChargeWave->Play();
        return;
    }

    // A queued press arrives here even with the key up, and keeps arriving on each step until the
    // swing is near its end and the chain can go on.
    gbAttackHeld = 1;
    if (bMode & (MODE_FREE | MODE_MOVING)) {
        nShotPower = nMissile;
        nState = POSE_SWING_1;
        nMeleePct = 100;
        nShotAni = PIC_SWING;
        nFireFrame = kSwingFireFrame;
        nShotHits = 1;
        RewindAni(POSE_SWING_1);
        bMode = MODE_SWORD;
    } else if (bMode == MODE_SWORD) {
        CANI* p = Ani(nState);
        // A swing that cannot play has no end to wait for.
        if (!p || p->IsNearEnd(2)) {
            bQueued = 0;
            for (const CHAIN& c : kaChain) {
                if (c.nFrom != nState)
                    continue;
                // nState changes here, so the break below is needed: without it the first swing
                // would become the second, match the next row and run on through the table in one
                // press.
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
            // Too early to chain, so the press is remembered and not lost.
            bQueued = 1;
        }
        bMode = MODE_SWORD;
    } else {
        bMode = MODE_SWORD;
    }
}

// Moves a finished release on to the next one while levels remain. Returns 0 when the last has
// played and no level is left, which lets Step bring the hero back to the level pose; otherwise 1.
int CHERO::NextCharge() {
    if (!Done(nState))
        return 1;
    if (nCharge == 0) {
        RewindAni(nState);
        return 0;
    }
    bMode = MODE_RELEASE;
    // Successive releases grow stronger: with nMissile 40 they carry 40, 60 and 80.
    switch (nState) {
    case POSE_RELEASE_1:
        nState = POSE_RELEASE_2;
        nShotAni = PIC_RELEASE;
        nFireFrame = kReleaseFireFrame;
        nShotHits = 15;
        nShotPower = Pct(nMissile, 150);
        break;
    case POSE_RELEASE_2:
        nState = POSE_RELEASE_3;
        nShotAni = PIC_RELEASE_3;
        nFireFrame = kReleaseFireFrame;
        nShotPower = nMissile * 2;
        nShotHits = 20;
        break;
    case POSE_RELEASE_3:
        nState = POSE_LEVEL;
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
    // A release, special or guard must finish its pose first, and a release must also have used up
    // its charge.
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
        // The shot pictures of the specials are chosen in AttackStep, so most cases set just the
        // power, the firing frame and the hit count. The first special fires no shot and raises
        // nMeleePct instead.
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
            nShotAni = PIC_SPECIAL_3;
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
        // Starting a special ends a stagger; Step calls this before its stagger test, so the hero
        // acts in the same step.
        bStagger = 0;
        // Clears the pattern, which could otherwise start the special again once its pose ended
        // with the key still down.
        gbPrevDir = gbLastDir = 0;
        nGp = static_cast<short>(nGp - anCost[i]);
        break;
    }
    return 1;
}

// Runs the attack in progress: sets the attack box, fires when the pose reaches nFireFrame, and
// notices the end. Returns 0 once the attack is over so that Step can settle the pose.
int CHERO::AttackStep() {
    int bBusy = 0;
    switch (bMode) {
    case MODE_SWORD: {
        bBusy = 1;
        if (Done(nState)) {
            bMode = MODE_FREE;
            nState = POSE_LEVEL;
            bBusy = 0;
        }
        // Piece 1 of a pose is the striking part; Step uses piece 0 for the body. Step clears
        // bAttackBox first, so the box must be set anew on each step.
        if (PieceBox(nState, 1, rcAttack))
            bAttackBox = 1;
        CANI* p = Ani(nState);
        if (p && p->IsAtFrame(nFireFrame))
            Fire(6, kSwingSpeed, nShotAni);
        break;
    }
    case MODE_RELEASE: {
        // Called before the firing test because it may change both the pose and nFireFrame, which
        // have to belong together.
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
        case POSE_SPECIAL_1:
            if (PieceBox(nState, 1, rcAttack))
                bAttackBox = 1;
            break;
        case POSE_SPECIAL_2:
            if (bFire) {
                Fire(4, kSpecialSpeed, PIC_SPECIAL_2_BACK);
                Fire(6, kSpecialSpeed, PIC_SPECIAL_2_FORWARD);
            }
            break;
        case POSE_SPECIAL_3:
            if (bFire) {
                Fire(6, kSpecialSpeed, PIC_SPECIAL_3);
                // Moving the firing frame on by one gives another shot on the following frame,
                // from 4 to 5 and so on until the pose ends.
                nFireFrame += 1;
            }
            break;
        case POSE_SPECIAL_4:
            if (bFire) {
                Fire(9, kSpecialSpeed, PIC_RELEASE);
                Fire(6, kSpecialSpeed, PIC_RELEASE_3);
                Fire(3, kSpecialSpeed, PIC_RELEASE);
            }
            break;
        default:
            break;
        }
        // Tested after firing, so a shot due on the last frame still leaves.
        if (Done(nState)) {
            nState = POSE_LEVEL;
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
