// A game object with one enemy definition loaded from real packs, a common pack table and a hero,
// for the enemy tests.
#pragma once

#include "enemy/enemy.h"
#include "enemy/enemydef.h"
#include "hero/hero.h"
#include "hero/shot.h"
#include "platform/core/backend.h"
#include "script/script.h"
#include "shell/random.h"
#include "sprite/ani.h"
#include "sprite/anipack.h"
#include "support/data_dir_fixture.h"
#include "support/pack_fixture.h"
#include "support/script_fixture.h"

#include <memory>
#include <string>
#include <vector>

// Enemy animations: numbers in the packs built below.
constexpr int kAniStand = 0;
constexpr int kAniFire = 1;   // 4 frames of 3 ticks
constexpr int kAniAttack = 2; // frame 0 strikes with piece 1, frame 1 does not
constexpr int kAniHit = 3;    // 2 frames of 2 ticks
constexpr int kAniDie = 4;    // 2 frames
constexpr int kAniBare = 5;   // a frame without pieces
constexpr int kAniLeft = 6;
constexpr int kAniRight = 7;
constexpr int kShotPicture = 3; // common-pack animation of enemy shots
// A type no entry has: the enemy stands on it for ever.
constexpr BYTE kEntryStand = 12;

class EnemyTest : public DataDirGameTest<EnemyTest> {
  public:
    static void WriteFiles(TempDir& dir) {
        WriteIndexedPicture(dir / "body.png", 8, 8, std::vector<BYTE>(64, 50));
        WriteIndexedPicture(dir / "arm.png", 4, 4, std::vector<BYTE>(16, 60));
        WriteIndexedPicture(dir / "dot.png", 2, 2, std::vector<BYTE>(4, 70));
        MakePack(dir, "Foe.Spr", "pack sprites\nsprite body body.png\nsprite arm arm.png\n");
        MakePack(dir, "Foe.Ani",
                 "pack animations\nsprites Foe.Spr\n"
                 "animation stand\nframe\npiece body\n"
                 "animation fire ticks=3\nframe\npiece body\nframe\npiece body\nframe\npiece "
                 "body\nframe\npiece body\n"
                 "animation attack\nframe\npiece body\npiece arm x=20\nframe\npiece body\n"
                 "animation hit ticks=2\nframe\npiece body\nframe\npiece body\n"
                 "animation die\nframe\npiece body\nframe\npiece body\n"
                 "animation bare\nframe\n"
                 "animation left\nframe\npiece body\n"
                 "animation right\nframe\npiece body\n"
                 "hit arm 20 0 23 3\n");
        MakePack(dir, "Com.Spr", "pack sprites\nsprite dot dot.png\n");
        std::string s = "pack animations\nsprites Com.Spr\n";
        for (int i = 0; i < 12; ++i)
            s += "animation a" + std::to_string(i) +
                 " ticks=2\nframe\npiece dot\nframe\npiece dot\n";
        MakePack(dir, "Com.Ani", s);
    }

  protected:
    void SetUp() override {
        DataDirGameTest::SetUp();
        ResetDataPathCache();
        GameSrand(1);
        pGame->pPackTable = new CANIPACK;
        ASSERT_TRUE(pGame->pPackTable->OpenSpr("Com.Spr"));
        ASSERT_TRUE(pGame->pPackTable->OpenAni("Com.Ani"));
        pDef = new CENEMYDEF;
        pGame->apEnemyDef[0] = pDef;
        ASSERT_TRUE(pDef->OpenSpr("Foe.Spr"));
        ASSERT_TRUE(pDef->OpenAni("Foe.Ani"));
        pDef->nAniMove = kAniStand;
        pDef->nAniWait = kAniStand;
        pDef->nAniFire = kAniFire;
        pDef->nAniHit = kAniHit;
        pDef->nAniDie = kAniDie;
        pDef->nHpMax = 100;
        pHero = new CHERO;
        pGame->apHero[0] = pHero;
        pGame->apChar[0] = pHero;
        // Far from every enemy unless a test moves it.
        pHero->nX = 300;
        pHero->nY = 100;
        pHero->rcBody = {1000, 1000, 1010, 1010};
        pHero->nMissile = 10;
        pHero->nMeleePct = 100;
    }

    // The enemy fires shots of type 1 (25 a shot, centre (4, 2), attack 30) at a hero standing at
    // (nHeroX, 150) whose aim point is (10, nAimY) from there.
    void ReadyVolleys(int nHeroX, int nAimY) {
        pDef->nAttack = 30;
        pDef->nCentreX = 4;
        pDef->nCentreY = 2;
        pDef->SetShotType(1, kShotPicture, 1, 25);
        pHero->nX = nHeroX;
        pHero->nAimX = 10;
        pHero->nY = 150;
        pHero->nAimY = nAimY;
    }
    // A programme 0 of the given entries (type, a, b, c).
    void Programme(const std::vector<MOVEENTRY>& entries, int nList = 0) {
        pDef->BeginList(nList);
        for (const MOVEENTRY& e : entries)
            pDef->AddEntry(e.bType, e.nArg1, e.nArg2, e.nArg3);
    }
    CENEMY* Enemy(int nSlot = 0) { return pGame->apEnemy[nSlot]; }
    CENEMY* SpawnAt(int x, int y, int nWait = 0, int nList = 0) {
        EXPECT_EQ(Enemy()->Spawn(x, y, pDef, nWait, nList), 1);
        return Enemy();
    }
    int Step(CENEMY* p = nullptr) {
        return (p ? p : Enemy())
            ->Step(pGame->pBmp, pHero, pGame->pTintA, pGame->pPackTable, pGame->apShot);
    }
    int LiveEnemyShots() {
        int n = 0;
        for (CSHOT* p : pGame->apShot)
            n += p->bHits != 0;
        return n;
    }

    CENEMYDEF* pDef = nullptr;
    CHERO* pHero = nullptr;
};
