// Characters before their rules arrive: idle records that draw nothing.
#include "../shell/game.h"
#include "hero.h"
#include "shot.h"

// Defines the character class and CGAME::CharacterCommand with bodies that ignore their input and
// return constants. It repeats definitions found in the other hero sources, so a program can link
// one set or the other, not both.
BYTE gbLastDir, gbPrevDir, gbHoldCount, gbIdleCount;
BYTE gbAttackHeld;

CHERO::CHERO()
    : bForward(0), apAni{}, pSprPack(nullptr), pAniPack(nullptr),
      pHitTable(nullptr), apFx{}, anFxX{}, anFxY{}, nShotAni(0), nFireFrame(0), nShotPower(0),
      nShotHits(0), nCharge(0), nChargeTime(0), nFall(0), bFlash(0), nHpRegen(0), nMpRegen(0),
      nGpRegen(0), bQueued(0), pChargeWave(nullptr), bDying(0), nMeleePct(0), nX(0), nY(0),
      nAimX(0), nAimY(0), anCost{}, rcBody{0, 0, 0, 0}, rcAttack{0, 0, 0, 0}, apShot{}, nState(0),
      bStagger(0), nVis(100), nVisTarget(50), bMode(1), bAttackBox(0), szName{}, nLevel(0), nExp(0),
      nExpNext(0), nHp(0), nHpMax(0), nGrowth(0), nMp(0), nMpMax(0), nGp(0), nGpMax(0), nSpeed(3),
      nSword(0), nMissile(0), nDefence(0) {}
// Nothing to free: this constructor leaves every pointer null, apShot included.
CHERO::~CHERO() {}
int CHERO::Step() {
    return 0;
}
int CHERO::Hit(const HITBOX&, int, CANIPACK*) {
    return 0;
}
int CHERO::HitByShots(CSHOT**, const HITTABLE*, CANIPACK*) {
    return 0;
}
// 1 tells the caller that no death fall has ended.
int CHERO::Draw(CBMP*, CTINT*) {
    return 1;
}
int CGAME::CharacterCommand(CSCRIPT*, int, int, int) {
    return 1;
}
