// An enemy's life after its movement: hit box, contact, sword and shot hits, knock-back, defeat,
// effects, drawing, and the volleys of fire entries.
#include "enemy.h"

#include "../hero/hero.h"
#include "../hero/shot.h"
#include "../scenery/tint.h"
#include "../shell/random.h"
#include "../sprite/ani.h"
#include "../sprite/anipack.h"
#include "enemydef.h"

#include <climits>

namespace {

// Common-pack animations used as effect templates.
constexpr int kShotImpact = 7;
constexpr int kSwordImpact = 8;
constexpr int kDefeat = 9;
constexpr int kStrongImpact = 11;

// Hit points less the damage (always positive), held at the lowest value they can take rather
// than wrapped round.
short LoseHp(short nHp, int d) {
    // The subtraction is done in a wider type so that it cannot overflow: 10 hit points less 40000
    // is -39990, which is held at -32768.
    long long n = static_cast<long long>(nHp) - d;
    return static_cast<short>(n < SHRT_MIN ? SHRT_MIN : n);
}

// A direction and an offset for FireShot. The offset shifts the point aimed at, not the point the
// shot starts from.
struct VOLLEYSHOT {
    signed char nDir;
    signed char dx, dy;
};

// nShots must match the number of entries written in the list, because Volley reads just that many
// and the rest of the 13 are zeroed.
struct VOLLEY {
    int nShots;
    VOLLEYSHOT aShot[13];
};

// Five shots of direction 0 whose targets lie on a diagonal, 20 apart from -40 to 40. The macro
// expands to bare list elements so that a pattern can add more after it.
#define FIVE                                                                                       \
    {0, -40, -40}, {0, -20, -20}, {0, 0, 0}, {0, 20, 20}, {                                        \
        0, 40, 40                                                                                  \
    }

// Volley patterns 0 to 10; patterns above 10 fire like 0.
constexpr VOLLEY kaVolley[11] = {
    {8, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}}},
    {1, {{0, 0, 0}}},
    {2, {{0, -30, -30}, {0, 30, 30}}},
    {3, {{0, -30, -30}, {0, 0, 0}, {0, 30, 30}}},
    {4, {{0, -40, -40}, {0, -10, -10}, {0, 10, 10}, {0, 40, 40}}},
    {5, {FIVE}},
    {7, {FIVE, {0, 0, 60}, {0, 60, 0}}},
    {9, {FIVE, {4, 0, 0}, {8, 0, 0}, {6, 0, 0}, {2, 0, 0}}},
    {13,
     {FIVE,
      {4, 0, 0},
      {8, 0, 0},
      {6, 0, 0},
      {2, 0, 0},
      {1, 0, 0},
      {3, 0, 0},
      {7, 0, 0},
      {9, 0, 0}}},
    {1, {{4, 0, 0}}},
    {3, {{0, 0, 0}, {0, 10, 10}, {0, -10, -10}}},
};

#undef FIVE

// Gives null for a missing pack or a number outside the table; AddFx and FireShot both accept that
// and do nothing.
CANI* PackAni(CANIPACK* pPack, int n) {
    return (pPack && n >= 0 && n < ANIPACK_SLOTS) ? pPack->apAni[n] : nullptr;
}

// Experience is an int; a large reward must not overflow on the way.
int Gain(long long n) {
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
}

} // namespace

// Finds the box through the sprite shown by piece 0 of the current animation, then moves it to the
// enemy's position. Life calls this before its overlap tests, since rcHit has to match the present
// picture and place.
void CENEMY::CalcHitBox(const HITTABLE* pTable, int px, int py) {
    CANI* pCur = Ani(nCurAni);
    int s = pCur ? pCur->GetPieceSpr(0) : -1;
    const HITBOX* pBox = pTable ? pTable->Get(s) : nullptr;
    if (!pBox) {
        rcHit = kNoBox;
        return;
    }
    HITBOX rc = *pBox;
    // A table box with right 0 counts as unset, and the rectangle of the piece itself is used in
    // its place.
    if (rc.right == 0 && !pCur->GetPieceRect(0, rc)) {
        rcHit = kNoBox;
        return;
    }
    rcHit = {static_cast<short>(rc.left + px), static_cast<short>(rc.top + py),
             static_cast<short>(rc.right + px), static_cast<short>(rc.bottom + py)};
}

// Edges are inclusive, so boxes that merely touch overlap: a right edge of 50 meets a left edge of
// 50.
bool CENEMY::Overlaps(const HITBOX& rc) const {
    return rc.right >= rcHit.left && rc.bottom >= rcHit.top && rc.left <= rcHit.right &&
           rc.top <= rcHit.bottom;
}

// Puts a copy of the template in the first free slot, so several effects can run from one template
// at once. When the slots are full the effect is dropped.
void CENEMY::AddFx(CANI* pTemplate, int x, int y) {
    if (!pTemplate)
        return;
    for (int i = 0; i < ENEMY_FX_USED; ++i) {
        if (apFx[i])
            continue;
        apFx[i] = pTemplate->Clone(0);
        apFx[i]->Rewind();
        anFxX[i] = static_cast<short>(x);
        anFxY[i] = static_cast<short>(y);
        return;
    }
}

void CENEMY::DrawFx(CBMP* pBmp) {
    for (int i = 0; i < ENEMY_FX; ++i) {
        if (!apFx[i] || !pBmp)
            continue;
        // A nonzero result from Draw ends the effect, and clearing the slot lets AddFx use it
        // again. The position is the one stored at creation, so an effect does not follow the
        // enemy.
        if (apFx[i]->Draw(pBmp, anFxX[i], anFxY[i])) {
            delete apFx[i];
            apFx[i] = nullptr;
        }
    }
}

void CENEMY::ClearFx() {
    for (int i = 0; i < ENEMY_FX_USED; ++i) {
        delete apFx[i];
        apFx[i] = nullptr;
    }
}

// Fires one shot of a type from the enemy's centre. An unset type, a missing picture or a missing
// shot pool makes it do nothing.
void CENEMY::FireShot(int nType, int nDir, int nPercent, int dx, int dy) {
    const SHOTTYPE* pType = pDef ? pDef->GetShotType(nType) : nullptr;
    CANI* pPicture = (pType && pType->bUsed) ? PackAni(pPack, pType->nAni) : nullptr;
    if (!pPicture || !ppShot)
        return;
    // Positions are kept in tenths of a pixel: an nX10 of 1234 is pixel 123.
    int px = nX10 / 10, py = nY10 / 10;
    int x = px + pDef->nCentreX, y = py + pDef->nCentreY;
    int tx = dx, ty = dy;
    // Aimed at the character when one is bound; a stage that binds none gets the bare offsets.
    if (pHero) {
        tx += pHero->nX + pHero->nAimX;
        ty += pHero->nY + pHero->nAimY;
    }
    // Whole-number percentage, cut towards zero: attack 15 at 50 percent gives 7.
    int nPower = pDef->nAttack * nPercent / 100;
    // Offers the shot to each slot in turn and stops at the first whose Fire accepts it. If none
    // does, the shot is lost.
    for (int i = 0; i < SHOT_POOL; ++i)
        if (ppShot[i] && ppShot[i]->Fire(x, y, nDir, pType->nSpeed, nPower, pPicture, 1, tx, ty))
            return;
}

void CENEMY::Volley(int nType, int nPattern, int nPercent) {
    // A negative pattern also falls back to pattern 0, which keeps the index inside the table.
    const VOLLEY& v = kaVolley[(nPattern >= 0 && nPattern <= 10) ? nPattern : 0];
    for (int i = 0; i < v.nShots; ++i)
        FireShot(nType, v.aShot[i].nDir, nPercent, v.aShot[i].dx, v.aShot[i].dy);
}

// Collects the damage of body contact, the sword box and one shot, then reacts once to the total,
// by knock-back or defeat. px and py are taken before the knock-back, so a struck enemy is drawn
// where it was hit and appears moved on the next step. Returns STEP_HIT if anything struck it,
// otherwise STEP_NORMAL.
int CENEMY::Life(CBMP* pBmp, CTINT* pTint, const MOVEENTRY& e) {
    int bStruck = 0;
    int px = nX10 / 10, py = nY10 / 10;
    CalcHitBox(pDef->pHitTable, px, py);

    if (pHero && !pHero->bStagger && Overlaps(pHero->rcBody)) {
        // During a close attack the entry's own percentage sets the damage, and the contact
        // neither hurts the enemy nor counts as a strike on it.
        if (e.bType == ENTRY_CLOSE_ATTACK)
            pHero->Hit(rcHit, pDef->nAttack * e.nArg3 / 100, pPack);
        else {
            pHero->Hit(rcHit, pDef->nAttack, pPack);
            // Ramming uses a quarter of the sword value and has no minimum: sword 40 against
            // defence 6 takes 4, while sword 20 takes nothing. The enemy counts as struck either
            // way.
            int d = pHero->nSword / 4 - pDef->nDefence;
            if (d > 0)
                nHp = LoseHp(nHp, d);
            bStruck = 1;
        }
    }

    if (pHero && pHero->bAttackBox && Overlaps(pHero->rcAttack)) {
        // With sword 50, 110 percent and defence 20 the damage is 55 - 20 = 35. Unlike ramming, a
        // sword hit takes at least 1.
        int d = pHero->nSword * pHero->nMeleePct / 100 - pDef->nDefence;
        nHp = LoseHp(nHp, d > 0 ? d : 1);
        // Each sword hit earns experience, not just the kill: reward 30 at 110 percent adds 66.
        // The 2LL makes the whole sum 64-bit before Gain clamps it.
        pHero->nExp = Gain(pHero->nExp + 2LL * pDef->nReward * pHero->nMeleePct / 100);
        bStruck = 1;
        nKnock = 60;
        AddFx(PackAni(pPack, kSwordImpact), px + pDef->nCentreX, py + pDef->nCentreY);
    }

    for (int i = 0; pHero && i < SHOT_POOL; ++i) {
        CSHOT* pShot = pHero->apShot[i];
        if (!pShot || !pShot->bHits || !Overlaps(pShot->rcBox))
            continue;
        int d = pShot->nPower - pDef->nDefence;
        // In tenths of a pixel, so 15 pixels or 4. This replaces the 60 of a sword hit landed in
        // the same step.
        nKnock = pShot->bHits > 2 ? 150 : 40;
        nHp = LoseHp(nHp, d > 0 ? d : 1);
        // A hero without missile power earns nothing from shots rather than dividing by zero.
        if (pHero->nMissile != 0)
            pHero->nExp = Gain(pHero->nExp + static_cast<long long>(pDef->nReward) * pShot->nPower /
                                                 pHero->nMissile);
        // The effect appears at the enemy's centre column but at the height of the shot.
        int x = px + pDef->nCentreX, y = pShot->nY10 / 10;
        AddFx(PackAni(pPack, kShotImpact), x, y);
        // The hero's mode at the moment of impact decides this, not the mode in which the shot was
        // fired.
        if (pHero->bMode & (MODE_RELEASE | MODE_SPECIAL))
            AddFx(PackAni(pPack, kStrongImpact), x, y);
        pShot->Strike();
        bStruck = 1;
        // One shot at most is taken per step; others that overlap are left for later steps.
        break;
    }

    const BYTE* pTable = pTint ? pTint->GetTable() : nullptr;
    if (!bStruck) {
        CANI* pCur = Ani(nCurAni);
        if (bHurt == 1) {
            if (pCur && pBmp)
                pTable ? pCur->DrawRemap(pBmp, px, py, pTable) : pCur->Draw(pBmp, px, py);
            DrawFx(pBmp);
        } else if (pCur && pBmp)
            pCur->Draw(pBmp, px, py);
        return STEP_NORMAL;
    }

    if (CANI* pHit = Ani(pDef->nAniHit))
        pHit->Rewind();
    bLine = 0;
    if (nHp > 0) {
        // A blow makes the enemy give up the point it was heading for and go on to its next entry.
        if (e.bType == ENTRY_GOTO)
            ++nPc;
        // Halves the sideways push alone, 150 to 75 for example; the vertical push below is a
        // fixed 40.
        if (pDef->bBoss == 1)
            nKnock = static_cast<short>(nKnock / 2);
        // Knocked away from the character, when the stage's scripts bound one.
        if (pHero) {
            // The strict comparisons mean an enemy level with the hero on one axis is not pushed
            // along that axis.
            if (px < pHero->nX)
                nX10 = static_cast<short>(nX10 - nKnock);
            if (px > pHero->nX)
                nX10 = static_cast<short>(nX10 + nKnock);
            if (py < pHero->nY)
                nY10 = static_cast<short>(nY10 - 40);
            if (py > pHero->nY)
                nY10 = static_cast<short>(nY10 + 40);
        }
        bHurt = 1;
        // Attacking entries keep their own animation, so a hit does not cut the attack short;
        // other entries switch to the hit animation.
        if (e.bType != ENTRY_CLOSE_ATTACK && e.bType != ENTRY_FIRE) {
            nCurAni = pDef->nAniHit;
            if (CANI* pHit = Ani(nCurAni))
                pHit->Rewind();
        }
    } else {
        // Defeat pays the reward a hundredfold for a boss and twofold otherwise: a reward of 30
        // gives 3000 or 60.
        pDef->nKilled += 1;
        // The reward goes to the character, when the stage's scripts bound one.
        if (pHero)
            pHero->nExp = Gain(pHero->nExp + static_cast<long long>(pDef->nReward) *
                                                 (pDef->bBoss == 1 ? 100 : 2));
        AddFx(PackAni(pPack, kDefeat), px + pDef->nCentreX, py + pDef->nCentreY);
        if (CANI* pDie = Ani(pDef->nAniDie))
            pDie->Rewind();
        bDying = 1;
        nWait = 0;
    }
    // Looked up again because the knock-back branch may have changed nCurAni.
    CANI* pCur = Ani(nCurAni);
    if (pCur && pBmp)
        pTable ? pCur->DrawRemap(pBmp, px, py, pTable) : pCur->Draw(pBmp, px, py);
    DrawFx(pBmp);
    return STEP_HIT;
}
