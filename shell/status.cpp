// The status display over the play field: the hero's bars, numbers, level and notice, the gauge
// of the enemy last hit, the attack and defence values; and numbers in digit pictures.
#include "game.h"

#include "../enemy/enemy.h"
#include "../enemy/enemydef.h"
#include "../hero/hero.h"

CENEMY* pHudEnemy = nullptr;
int nHudTime = 0;
CENEMY* pHudKilled = nullptr;
int nNoticeBlink = 0;

namespace {

struct COLOUR {
    int r, g, b;
};

// A bar of the hero's points with its number beside it.
struct POINTBAR {
    short CHERO::*pnValue;
    short CHERO::*pnMax;
    int x, y;
    COLOUR colour;
    int nNumberX, nNumberY;
};

constexpr POINTBAR kaPointBar[] = {
    {&CHERO::nHp, &CHERO::nHpMax, 16, 9, {99, 124, 181}, 136, 4},
    {&CHERO::nMp, &CHERO::nMpMax, 16, 20, {155, 109, 160}, 136, 15},
    {&CHERO::nGp, &CHERO::nGpMax, 16, 31, {96, 84, 76}, 136, 26},
};

constexpr int kBarH = 5;
constexpr int kFullBar = 100;
constexpr COLOUR kExpColour = {96, 150, 96};
constexpr int kExpX = 212, kExpY1 = 24, kExpY2 = 33, kExpNumberX = 257, kExpNumberY = 24;
constexpr int kLevelX = 235, kLevelY = 5;
constexpr int kNoticeX = 255, kNoticeY = 2;
constexpr int kGaugeX = 5, kGaugeY = 185;
constexpr int kEnemyBarX = 15, kEnemyBarY = 189;
constexpr COLOUR kEnemyColour = {61, 27, 27};
constexpr COLOUR kDefeatColour = {128, 64, 64};
constexpr int kNameX = 100, kNameY = 180;
constexpr int kAtkX = 200, kDefX = 250, kValueY = 180;
constexpr COLOUR kTextOutline = {128, 128, 128};
constexpr int kDefeatFrames = 30;
constexpr int kDigitStep = 7;
// The play field is 320 wide: nothing wider can show, and the cut keeps the width an int.
constexpr long long kWidestBar = 320;

int Colour(const COLOUR& c) {
    return gpRgbMap->Color(c.r, c.g, c.b);
}

// A share of kFullBar pixels; no bar when the maximum is not positive (never divides by zero).
int BarWidth(long long nValue, long long nMax) {
    if (nMax <= 0)
        return 0;
    long long w = nValue * kFullBar / nMax;
    return static_cast<int>(w < 0 ? 0 : w > kWidestBar ? kWidestBar : w);
}

} // namespace

void CGAME::PutNumber(CBMP* pDest, int x, int y, int nValue) {
    // Negative values draw nothing at all: their remainders would leave stray zeros (-10 would
    // show as "0"), and experience is negative after every level-up.
    if (!pDest || nValue < 0)
        return;
    while (nValue != 0) {
        pDest->Put(x, y, apDigitSpr[nValue % 10]);
        nValue /= 10;
        x -= kDigitStep;
    }
}

void CGAME::DrawStatus() {
    CHERO* pHero = apHero[0];
    CTRANS* pT = gapTrans[10];
    // No status while no character is bound to the first slot (the stage's scripts bound none).
    if (!pHero || !pT)
        return;
    pT->SetTrans(gpRgbMap, 10, 15);
    pT->SetBmp(pBmp);

    pT->Put(5, 5, apHudSpr[0]);
    pT->Put(195, 5, apHudSpr[3]);
    pT->Put(195, 20, apHudSpr[1]);

    if (pHero->nLevel > 1 && pHero->nExp <= pHero->nExpNext / 10) {
        if (nNoticeBlink < 3)
            pT->Put(kNoticeX, kNoticeY, apHudSpr[4]);
        else
            nNoticeBlink = 0;
        nNoticeBlink += 1;
    }

    for (const POINTBAR& bar : kaPointBar) {
        short& nValue = pHero->*bar.pnValue;
        if (nValue <= 0)
            nValue = 0;
        pT->Bar(bar.x, bar.y, BarWidth(nValue, pHero->*bar.pnMax), kBarH, Colour(bar.colour));
        PutNumber(pBmp, bar.nNumberX, bar.nNumberY, nValue);
    }

    long long nExp = pHero->nExp;
    long long nHalf = pHero->nExpNext / 2;
    int nExpIndex = Colour(kExpColour);
    if (nExp > nHalf) {
        pT->Bar(kExpX, kExpY1, kFullBar, kBarH, nExpIndex);
        pT->Bar(kExpX, kExpY2, BarWidth(nExp - nHalf, nHalf), kBarH, nExpIndex);
    } else {
        pT->Bar(kExpX, kExpY1, BarWidth(nExp, nHalf), kBarH, nExpIndex);
    }
    PutNumber(pBmp, kExpNumberX, kExpNumberY, pHero->nExp);

    if (pHero->nLevel >= 0 && pHero->nLevel <= 9)
        pT->Put(kLevelX, kLevelY, apDigitSpr[pHero->nLevel]);

    int nOutline = Colour(kTextOutline);
    if (pHudEnemy && nHudTime > 0) {
        --nHudTime;
        const CENEMYDEF* pDef = pHudEnemy->pDef;
        pT->Put(kGaugeX, kGaugeY, apHudSpr[2]);
        if (pFont && pDef)
            pFont->PutsOutLine(kNameX, kNameY, pDef->szEnemyName, nOutline);
        if (pHudEnemy->nHp > 0) {
            if (pDef)
                pT->Bar(kEnemyBarX, kEnemyBarY, BarWidth(pHudEnemy->nHp, pDef->nHpMax), kBarH,
                        Colour(kEnemyColour));
        } else {
            pHudKilled = pHudEnemy;
            pHudEnemy = nullptr;
            nHudTime = kDefeatFrames;
        }
    } else if (pHudEnemy) {
        pHudEnemy = nullptr;
    } else if (nHudTime > 0 && pHudKilled) {
        pT->Put(kGaugeX, kGaugeY, apHudSpr[2]);
        if (nTick % 2 == 0)
            pT->Bar(kEnemyBarX, kEnemyBarY, kFullBar, kBarH, Colour(kDefeatColour));
        else if (pFont && pHudKilled->pDef)
            pFont->PutsOutLine(kNameX, kNameY, pHudKilled->pDef->szEnemyName, nOutline);
        --nHudTime;
    } else {
        pHudKilled = nullptr;
    }

    if (pFont) {
        char szText[32];
        wsprintfA(szText, "Atk %d", pHero->nSword - 15);
        pFont->PutsOutLine(kAtkX, kValueY, szText, nOutline);
        wsprintfA(szText, "Def %d", pHero->nDefence);
        pFont->PutsOutLine(kDefX, kValueY, szText, nOutline);
    }
}
