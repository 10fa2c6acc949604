// The stage-clear tally: the clear music over the darkened last picture, the kills of every enemy
// definition of the stage counted up cell by cell, a bonus for a definition wiped out, then a
// fade to black and the next stage. nWave holds the phase and nTick the definition counted.
#include "game.h"

#include "../enemy/enemy.h"
#include "../enemy/enemydef.h"
#include "../hero/hero.h"
#include "../res/profile.h"
#include "../scenery/stage.h"
#include "../sprite/ani.h"
#include "random.h"

#include <climits>

CBMP* pTallyBmp = nullptr;
int nTallyX = 0, nTallyY = 0;
int nTallyCount = 0;
int nTallyDelay = 0;

namespace {

const char kszNoClearMusic[] = // "ClearMid 파일을 읽을 수 없습니다."
    "ClearMid \xC6\xC4\xC0\xCF\xC0\xBB \xC0\xD0\xC0\xBB \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";

struct COLOUR {
    int r, g, b;
};

constexpr COLOUR kNameOutline = {64, 64, 128};
constexpr COLOUR kPerfectOutline = {128, 64, 64};
constexpr COLOUR kBonusOutline = {64, 64, 128};
constexpr COLOUR kExpOutline = {128, 128, 64};
constexpr COLOUR kHeadingOutline = {128, 96, 32};

// The heading, centred in the band above the first row of cells.
const char kszHeading[] = "STAGE CLEAR";
constexpr int kHeadingY = 2;

constexpr int kFirstX = 20, kLastX = 230, kCellW = 70;
constexpr int kFirstY = 20, kCellH = 60;
// Two rows of four cells make a page; the third row's place starts a fresh one.
constexpr int kPageEndY = 140;
constexpr int kCountDy = 20;
constexpr int kFastCount = 20; // with this many kills left the count rises every frame
constexpr int kCountDelay = 2; // otherwise on every third frame

enum BONUSKIND {
    BONUS_SWORD,
    BONUS_MISSILE,
    BONUS_DEFENCE,
    BONUS_HP,
    BONUS_MP,
    BONUS_GP,
    BONUS_EXP
};

struct BONUS {
    BONUSKIND eKind;
    const char* pszText;
    int nDx, nDy; // text position within the cell
    COLOUR outline;
};

// Indexed by the remainder of a random number divided by 13.
constexpr BONUS kaBonus[] = {
    {BONUS_SWORD, "Sword+1!!", -10, 40, kBonusOutline},
    {BONUS_MISSILE, "Missile+1!!", -10, 40, kBonusOutline},
    {BONUS_DEFENCE, "Defence+1", -10, 30, kBonusOutline},
    {BONUS_HP, "Hp Heal", -10, 40, kBonusOutline},
    {BONUS_HP, "Hp Heal", -10, 40, kBonusOutline},
    {BONUS_HP, "Hp Heal", -10, 40, kBonusOutline},
    {BONUS_MP, "Mp Heal", -10, 40, kBonusOutline},
    {BONUS_MP, "Mp Heal", -10, 40, kBonusOutline},
    {BONUS_MP, "Mp Heal", -10, 40, kBonusOutline},
    {BONUS_GP, "Gp Heal", -10, 40, kBonusOutline},
    {BONUS_GP, "Gp Heal", -10, 40, kBonusOutline},
    {BONUS_GP, "Gp Heal", -10, 40, kBonusOutline},
    {BONUS_EXP, "Exp Up", -10, 40, kExpOutline},
};
constexpr int kBonusCount = static_cast<int>(sizeof(kaBonus) / sizeof(kaBonus[0]));
static_assert(kBonusCount == 13, "one bonus per remainder");

int Colour(const COLOUR& c) {
    return gpRgbMap->Color(c.r, c.g, c.b);
}

// One more of a 16-bit value, held at its top instead of wrapping to a negative one.
void Raise(short& n) {
    if (n < SHRT_MAX)
        ++n;
}

// Half the maximum on top of the value, cut to the maximum.
void Heal(short& nValue, short nMax) {
    int n = nValue + nMax / 2;
    nValue = static_cast<short>(n > nMax ? nMax : n);
}

void GiveBonus(CHERO* pHero, BONUSKIND eKind) {
    if (eKind == BONUS_EXP) {
        // The bonus draws a number of its own and leaves the hero as it is.
        GameRand();
        return;
    }
    // A stage whose scripts bound no character gives the bonus to no one.
    if (!pHero)
        return;
    switch (eKind) {
    case BONUS_SWORD:
        Raise(pHero->nSword);
        break;
    case BONUS_MISSILE:
        Raise(pHero->nMissile);
        break;
    case BONUS_DEFENCE:
        Raise(pHero->nDefence);
        break;
    case BONUS_HP:
        Heal(pHero->nHp, pHero->nHpMax);
        break;
    case BONUS_MP:
        Heal(pHero->nMp, pHero->nMpMax);
        break;
    case BONUS_GP:
        Heal(pHero->nGp, pHero->nGpMax);
        break;
    default:
        break;
    }
}

void NewPage(CBMP* pField) {
    nTallyY = kFirstY;
    if (pTallyBmp && pField)
        pTallyBmp->Put(0, 0, pField);
}

// The heading is written again before every showing, over the tops of the first row's pictures.
// bClear: the whole visible screen is blanked first. In the 640 x 480 program the picture stands
// 20 rows higher than the play field, whose last 20 rows would otherwise stay below it.
void ShowTally(CFONT* pFont, bool bClear) {
    if (pTallyBmp && pFont) {
        pFont->SetBmp(pTallyBmp);
        int nWidth = 8 * static_cast<int>(sizeof(kszHeading) - 1);
        pFont->PutsOutLine((320 - nWidth) / 2, kHeadingY, kszHeading, Colour(kHeadingOutline));
    }
    if (pTallyBmp && CBmpScrV && CBmpScrV->Lock()) {
        if (bClear)
            CBmpScrV->Clear(0);
        CBmpScrV->Put(gpProfile->nTallyX, gpProfile->nTallyY, pTallyBmp);
        CBmpScrV->Unlock();
    }
}

} // namespace

int CGAME::StageClear() {
    LONG t = static_cast<LONG>(timeGetTime());
    bool bFirst = false; // the tally's first picture
    switch (nWave) {
    case TALLY_START: {
        bMidiSkip = 1;
        if (!pMidi->Play("Clear.Mid", ghWnd)) {
            ScriptError(kszNoClearMusic);
            return 0;
        }
        bMidiSkip = 1;
        // A tally cut short (the program ended in the middle of one) leaves its picture behind.
        delete pTallyBmp;
        pTallyBmp = new CBMP(320, 200);
        CTRANS* pDark = gapTrans[8];
        if (pDark) {
            pDark->SetBmp(pBmp);
            pDark->SetTrans(gpRgbMap, 8, 16);
            pDark->Bar(0, 0, 320, 200, Colour({0, 0, 0}));
        }
        NewPage(pBmp);
        nTallyCount = 0;
        nTallyX = kFirstX;
        nTallyDelay = 0;
        nWave = TALLY_COUNT;
        bFirst = true;
        break;
    }
    case TALLY_COUNT: {
        if (gabKey[DIK_RETURN] || nTick >= GAME_ENEMY_DEFS || nTick < 0) {
            nWave = TALLY_FADE;
            pStage->StartFade(1);
            nTick = 0;
            break;
        }
        CENEMYDEF* pDef = apEnemyDef[nTick];
        if (!pDef || pDef->nSpawned == 0) {
            nTick += 1;
            break;
        }
        if (nTallyX > kLastX) {
            nTallyX = kFirstX;
            nTallyY += kCellH;
            // Renewed before the cell is drawn, so the cell that opens a page keeps its picture
            // and name.
            if (nTallyY >= kPageEndY)
                NewPage(pBmp);
        }
        if (nTallyCount == 0 && nTallyDelay == 0) {
            if (pDef->apAni[0])
                pDef->apAni[0]->Draw(pTallyBmp, nTallyX, nTallyY);
            if (pFont) {
                pFont->SetBmp(pTallyBmp);
                pFont->PutsOutLine(nTallyX, nTallyY, pDef->szEnemyName, Colour(kNameOutline));
            }
        }
        // Kills below zero cannot be counted down; they end the count like none left.
        if (pDef->nKilled > 0) {
            PutNumber(pTallyBmp, nTallyX, nTallyY + kCountDy, nTallyCount);
            if (pDef->nKilled >= kFastCount || nTallyDelay >= kCountDelay) {
                nTallyCount += 1;
                pDef->nKilled -= 1;
                nTallyDelay = 0;
            } else {
                nTallyDelay += 1;
            }
            break;
        }
        if (nTallyCount == pDef->nSpawned && nTallyCount != 0) {
            if (pFont) {
                pFont->SetBmp(pTallyBmp);
                pFont->PutsOutLine(nTallyX, nTallyY + kCountDy, "Perfect!",
                                   Colour(kPerfectOutline));
            }
            const BONUS& bonus = kaBonus[GameRand() % kBonusCount];
            GiveBonus(apHero[0], bonus.eKind);
            if (pFont)
                pFont->PutsOutLine(nTallyX + bonus.nDx, nTallyY + bonus.nDy, bonus.pszText,
                                   Colour(bonus.outline));
        }
        PutNumber(pTallyBmp, nTallyX, nTallyY + kCountDy, nTallyCount);
        nTallyX += kCellW;
        nTick += 1;
        nTallyCount = 0;
        break;
    }
    case TALLY_FADE:
        if (pStage->FadeStep() == 1 || gabKey[DIK_RETURN])
            nWave = TALLY_NEXT;
        nTick += 1;
        break;
    case TALLY_NEXT: {
        if (pFont && pFont->pBmp == pTallyBmp)
            pFont->SetBmp(pBmp);
        delete pTallyBmp;
        pTallyBmp = nullptr;
        for (CENEMY* p : apEnemy)
            if (p)
                p->Remove();
        // The next stage's set-up may replace the definitions the gauge would read.
        pHudEnemy = nullptr;
        pHudKilled = nullptr;
        nHudTime = 0;
        pMidi->Stop();
        bPlay = 1;
        pStage->ResetLayers();
        return NextStage() ? 1 : 0;
    }
    default:
        break;
    }
    ShowTally(pFont, bFirst);
    while (!TimePassed(t, 16)) {
    }
    return 1;
}
