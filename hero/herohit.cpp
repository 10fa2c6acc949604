// What touches the hero: guard, push-back, damage, stagger and the death fall; and its drawing.
#include "../scenery/tint.h"
#include "../sprite/ani.h"
#include "../sprite/anipack.h"
#include "hero.h"
#include "shot.h"

namespace {

// Decides what a box or a shot does to the hero and plays out the result on screen. HitByShots
// brings each live shot's box up to date and passes it to Hit, which tries the guard first, then
// the body, and records the outcome in nState, bFlash, bStagger and bDying. Draw consumes those
// fields frame by frame: it runs the death fall, the fade, the flash and the end of the stagger,
// so these last a number of Draw calls.
constexpr int kGuardReach = 20;
constexpr int kPush = 10, kPushLeftEdge = 10, kPushRightEdge = 310;
constexpr BYTE kGuardFlash = 10, kHitFlash = 20;
constexpr int kFxStruck = 5, kFxGuarded = 10;
constexpr int kFieldBottom = 200;

// A missing pack gives a null template, which AddFx ignores, so a hit still counts without its
// effect.
CANI* PackAni(CANIPACK* pPack, int n) {
    return pPack ? pPack->apAni[n] : nullptr;
}

// Hit points less the damage (always positive), held at the lowest value they can take rather
// than wrapped round.
short LoseHp(short nHp, int d) {
    long long n = static_cast<long long>(nHp) - d;
    return static_cast<short>(n < -32768 ? -32768 : n);
}

} // namespace

int CHERO::Hit(const HITBOX& rcBox, int nPower, CANIPACK* pPack) {
    if (bMode == MODE_SPECIAL)
        return HIT_ABSORBED;
    // The guard covers only the right side: the box must reach at least to the body's right edge
    // and start no more than 20 pixels beyond it. A blow can therefore be guarded before it
    // touches the body.
    if ((nState == POSE_GUARD || nState == POSE_GUARD_STRUCK) && rcBox.right >= rcBody.right &&
        rcBox.left <= rcBody.right + kGuardReach && rcBox.bottom >= rcBody.top &&
        rcBox.top <= rcBody.bottom) {
        bFlash = kGuardFlash;
        if (nState == POSE_GUARD) {
            nState = POSE_GUARD_STRUCK;
            RewindAni(POSE_GUARD_STRUCK);
        }
        // A guard lets through an eighth of the power before defence: power 40 against defence 3
        // costs 40 / 8 - 3 = 2 points, and power 24 costs none.
        int d = nPower / 8 - nDefence;
        if (d > 0)
            nHp = LoseHp(nHp, d);
        int hcx = (rcBody.left + rcBody.right) >> 1, acx = (rcBox.left + rcBox.right) >> 1;
        int hcy = (rcBody.top + rcBody.bottom) >> 1, acy = (rcBox.top + rcBox.bottom) >> 1;
        AddFx(PackAni(pPack, kFxGuarded), static_cast<short>((hcx + acx) >> 1),
              static_cast<short>((hcy + acy) >> 1));
        if (hcx < acx && nX > kPushLeftEdge)
            nX -= kPush;
        return HIT_ABSORBED;
    }
    // Edges that merely meet count as touching. rcBody is read as it stands, so it must be set for
    // the current position before the call.
    if (rcBox.right < rcBody.left || rcBox.left > rcBody.right || rcBox.bottom < rcBody.top ||
        rcBox.top > rcBody.bottom)
        return HIT_NONE;
    int acx = (rcBox.left + rcBox.right) / 2, hcx = (rcBody.left + rcBody.right) / 2;
    if (hcx < acx && nX > kPushLeftEdge)
        nX -= kPush;
    if (hcx > acx && nX < kPushRightEdge)
        nX += kPush;
    // While the hero is see-through a hit still pushes, but costs no points and starts no stagger.
    if (nVis != 100)
        return HIT_STRUCK;
    int d = nPower - nDefence;
    if (d > 0)
        nHp = LoseHp(nHp, d);
    if (nHp <= 0) {
        bDying = 1;
        // The fall starts at 1 because Draw adds its square to nY and then raises it: 1, 4, 9
        // pixels, and so on.
        nFall = 1;
        RewindAni(POSE_DEATH);
    }
    bFlash = kHitFlash;
    bStagger = 1;
    nState = POSE_STRUCK;
    RewindAni(POSE_STRUCK);
    return HIT_STRUCK;
}

int CHERO::HitByShots(CSHOT** apPool, const HITTABLE* pTable, CANIPACK* pPack) {
    // While these states last no shot is tested or used up, and the result is 1 as if one had
    // struck.
    if (bMode == MODE_SPECIAL || bStagger || bDying)
        return 1;
    if (!apPool)
        return 0;
    for (int i = 0; i < SHOT_POOL; i++) {
        CSHOT* pShot = apPool[i];
        if (!pShot || pShot->bHits == 0)
            continue;
        pShot->UpdateBox(pTable);
        int r = Hit(pShot->rcBox, pShot->nPower, pPack);
        if (r == HIT_NONE)
            continue;
        if (r == HIT_STRUCK)
            AddFx(PackAni(pPack, kFxStruck), static_cast<short>(pShot->nX10 / 10),
                  static_cast<short>(pShot->nY10 / 10));
        pShot->Strike();
        // The first shot that touches ends the search, so one call uses up at most one hit. A
        // guarded shot is spent too but returns 0.
        return r == HIT_STRUCK ? 1 : 0;
    }
    return 0;
}

int CHERO::Draw(CBMP* pBmp, CTINT* pTint) {
    if (bDying) {
        CANI* p = Ani(POSE_DEATH);
        if (p && p->Draw(pBmp, nX, nY)) {
            p->SetToEnd();
            ClearFx();
            return 0;
        }
        // Leaving the field also ends the fall, so death finishes even without a death animation.
        // From nY 100, six draws add 91 and the seventh adds 49, giving 240, which is past 200.
        nY += nFall * nFall;
        nFall = static_cast<short>(nFall + 1);
        if (nX < 0 || nY > kFieldBottom) {
            ClearFx();
            return 0;
        }
        return 1;
    }

    // Visibility moves one step per draw. With the target at 50 it falls from 100 in 50 draws, one
    // more draw turns the target to 100, and 50 draws bring it back; until then Hit does no
    // damage.
    if (nVis > nVisTarget)
        nVis = static_cast<short>(nVis - 1);
    else if (nVis < nVisTarget)
        nVis = static_cast<short>(nVis + 1);
    else if (nVisTarget == 50)
        nVisTarget = 100;

    if (CANI* p = Ani(nState)) {
        if (nVis == 100) {
            const BYTE* pTable = pTint ? pTint->GetTable() : nullptr;
            if (bFlash != 0 && pTable) {
                if (bForward)
                    p->DrawRemap(pBmp, nX, nY, pTable);
                else
                    p->DrawRemapBack(pBmp, nX, nY, pTable);
            } else if (bForward) {
                p->Draw(pBmp, nX, nY);
            } else {
                p->DrawBack(pBmp, nX, nY);
            }
        } else {
            // Visibility becomes a strength in sixteenths: 50 gives 8 and 99 gives 15.
            int nFade = nVis * 16 / 100;
            if (bForward)
                p->DrawFade(pBmp, nX, nY, nFade);
            else
                p->DrawFadeBack(pBmp, nX, nY, nFade);
        }
    }
    if (nVis == 100 && bFlash != 0)
        bFlash -= 1;

    for (auto* pShot : apShot)
        if (pShot)
            pShot->MoveDraw(pBmp);

    if (bStagger) {
        nCharge = 0;
        nChargeTime = 0;
        // This runs after the pose is drawn. The rewind must come before nState changes, since it
        // picks the animation by nState. The target of 50 then starts the see-through spell that
        // follows a stagger.
        if (Done(nState)) {
            RewindAni(nState);
            bStagger = 0;
            bFlash = 0;
            nState = POSE_LEVEL;
            bMode = MODE_FREE;
            nVisTarget = 50;
        }
    }
    DrawFx(pBmp);
    return 1;
}
