// The hero's step: keys, movement inside the field, banking, modes, guard, MP keys, the
// direction history and the body box.
#include "../sprite/ani.h"
#include "hero.h"
#include "shot.h"

namespace {

bool Held(int a, int b) {
    return gabKey[a] || gabKey[b];
}

// Movement stops at these edges; the test looks at the position before the step.
constexpr int kRightEdge = 280, kBottomEdge = 169;
// Steps of one direction in a row that make it both entries of the history.
constexpr int kHoldForward = 7, kHoldOther = 9;
// Steps without movement before the history moves on by one entry with a 0.
constexpr int kIdleShift = 35;

} // namespace

// Runs one step of the hero: keys, specials, guard, attack, movement, pose, direction history and
// boxes, in that order. Returns -1 for escape, the direction moved as 2, 4, 6 or 8, or 0 for no
// movement, which includes a hero held by death or a stagger.
int CHERO::Step() {
    bAttackBox = 0;
    bForward = 1;
    int bBusy = 0;

    GetKeyState();
    if (gabKey[DIK_ESCAPE])
        return -1;
    UpdateStats();

    if (gabKey[DIK_H]) {
        gabKey[DIK_H] = 0;
        // Trades one MP for one HP and adds 40 to nHpRegen. If both this and the trade below are
        // asked for with one MP left, this one takes it and the other finds none.
        if (gabKey[DIK_E] && nHp < nHpMax && nMp > 0) {
            nMp = static_cast<short>(nMp - 1);
            nHp = static_cast<short>(nHp + 1);
            nHpRegen = static_cast<short>(nHpRegen + 40);
            gabKey[DIK_E] = 0;
        }
        if (gabKey[DIK_A] && nGp < nGpMax && nMp > 0) {
            gabKey[DIK_A] = 0;
            nMp = static_cast<short>(nMp - 1);
            nGp = static_cast<short>(nGp + 1);
            nGpRegen = static_cast<short>(nGpRegen + 30);
        }
    }
    // Needs at least 16 MP, so one or more remain after paying 15. The test for 100 prevents
    // paying again while nVis is lower.
    if (gabKey[DIK_C] && gabKey[DIK_X] && nMp > 15 && nVis == 100) {
        nVisTarget = 50;
        nMp = static_cast<short>(nMp - 15);
    }

    if (!Special()) {
        if (bDying) {
            nState = POSE_DEATH;
            return 0;
        }
        if (bStagger) {
            nState = POSE_STRUCK;
            return 0;
        }
    }

    bool bGuard = Held(DIK_LMENU, DIK_LWIN);
    // Guarding breaks off anything except a special, and throws away a queued press and all stored
    // charge.
    if (bGuard && (bMode & ~(MODE_SPECIAL | MODE_GUARD))) {
        bMode = MODE_GUARD;
        bQueued = 0;
        nChargeTime = 0;
        nCharge = 0;
    } else if (!bGuard && bMode == MODE_GUARD) {
        nState = POSE_LEVEL;
        bMode = MODE_FREE;
    }

    // Comes before the switch so that an attack begun now gets its box and firing test in this
    // same step.
    Attack();

    switch (bMode) {
    case MODE_SWORD:
    case MODE_RELEASE:
    case MODE_SPECIAL:
        bBusy = AttackStep();
        break;
    case MODE_CHARGING:
        bBusy = 1;
        break;
    case MODE_GUARD:
        bBusy = 1;
        if (nState == POSE_GUARD_STRUCK) {
            if (Done(POSE_GUARD_STRUCK))
                nState = POSE_GUARD;
        } else {
            nState = POSE_GUARD;
        }
        break;
    default:
        break;
    }

    int r;
    // Movement may change the pose just in these modes. In the others Move(0) shifts the position
    // and leaves the pose to the attack, charge or guard.
    if (bMode & (MODE_FREE | MODE_MOVING)) {
        r = Move(1);
        if (r != 0) {
            bMode = MODE_MOVING;
            bBusy = 1;
        } else {
            bMode = MODE_FREE;
        }
    } else {
        r = Move(0);
    }

    // Nothing is going on, so the pose returns to level. A full tilt first steps back to its
    // transition, which then plays with bForward 0 until done; any pose not listed goes to level
    // at once.
    if (!bBusy) {
        bMode = MODE_FREE;
        switch (nState) {
        case POSE_TILT_FORWARD:
        case POSE_TILT_BACK:
        case POSE_CHARGE_START:
            bForward = 0;
            if (Done(nState))
                nState = POSE_LEVEL;
            break;
        case POSE_FORWARD:
        case POSE_BACK:
        case POSE_CHARGE_HOLD:
            nState -= 1; // each full pose follows its transition
            EndAni(nState);
            bForward = 0;
            break;
        default:
            nState = POSE_LEVEL;
            break;
        }
    }

    if (r != 0) {
        gbIdleCount = 0;
        // A change of direction shifts the history, so left then right leaves 4 and 6, the pattern
        // of the second special.
        if (r != gbLastDir) {
            gbPrevDir = gbLastDir;
            gbLastDir = static_cast<BYTE>(r);
            gbHoldCount = 0;
        } else if (gbHoldCount >= (r == 6 ? kHoldForward : kHoldOther)) {
            // Holding a direction enters it twice, which is how the 6, 6 pattern arises: the first
            // step records 6, seven more count up, and the ninth copies it to gbPrevDir.
            gbHoldCount = 0;
            gbPrevDir = gbLastDir;
        } else {
            gbHoldCount++;
        }
    } else if (gbIdleCount >= kIdleShift) {
        // After 35 counted idle steps the 36th puts 0 in gbLastDir. No special ends in 0, so a
        // pattern left waiting expires.
        gbIdleCount = 0;
        gbPrevDir = gbLastDir;
        gbLastDir = 0;
    } else {
        gbIdleCount++;
    }

    // Taken after all pose changes and movement, so the box fits the hero as this step leaves him.
    if (!PieceBox(nState, 0, rcBody))
        rcBody = kNoBox;
    for (auto* p : apShot)
        if (p)
            p->UpdateBox(pHitTable);
    return r;
}

// Moves the hero by the held keys and, when bAnimate is set, banks him. The vertical part comes
// last and overwrites the result, so moving right and up changes both coordinates but returns 8.
int CHERO::Move(int bAnimate) {
    bool bUp = Held(DIK_UP, DIK_NUMPAD8);
    bool bDown = Held(DIK_DOWN, DIK_NUMPAD2);
    bool bLeft = Held(DIK_LEFT, DIK_NUMPAD4);
    bool bRight = Held(DIK_RIGHT, DIK_NUMPAD6);
    int r = 0;

    // Left and right together cancel out, and so do up and down further on.
    if (!(bLeft && bRight)) {
        // A step may end past the edge, since only the old position is tested: nX 3 with speed 5
        // becomes -2, and the next step left is refused.
        if (bLeft && nX > 0) {
            nX -= nSpeed;
            r = 4;
            if (bAnimate) {
                // Moving left passes through the poses one at a time: forward, its transition
                // played back, level, the backward transition, back. The hero thus never jumps
                // from one full tilt to the other.
                switch (nState) {
                case POSE_LEVEL:
                    nState = POSE_TILT_BACK;
                    RewindAni(POSE_TILT_BACK);
                    break;
                case POSE_TILT_FORWARD:
                    bForward = 0;
                    if (Done(POSE_TILT_FORWARD)) {
                        nState = POSE_LEVEL;
                        RewindAni(POSE_LEVEL);
                    }
                    break;
                case POSE_FORWARD:
                    nState = POSE_TILT_FORWARD;
                    EndAni(POSE_TILT_FORWARD);
                    bForward = 0;
                    break;
                case POSE_TILT_BACK:
                    if (Done(POSE_TILT_BACK)) {
                        nState = POSE_BACK;
                        RewindAni(POSE_BACK);
                    }
                    break;
                default:
                    break;
                }
            }
        } else if (bRight && nX < kRightEdge) {
            nX += nSpeed;
            r = 6;
            if (bAnimate) {
                // The same chain in the opposite direction, from back through level to forward.
                switch (nState) {
                case POSE_LEVEL:
                    nState = POSE_TILT_FORWARD;
                    RewindAni(POSE_TILT_FORWARD);
                    break;
                case POSE_TILT_FORWARD:
                    if (Done(POSE_TILT_FORWARD)) {
                        nState = POSE_FORWARD;
                        RewindAni(POSE_FORWARD);
                    }
                    break;
                case POSE_TILT_BACK:
                    bForward = 0;
                    if (Done(POSE_TILT_BACK)) {
                        nState = POSE_LEVEL;
                        RewindAni(POSE_LEVEL);
                    }
                    break;
                case POSE_BACK:
                    // Undoing a full tilt enters its transition at the end with bForward 0, not at
                    // the start.
                    nState = POSE_TILT_BACK;
                    EndAni(POSE_TILT_BACK);
                    bForward = 0;
                    break;
                default:
                    break;
                }
            }
        }
    }

    // Opposite vertical keys cancel, but a sideways move already made is still reported.
    if (bUp && bDown)
        return r;
    if (bUp && nY > 0) {
        nY -= nSpeed;
        r = 8;
    }
    if (bDown && nY < kBottomEdge) {
        nY += nSpeed;
        r = 2;
    }
    return r;
}
