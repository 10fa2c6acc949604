// The character record: construction and ownership, its packs, effects and the statistic rules.
#include "hero.h"

#include "../sprite/ani.h"
#include "../sprite/anipack.h"
#include "shot.h"

#include <cstdint>

// Holds a character together from construction to destruction and applies the rules that change
// its numbers. The constructor fills the shot pool and tries to load the charge sound; OpenSpr and
// OpenAni then bring in the pictures, which the pose methods reach by number through Ani. Effects
// and shots play clones that belong to their own slot, so each slot is freed separately from the
// templates in apAni. UpdateStats handles levelling and regeneration by counting its calls, not by
// measuring time.
BYTE gbLastDir, gbPrevDir, gbHoldCount, gbIdleCount;
BYTE gbAttackHeld;

namespace {

const char kszChargeWave[] = "wave\\Vantre \xB1\xE2\xB8\xF0\xC0\xB8\xB1\xE2.wav"; // 기모으기

constexpr int kMaxLevel = 9;

// Release has to run before the delete. Setting the caller's pointer to null makes a second call
// do nothing, and in apFx it also marks the slot as free for AddFx.
void FreeAni(CANI*& pAni) {
    if (pAni) {
        pAni->Release();
        delete pAni;
        pAni = nullptr;
    }
}

// One regeneration rule: a point once the accumulator passes its threshold, while below the
// maximum; the accumulator keeps its value while the statistic is full.
void Regenerate(short& nValue, short nMax, short& nAcc, int nThreshold) {
    if (nValue >= nMax)
        return;
    // The accumulator drops by 100 whatever the threshold is, so the threshold sets only the wait
    // for the first point. With 90, the 91st call gives a point and leaves -9, and each later
    // point takes 100 calls.
    nAcc = static_cast<short>(nAcc + 1);
    if (nAcc > nThreshold) {
        nValue = static_cast<short>(nValue + 1);
        nAcc = static_cast<short>(nAcc - 100);
    }
}

// Experience from scripts may be anything: the sums stay inside 32 bits.
int Clamp32(long long n) {
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int>(n);
}

// The value gains half of the new maximum, not half of the growth. With 50 of 100 and a growth of
// 20, the maximum becomes 120 and the value 50 + 60 = 110; from 80 it would reach 140 and is cut
// to 120.
void Grow(short& nValue, short& nMax, short nGrowth) {
    nMax = static_cast<short>(nMax + nGrowth);
    nValue = static_cast<short>(nValue + nMax / 2);
    if (nValue > nMax)
        nValue = nMax;
}

} // namespace

CHERO::CHERO()
    : bForward(0), apAni{}, pSprPack(nullptr), pAniPack(nullptr),
      pHitTable(nullptr), apFx{}, anFxX{}, anFxY{}, nShotAni(0), nFireFrame(0), nShotPower(0),
      nShotHits(0), nCharge(0), nChargeTime(0), nFall(0), bFlash(0), nHpRegen(0), nMpRegen(0),
      nGpRegen(0), bQueued(0), pChargeWave(nullptr), bDying(0), nMeleePct(0), nX(0), nY(0),
      nAimX(0), nAimY(0), anCost{}, rcBody{0, 0, 0, 0}, rcAttack{0, 0, 0, 0}, apShot{}, nState(0),
      bStagger(0), nVis(100), nVisTarget(50), bMode(MODE_FREE), bAttackBox(0), szName{}, nLevel(0),
      nExp(0), nExpNext(0), nHp(0), nHpMax(0), nGrowth(0), nMp(0), nMpMax(0), nGp(0), nGpMax(0),
      nSpeed(3), nSword(0), nMissile(0), nDefence(0) {
    pChargeWave = new CWAVE(10);
    // A sound that fails to load leaves pChargeWave null, so code that plays it must test the
    // pointer first.
    if (!pChargeWave->Load(kszChargeWave)) {
        delete pChargeWave;
        pChargeWave = nullptr;
    }
    for (auto& p : apShot)
        p = new CSHOT;
}

CHERO::~CHERO() {
    delete pChargeWave;
    pChargeWave = nullptr;
    for (auto& p : apAni)
        FreeAni(p);
    for (auto& p : apShot) {
        delete p;
        p = nullptr;
    }
    ClearFx();
    delete pSprPack;
    pSprPack = nullptr;
    delete pAniPack;
    pAniPack = nullptr;
    delete pHitTable;
    pHitTable = nullptr;
}

int CHERO::OpenSpr(const char* pszName) {
    return ReopenPack(pSprPack, pszName);
}

int CHERO::OpenAni(const char* pszName) {
    // The shots in flight show clones of the animations about to be replaced: they are retired
    // first, and the effects go with them, so nothing is left drawing freed frames.
    for (CSHOT* p : apShot) {
        if (!p)
            continue;
        // Freeing the clone and clearing the hit count belong together: MoveDraw skips a record
        // with no hits left, and Fire accepts only such a record.
        FreeAni(p->pAni);
        p->bHits = 0;
    }
    ClearFx();
    // The sprite pack is passed as it stands now, so OpenSpr has to come before this call for the
    // animations to be given the new one.
    return LoadAniPack(pszName, pAniPack, pSprPack, apAni, HERO_ANIS, pHitTable);
}

void CHERO::SetPos(int x, int y) {
    nX = x;
    nY = y;
}

// Takes the first empty slot and plays a clone from its start, leaving the template untouched.
// When all five slots are busy the effect is dropped without notice.
void CHERO::AddFx(CANI* pTemplate, short x, short y) {
    if (!pTemplate)
        return;
    for (int i = 0; i < HERO_FX; i++) {
        if (apFx[i])
            continue;
        anFxX[i] = x;
        anFxY[i] = y;
        apFx[i] = pTemplate->Clone(0);
        apFx[i]->Rewind();
        return;
    }
}

void CHERO::DrawFx(CBMP* pBmp) {
    for (int i = 0; i < HERO_FX; i++) {
        if (!apFx[i])
            continue;
        apFx[i]->Draw(pBmp, anFxX[i], anFxY[i]);
        // The end flag is read after the draw, so an effect is drawn in the call that frees its
        // slot.
        if (apFx[i]->bEnd)
            FreeAni(apFx[i]);
    }
}

void CHERO::ClearFx() {
    for (auto& p : apFx)
        FreeAni(p);
}

void CHERO::UpdateStats() {
    // At most one level is gained per call. A new record has nExp and nExpNext both 0, which
    // already meets this test, so the record must be filled in before the first call.
    if (nExp >= nExpNext && nLevel < kMaxLevel) {
        nLevel = static_cast<signed char>(nLevel + 1);
        nExp = Clamp32(static_cast<long long>(nExpNext) - nExp);
        // The threshold grows by 70 percent, for example from 100 to 170. The product is taken in
        // 64 bits because a threshold above about 30 million times 70 no longer fits in an int.
        nExpNext =
            Clamp32(static_cast<long long>(nExpNext) + static_cast<long long>(nExpNext) * 70 / 100);
        Grow(nHp, nHpMax, nGrowth);
        Grow(nMp, nMpMax, nGrowth);
        Grow(nGp, nGpMax, nGrowth);
        // The level tested is the one just reached: 1, 3, 5, 7 and 9 raise missile and defence,
        // the even ones raise the sword.
        if (nLevel & 1) {
            nMissile = static_cast<short>(nMissile + 1);
            nDefence = static_cast<short>(nDefence + 1);
        } else {
            nSword = static_cast<short>(nSword + 1);
        }
    }
    Regenerate(nHp, nHpMax, nHpRegen, 90);
    Regenerate(nMp, nMpMax, nMpRegen, 180);
    Regenerate(nGp, nGpMax, nGpRegen, 60);
}

CANI* CHERO::Ani(int n) const {
    return (n >= 0 && n < HERO_ANIS) ? apAni[n] : nullptr;
}

bool CHERO::Done(int n) const {
    CANI* p = Ani(n);
    if (!p || !p->ppFrame || p->nFrame <= 0 || p->nDelay == 0 ||
        static_cast<long>(p->nFrame) * p->nDelay > ANI_MAX_CYCLE)
        return true;
    return p->bEnd != 0;
}

void CHERO::RewindAni(int n) {
    if (CANI* p = Ani(n))
        p->Rewind();
}

void CHERO::EndAni(int n) {
    if (CANI* p = Ani(n))
        p->SetToEnd();
}

bool CHERO::PieceBox(int nAni, int nPiece, HITBOX& rc) const {
    CANI* p = Ani(nAni);
    const HITBOX* pBox = (p && pHitTable) ? pHitTable->Get(p->GetPieceSpr(nPiece)) : nullptr;
    if (!pBox)
        return false;
    // The box is only shifted, not mirrored for a character facing back. On a false return rc
    // keeps its old contents.
    rc.left = static_cast<short>(pBox->left + nX);
    rc.right = static_cast<short>(pBox->right + nX);
    rc.top = static_cast<short>(pBox->top + nY);
    rc.bottom = static_cast<short>(pBox->bottom + nY);
    return true;
}

void CHERO::Fire(int nDir, int nSpeed_, int nPicture) {
    // The two zeros are the target point, which a shot reads only for direction 0. With a full
    // pool nothing is fired and the caller is not told.
    FireShot(apShot, nX, nY, nDir, nSpeed_, nShotPower, Ani(nPicture), nShotHits, 0, 0);
}
