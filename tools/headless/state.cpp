/*
 * Turns the current state of the game into a single JSON object, one per frame, so that runs can
 * be compared as text. GameStateJson puts the object together from the global game, with helpers
 * for the hero, the enemies and the shots, and adds hashes of the palette and the visible picture.
 * It only reads, so recording the state does not change the run. Fields appear in the order of the
 * calls, which keeps equal states equal as text.
 */
#include "state.h"

#include "../../enemy/enemy.h"
#include "../../enemy/enemydef.h"
#include "../../hero/hero.h"
#include "../../hero/shot.h"
#include "../../platform/core/backend.h"
#include "../../platform/headless/headless.h"
#include "../../shell/game.h"

#include <cstdio>
#include <string>

namespace {

// Collects the object as text. The adding methods return the object itself so that calls can be
// chained; Done adds the closing brace to a copy. Keys are not checked for duplicates.
class JSONOBJECT {
  public:
    JSONOBJECT& Num(const char* k, long long v) {
        Key(k);
        s += std::to_string(v);
        return *this;
    }
    JSONOBJECT& Str(const char* k, const std::string& v) {
        Key(k);
        s += headless::JsonQuote(v);
        return *this;
    }
    // The value goes in unquoted, so it must already be valid JSON, such as the results of
    // HeroJson and EnemiesJson. Plain text belongs in Str.
    JSONOBJECT& Raw(const char* k, const std::string& v) {
        Key(k);
        s += v;
        return *this;
    }
    std::string Done() { return s + "}"; }

  private:
    void Key(const char* k) {
        // A comma goes before every key but the first: Num("a", 1) and then Num("b", 2) give
        // {"a":1,"b":2 and Done closes it.
        s += first ? "" : ",";
        first = false;
        s += headless::JsonQuote(k) + ":";
    }
    std::string s = "{";
    bool first = true;
};

std::string HeroJson(const CHERO* h) {
    // A missing hero becomes the JSON word null, so the key is present in every frame that has a
    // game.
    if (!h)
        return "null";
    return JSONOBJECT()
        .Num("nX", h->nX)
        .Num("nY", h->nY)
        .Num("nHp", h->nHp)
        .Num("nHpMax", h->nHpMax)
        .Num("nMp", h->nMp)
        .Num("nMpMax", h->nMpMax)
        .Num("nGp", h->nGp)
        .Num("nGpMax", h->nGpMax)
        .Num("nExp", h->nExp)
        .Num("nExpNext", h->nExpNext)
        .Num("nLevel", h->nLevel)
        .Num("nState", h->nState)
        .Num("bMode", h->bMode)
        .Num("nSword", h->nSword)
        .Num("nMissile", h->nMissile)
        .Num("nDefence", h->nDefence)
        .Num("nVis", h->nVis)
        .Num("bStagger", h->bStagger)
        .Num("bDying", h->bDying)
        .Num("nCharge", h->nCharge)
        .Done();
}

// Inactive slots are left out, so the position in the list says nothing about the slot. The slot
// number is written for that reason, and an enemy can be followed from frame to frame by it.
std::string EnemiesJson(const CGAME* g) {
    std::string s = "[";
    bool first = true;
    for (int i = 0; i < 50; ++i) {
        const CENEMY* e = g->apEnemy[i];
        if (!e || !e->bActive)
            continue;
        // The definition is written as its index in the game's table, because a pointer would
        // differ from run to run. It stays -1 when the enemy has no definition or one that is not
        // in the table; without the test of pDef, a null would match an empty table entry.
        int nDef = -1;
        for (int d = 0; d < 20; ++d)
            if (e->pDef && g->apEnemyDef[d] == e->pDef)
                nDef = d;
        s += first ? "" : ",";
        first = false;
        s += JSONOBJECT()
                 .Num("slot", i)
                 .Num("def", nDef)
                 .Num("nX10", e->nX10)
                 .Num("nY10", e->nY10)
                 .Num("nHp", e->nHp)
                 .Num("nPc", e->nPc)
                 .Num("nCurAni", e->nCurAni)
                 .Num("nWait", e->nWait)
                 .Num("bDying", e->bDying)
                 .Num("bHurt", e->bHurt)
                 .Done();
    }
    return s + "]";
}

// Counts the shots that have bHits set; empty slots are passed over. The array given must have 50
// entries.
int LiveShots(CSHOT* const* ap) {
    int n = 0;
    for (int i = 0; i < 50; ++i)
        if (ap[i] && ap[i]->bHits)
            ++n;
    return n;
}

} // namespace

std::string GameStateJson(int nFrame) {
    JSONOBJECT o;
    o.Num("frame", nFrame);
    const CGAME* g = gpGame;
    // Before the game exists, or after it is gone, the line holds only the frame number and the
    // two hashes.
    if (g) {
        // The stage name is converted from code page 949 because the JSON is written in UTF-8, and
        // a null name becomes an empty text. Without a hero the count of his shots is 0, as there
        // is no shot array to look at.
        o.Num("bPlay", g->bPlay)
            .Num("bScreen", g->bScreen)
            .Num("bStageEnd", g->bStageEnd)
            .Num("nStageNo", g->nStageNo)
            .Str("stage", Cp949ToUtf8(g->pszStage ? g->pszStage : ""))
            .Num("nWave", g->nWave)
            .Num("nTick", g->nTick)
            .Num("bScene", g->bScene)
            .Num("nDlgPos", g->nDlgPos)
            .Num("bShake", g->bShake)
            .Raw("hero", HeroJson(g->apHero[0]))
            .Raw("enemies", EnemiesJson(g))
            .Num("heroShots", g->apHero[0] ? LiveShots(g->apHero[0]->apShot) : 0)
            .Num("enemyShots", LiveShots(g->apShot));
    }
    headless::SCREENVIEW v = headless::Visible();
    o.Num("paletteHash", headless::Hash(headless::ShownPalette(), 256 * sizeof(PALENTRY)));
    // 0 stands for no visible picture. The width is widened before the multiplication so that the
    // size is not computed in int.
    o.Num("screenHash",
          v.pPixels ? headless::Hash(v.pPixels, static_cast<size_t>(v.nW) * v.nH) : 0);
    return o.Done();
}
