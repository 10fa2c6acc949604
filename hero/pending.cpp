// Characters and shots before their rules arrive: idle records that draw nothing.
#include "hero.h"
#include "shot.h"

CHERO::CHERO()
    : nX(0), nY(0), nHp(0), nHpMax(0), nMp(0), nMpMax(0), nGp(0), nGpMax(0), nExp(0),
      nExpNext(0), nLevel(0), nSword(0), nMissile(0), nDefence(0) {}
CHERO::~CHERO() {}
int CHERO::Step() { return 0; }
int CHERO::HitByShots(CSHOT**, const HITTABLE*, CANIPACK*) { return 0; }
int CHERO::Draw(CBMP*, CTINT*) { return 1; }

CSHOT::CSHOT()
    : pAni(nullptr), bKind(0), nErr(0), nDx(0), nDy(0), nSx(0), nSy(0), rcBox{0, 0, 0, 0},
      bHits(0), nPower(0), nX10(0), nY10(0) {}
CSHOT::~CSHOT() {}
int CSHOT::Fire(int, int, int, int, int, CANI*, int, int, int) { return 0; }
void CSHOT::MoveDraw(CBMP*) {}
void CSHOT::UpdateBox(const HITTABLE*) {}
void CSHOT::Strike() {}

#include "../shell/game.h"
int CGAME::CharacterCommand(CSCRIPT*, int, int, int) { return 1; }
