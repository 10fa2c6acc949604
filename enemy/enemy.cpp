// An enemy's record, spawning and removal, and the movement programme of its step.
#include "enemy.h"

#include "../hero/hero.h"
#include "../shell/random.h"
#include "../sprite/ani.h"
#include "enemydef.h"

#include <climits>

namespace {

// Runs one enemy slot from spawn to removal. Spawn fills the slot from a definition, and Step then
// runs one programme entry a frame through RunEntry and ends an ordinary frame in Life. Entries
// that last several frames keep their progress in nPc, nCount, bLine and the line fields, so each
// call picks up where the last one stopped. Positions are 16-bit tenths of a pixel, and px and py
// are the whole pixels taken at the start of the step.
short Add16(short a, int b) {
    return static_cast<short>(a + b);
}

} // namespace

CENEMY::CENEMY()
    : bActive(0), bDying(0), bHurt(0), nKnock(0), pList(nullptr), nPc(0), nListLen(0), nX10(0),
      nY10(0), nTargetX(0), nTargetY(0), nErr(0), nDistX(0), nDistY(0), nStepX(0), nStepY(0),
      nCount(0), nWait(0), bLine(0), apAni{}, apFx{}, anFxX{}, anFxY{},
      nCurAni(0), rcHit{0, 0, 0, 0}, pHero(nullptr), pPack(nullptr), ppShot(nullptr), pDef(nullptr),
      nHp(0), nSpeed(0) {}

CENEMY::~CENEMY() {
    for (CANI*& p : apAni) {
        delete p;
        p = nullptr;
    }
    for (CANI*& p : apFx) {
        delete p;
        p = nullptr;
    }
}

// Both refusals come before any field is written, so a caller can offer the same enemy to one slot
// after another until one returns 1.
int CENEMY::Spawn(int x, int y, CENEMYDEF* pDefinition, int nDelay, int nList) {
    if (bActive == 1)
        return 0;
    if (!pDefinition || !pDefinition->GetList(nList))
        return 0;
    // The counter counts down to 0 in 16 bits, so any delay up to 65535 waits exactly that many
    // frames; a negative one (a negative spacing) starts at once, and a longer one waits 65535.
    int nFrames = nDelay < 0 ? 0 : nDelay > USHRT_MAX ? USHRT_MAX : nDelay;
    // Delays above 32767 are stored as negative shorts and still count correctly: 40000 becomes
    // -25536, and Step's decrements wrap past -32768 to 32767 and reach 0 after 40000 frames.
    nWait = static_cast<short>(static_cast<WORD>(nFrames));
    nCurAni = 0;
    nX10 = static_cast<short>(10 * x);
    nY10 = static_cast<short>(10 * y);
    bLine = 0;
    bDying = 0;
    bHurt = 0;
    bActive = 1;
    pDef = pDefinition;
    nHp = pDef->nHpMax;
    pList = pDef->GetList(nList);
    nListLen = static_cast<short>(pDef->GetListLen(nList));
    nPc = 0;
    nCount = 0;
    // A slot's next enemy must not inherit the speed or knock-back of the one before.
    nSpeed = 0;
    nKnock = 0;
    pDef->nSpawned += 1;
    // Each enemy owns its clones, so its playback position is its own and the definition's
    // animations stay untouched.
    for (int i = 0; i < ENEMY_ANIS; ++i) {
        delete apAni[i];
        apAni[i] = pDef->apAni[i] ? pDef->apAni[i]->Clone(-1) : nullptr;
    }
    return 1;
}

// pDef and pList stay set here, so whoever frees a definition or programme must also clear them,
// as RemoveUsers does for pList.
void CENEMY::Remove() {
    if (!bActive)
        return;
    for (CANI*& p : apAni) {
        delete p;
        p = nullptr;
    }
    ClearFx();
    bActive = 0;
}

CANI* CENEMY::Ani(int n) const {
    return (n >= 0 && n < ENEMY_ANIS) ? apAni[n] : nullptr;
}

// Splits the way to the target into unsigned distances and signed steps. From x 80 to target 50 at
// speed 15, nDistX is 30 and nStepX is -15. The point must be in the same unit as the target.
void CENEMY::AimFrom(int px, int py) {
    nDistX = static_cast<short>(nTargetX - px);
    nDistY = static_cast<short>(nTargetY - py);
    nStepX = nSpeed;
    if (nDistX < 0) {
        nStepX = static_cast<short>(-nSpeed);
        nDistX = static_cast<short>(-nDistX);
    }
    nStepY = nSpeed;
    if (nDistY < 0) {
        nStepY = static_cast<short>(-nSpeed);
        nDistY = static_cast<short>(-nDistY);
    }
}

// The longer axis leads, and a tie goes to y. A non-zero bLine also marks the line as under way,
// so the entries don't aim again.
void CENEMY::LineStart(int px, int py) {
    AimFrom(px, py);
    if (nDistX > nDistY) {
        bLine = 1;
        nErr = static_cast<short>(nDistX / 2);
    } else {
        bLine = 2;
        nErr = static_cast<short>(nDistY / 2);
    }
}

// The leading axis steps every frame, the other only when the error overflows. With distances 100
// and 40, nErr runs 50, 90, 30, 70, 10, 50, so y steps in two frames out of five.
void CENEMY::LineMove() {
    if (bLine == 1) {
        nX10 = Add16(nX10, nStepX);
        nErr = Add16(nErr, nDistY);
        if (nErr > nDistX) {
            nY10 = Add16(nY10, nStepY);
            nErr = Add16(nErr, -nDistX);
        }
    } else if (bLine == 2) {
        nY10 = Add16(nY10, nStepY);
        nErr = Add16(nErr, nDistX);
        if (nErr > nDistY) {
            nX10 = Add16(nX10, nStepX);
            nErr = Add16(nErr, -nDistY);
        }
    }
}

// The speed taken as pixels is the tolerance, whatever unit the target is in.
bool CENEMY::NearTarget(int qx, int qy) const {
    return nTargetX - nSpeed <= qx && qx <= nTargetX + nSpeed && nTargetY - nSpeed <= qy &&
           qy <= nTargetY + nSpeed;
}

// Runs one entry; 0 when the enemy was removed by it.
int CENEMY::RunEntry(const MOVEENTRY& e, int px, int py, int& bPick) {
    const int a = e.nArg1, b = e.nArg2, c = e.nArg3;
    switch (e.bType) {
    case ENTRY_END:
        Remove();
        return 0;
    case ENTRY_SPEED:
        // Clearing bPick keeps Step from replacing the animation chosen here.
        bPick = 0;
        nCurAni = pDef->nAniMove;
        nSpeed = static_cast<short>(a);
        ++nPc;
        break;
    case ENTRY_MOVE:
        // The frame that loads the counter moves too, so a drawn count of 3 gives four moves.
        nX10 = Add16(nX10, b * nSpeed);
        nY10 = Add16(nY10, c * nSpeed);
        if (nCount != 0) {
            if (--nCount == 0)
                ++nPc;
        } else
            nCount = RandomRule(a);
        break;
    case ENTRY_GOTO:
        // The target is drawn once and held until arrival; this first frame only aims.
        if (bLine == 0) {
            nTargetX = static_cast<short>(RandomRule(b));
            nTargetY = static_cast<short>(RandomRule(c));
            LineStart(px, py);
            break;
        }
        LineMove();
        {
            int qx = nX10 / 10, qy = nY10 / 10;
            // Far targets square to more than an int holds.
            long long ddx = qx - nTargetX, ddy = qy - nTargetY;
            // A non-zero nArg1 is an arrival radius in pixels: with 10, an offset of (6, 7)
            // arrives as 85 < 100, while (6, 8) does not.
            bool bArrived =
                a != 0 ? ddx * ddx + ddy * ddy < static_cast<long long>(a) * a : NearTarget(qx, qy);
            if (bArrived) {
                bLine = 0;
                ++nPc;
            }
        }
        break;
    case ENTRY_CHASE: {
        // No character bound (the stage's scripts bound none): the entry waits.
        if (!pHero)
            break;
        nTargetX = static_cast<short>((b + pHero->nX) * 10);
        nTargetY = static_cast<short>((c + pHero->nY) * 10);
        AimFrom(nX10, nY10);
        // The longer axis takes the full step and the shorter one a fraction. With distances 300
        // and 90 and step 15, q is 3 and y moves by 5.
        if (nDistX > nDistY) {
            nX10 = Add16(nX10, nStepX);
            if (nDistY != 0) {
                int q = nDistX / nDistY;
                if (q != 0)
                    nY10 = Add16(nY10, nStepY / q);
            }
        } else {
            nY10 = Add16(nY10, nStepY);
            if (nDistX != 0) {
                int q = nDistY / nDistX;
                if (q != 0)
                    nX10 = Add16(nX10, nStepX / q);
            }
        }
        if (NearTarget(nX10 / 10, nY10 / 10))
            ++nPc;
        break;
    }
    case ENTRY_DASH:
        if (bLine == 0) {
            // No character bound (the stage's scripts bound none): the entry waits.
            if (!pHero)
                break;
            // The hero's position is taken once, so a dash does not follow him as a chase does.
            nTargetX = pHero->nX;
            nTargetY = pHero->nY;
            LineStart(px, py);
            break;
        }
        LineMove();
        // With a non-zero nArg1 arrival is not tested, and the line carries on past the spot.
        if (a == 0 && NearTarget(nX10 / 10, nY10 / 10)) {
            bLine = 0;
            ++nPc;
        }
        break;
    case ENTRY_RESTART:
        bPick = 0;
        nPc = 0;
        break;
    case ENTRY_WAIT:
        bPick = 0;
        nCurAni = pDef->nAniWait;
        if (nCount != 0) {
            if (--nCount == 0)
                ++nPc;
        } else
            nCount = a;
        break;
    case ENTRY_CLOSE_ATTACK: {
        bPick = 0;
        // An attack with an animation the definition lacks could never end: skipped.
        if (!Ani(a)) {
            ++nPc;
            break;
        }
        // Rewinds only on the change, since a rewind every frame would hold the attack at its
        // start. The definition is shared, so the new nAniFire also applies to its other enemies'
        // fire entries.
        if (nCurAni != a) {
            nCurAni = static_cast<short>(a);
            pDef->nAniFire = static_cast<signed char>(a);
            Ani(a)->Rewind();
        }
        CANI* pCur = Ani(nCurAni);
        if (pCur->bEnd) {
            pCur->Rewind();
            ++nPc;
        }
        int s = pCur->GetPieceSpr(1);
        const HITBOX* pBox = pDef->pHitTable ? pDef->pHitTable->Get(s) : nullptr;
        // With no character bound to the first slot there is no one to hit.
        if (pBox && pHero) {
            HITBOX rc = {Add16(pBox->left, px), Add16(pBox->top, py), Add16(pBox->right, px),
                         Add16(pBox->bottom, py)};
            // nArg3 is a percentage: an attack of 40 with 150 hits for 60.
            pHero->Hit(rc, pDef->nAttack * c / 100, pPack);
        }
        break;
    }
    case ENTRY_FIRE: {
        // Off the 320 by 200 screen the entry is skipped, with bPick still set so the movement
        // animation is chosen.
        if (px < 0 || px > 320 || py < 0 || py > 200) {
            ++nPc;
            break;
        }
        bPick = 0;
        CANI* pFire = Ani(pDef->nAniFire);
        // Without its firing animation the entry would never end: skipped.
        if (!pFire) {
            ++nPc;
            break;
        }
        if (nCurAni != pDef->nAniFire) {
            nCurAni = pDef->nAniFire;
            pFire->Rewind();
        } else if (pFire->bEnd) {
            ++nPc;
            break;
        }
        const SHOTTYPE* pType = pDef->GetShotType(a);
        if (!pType || !pType->bUsed)
            break;
        int p = pType->nPattern;
        if (p == 0)
            p = GameRand() % 6;
        // Patterns from 9 up fire on every frame of the animation, lower ones only at frame nArg2.
        if (pFire->IsAtFrame(b) || p >= 9)
            Volley(a, p, c);
        break;
    }
    case ENTRY_SWITCH: {
        bPick = 0;
        // The number is drawn when the entry runs, so enemies sharing a programme can branch
        // differently.
        MOVEENTRY* pNext = pDef->GetList(RandomRule(a));
        // A switch to a programme that does not exist keeps the one running.
        if (!pNext) {
            ++nPc;
            break;
        }
        pList = pNext;
        nPc = 0;
        break;
    }
    default:
        break;
    }
    return 1;
}

int CENEMY::Step(CBMP* pBmp, CHERO* pHeroNow, CTINT* pTint, CANIPACK* pPackNow, CSHOT** apShots) {
    if (!bActive)
        return STEP_NONE;
    pHero = pHeroNow;
    pPack = pPackNow;
    ppShot = apShots;
    if (!pDef) {
        Remove();
        return STEP_NORMAL;
    }
    int px = nX10 / 10, py = nY10 / 10;

    if (px < pDef->nLeft || py < pDef->nTop || py > pDef->nBound3 || py > pDef->nBottom) {
        Remove();
        // The definition can still be read because Remove leaves pDef set.
        return pDef->bBoss == 1 ? STEP_BOSS_OUT : STEP_NORMAL;
    }

    if (bDying == 1) {
        CANI* pDie = Ani(pDef->nAniDie);
        if (pDie && pBmp)
            pDie->Draw(pBmp, px, py);
        DrawFx(pBmp);
        // While dying, nWait counts frames instead of a delay, so the fall speeds up: 4 tenths at
        // 4, 25 at 10.
        nY10 = Add16(nY10, (nWait * nWait) / 4);
        nX10 = Add16(nX10, 2 * nSpeed);
        nWait = Add16(nWait, 1);
        if (pDie && pDie->bEnd)
            pDie->SetToEnd();
        return STEP_NORMAL;
    }

    if (bHurt == 1) {
        CANI* pCur = Ani(nCurAni);
        if (pCur && pCur->bEnd) {
            bHurt = 0;
            ClearFx();
        }
    }

    // A waiting enemy already occupies its slot, but neither runs its programme nor reaches Life.
    if (nWait != 0) {
        nWait = Add16(nWait, -1);
        return STEP_NORMAL;
    }

    // Running past the programme's 50 entries ends it like an end entry.
    MOVEENTRY entry{};
    if (pList && nPc >= 0 && nPc < ENEMYDEF_LIST_LEN)
        entry = pList[nPc];
    short x0 = nX10;
    int bPick = 1;
    // The end entry has already deleted the animations, so nothing below may run.
    if (!RunEntry(entry, px, py, bPick))
        return STEP_NONE;

    // Without horizontal movement a facing enemy keeps its current animation.
    if (bPick) {
        if (pDef->bFaceMove == 1) {
            if (nX10 < x0)
                nCurAni = pDef->anAniDir[0];
            else if (nX10 > x0)
                nCurAni = pDef->anAniDir[3];
        } else
            nCurAni = pDef->nAniMove;
    }
    // Life gets the copy of the entry that just ran, as nPc and pList may already point to the
    // next.
    return Life(pBmp, pTint, entry);
}
