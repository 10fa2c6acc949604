// Hero tests: a working folder with a hero sprite pack and an animation pack of all the poses,
// a common pack table with effect animations, a grey colour map, the see-through drawers, a
// play field and a hero loaded from the packs.
#pragma once

#include "hero/hero.h"
#include "hero/shot.h"
#include "platform/core/backend.h"
#include "platform/headless/headless.h"
#include "platform/core/rgbfile.h"
#include "scenery/tint.h"
#include "shell/game.h"
#include "sprite/ani.h"
#include "sprite/anipack.h"
#include "support/folder_fixture.h"
#include "support/game_fixture.h"
#include "support/script_fixture.h"
#include "support/pack_fixture.h"

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace herotest {

// Sprites of the hero pack, one colour each, with the hit boxes given in the manifest.
constexpr BYTE kBodyColour = 200, kBladeColour = 100, kShotColour = 150, kFxColour = 60;
constexpr BYTE kBackground = 40;
constexpr HITBOX kBodyBox = {0, 0, 19, 9};
constexpr HITBOX kBladeBox = {20, 2, 29, 5};
constexpr HITBOX kShotBox = {0, 0, 3, 3};

// The hero's poses: frames, ticks per frame, and whether each frame carries the blade piece.
struct POSE {
    int nFrames;
    int nTicks;
    bool bBlade;
};
inline constexpr POSE kaPose[29] = {
    {1, 1, false}, // 0 level
    {3, 1, false}, // 1 bank forward
    {1, 1, false}, // 2
    {3, 1, false}, // 3 bank back
    {1, 1, false}, // 4
    {4, 2, true},  // 5 swings
    {4, 2, true},  // 6
    {4, 2, true},  // 7
    {2, 2, false}, // 8 charge start
    {1, 1, false}, // 9 charge hold
    {6, 1, false}, // 10 releases
    {6, 1, false}, // 11
    {6, 1, false}, // 12
    {3, 2, true},  // 13 specials
    {6, 1, false}, // 14
    {8, 1, false}, // 15
    {6, 1, false}, // 16
    {1, 1, false}, // 17 guard
    {3, 1, false}, // 18 guard struck
    {4, 1, false}, // 19 struck
    {5, 2, false}, // 20 death
    {1, 1, false}, // 21..28 shot pictures (25 unused)
    {1, 1, false}, {1, 1, false}, {1, 1, false}, {1, 1, false},
    {1, 1, false}, {1, 1, false}, {1, 1, false},
};
constexpr bool IsShotPicture(int n) {
    return n >= 21;
}

inline std::string HeroAniManifest(int nPoses = 29) {
    std::string s = "pack animations\nsprites \"Hero.Spr\"\n";
    for (int k = 0; k < nPoses; ++k) {
        const POSE& p = kaPose[k];
        s += "animation a" + std::to_string(k) + " ticks=" + std::to_string(p.nTicks) + "\n";
        for (int f = 0; f < p.nFrames; ++f) {
            s += "  frame\n";
            s += IsShotPicture(k) ? "    piece 2\n" : "    piece 0\n";
            if (p.bBlade)
                s += "    piece 1 x=20 y=2\n";
        }
    }
    auto Hit = [](int n, const HITBOX& b) {
        return "hit " + std::to_string(n) + " " + std::to_string(b.left) + " " +
               std::to_string(b.top) + " " + std::to_string(b.right) + " " +
               std::to_string(b.bottom) + "\n";
    };
    return s + Hit(0, kBodyBox) + Hit(1, kBladeBox) + Hit(2, kShotBox) + Hit(3, kShotBox);
}

// The hero's sprite pack Hero.Spr and animation pack Hero.Ani in a folder.
inline void MakeHeroPacks(const TempDir& dir) {
    WriteIndexedPicture(dir / "body.png", 20, 10, std::vector<BYTE>(200, kBodyColour));
    WriteIndexedPicture(dir / "blade.png", 10, 4, std::vector<BYTE>(40, kBladeColour));
    WriteIndexedPicture(dir / "shot.png", 4, 4, std::vector<BYTE>(16, kShotColour));
    WriteIndexedPicture(dir / "fx.png", 2, 2, std::vector<BYTE>(4, kFxColour));
    MakePack(dir, "Hero.Spr",
             "pack sprites\nsprite body.png\nsprite blade.png\nsprite shot.png\n"
             "sprite fx.png\n");
    MakePack(dir, "Hero.Ani", HeroAniManifest());
}

// A bare game run in a folder of its own that holds the hero's packs.
class HeroPackGameTest : public FolderTest<BareGameTest> {
  protected:
    void SetUp() override {
        FolderTest::SetUp();
        MakeHeroPacks(dir);
        ResetDataPathCache();
    }
};

class HeroTest : public FolderTest<HeadlessTest> {
  protected:
    void SetUp() override {
        FolderTest::SetUp();
        MakeHeroPacks(dir);
        std::string sCommon = "pack animations\nsprites \"Hero.Spr\"\n";
        for (int k = 0; k < 11; ++k)
            sCommon += "animation c" + std::to_string(k) + " ticks=2\n  frame\n    piece " +
                       (k == 0 ? "2" : "3") + "\n  frame\n    piece 3\n";
        sCommon += "hit 2 0 0 3 3\nhit 3 0 0 1 1\n";
        MakePack(dir, "Common.Ani", sCommon);

        PALENTRY aGrey[256];
        for (int i = 0; i < 256; ++i)
            aGrey[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
        std::vector<BYTE> aMap = EncodeRgbMap(aGrey);
        std::ofstream(dir / "grey.RGB", std::ios::binary)
            .write(reinterpret_cast<const char*>(aMap.data()),
                   static_cast<std::streamsize>(aMap.size()));
        ResetDataPathCache();
        gpRgbMap = new CRGBMAP;
        ASSERT_TRUE(gpRgbMap->Load("grey.RGB"));
        for (auto& p : gapTrans)
            p = new CTRANS;

        ASSERT_TRUE(bmp.Create(320, 200));
        bmp.Clear(kBackground);
        ASSERT_TRUE(table.OpenSpr("Hero.Spr"));
        ASSERT_TRUE(table.OpenAni("Common.Ani"));
        for (auto& p : apEnemyShot)
            p = new CSHOT;

        pHero = new CHERO;
        ASSERT_TRUE(pHero->OpenSpr("Hero.Spr"));
        ASSERT_TRUE(pHero->OpenAni("Hero.Ani"));
        pHero->SetPos(100, 80);
        pHero->nVis = pHero->nVisTarget = 100; // no opening fade unless a test asks for it
        pHero->nHp = pHero->nHpMax = 100;
        pHero->nMp = pHero->nMpMax = 50;
        pHero->nGp = pHero->nGpMax = 40;
        pHero->nExpNext = 1000;
        pHero->nLevel = 1;
        pHero->nMissile = 10;
        pHero->nSword = 20;
    }
    void TearDown() override {
        delete pHero;
        pHero = nullptr;
        for (auto& p : apEnemyShot) {
            delete p;
            p = nullptr;
        }
        FolderTest::TearDown();
    }

    // Holds exactly the keys given (every other key let go).
    void Keys(const std::vector<int>& keys) {
        for (int k : aHeld)
            headless::HoldKey(k, false);
        aHeld = keys;
        for (int k : aHeld)
            headless::HoldKey(k, true);
    }
    // One play frame of the hero as the game runs it: step, enemy shots, drawing, enemy shots
    // moved. Returns the step's result; bDrawn receives the draw's.
    int Frame(int* pDrawn = nullptr) {
        int r = pHero->Step();
        if (r < 0)
            return r;
        int bHit = pHero->HitByShots(apEnemyShot.data(), table.pHitTable, &table);
        int nDrawn = pHero->Draw(&bmp, bHit ? &tintA : &tintB);
        if (pDrawn)
            *pDrawn = nDrawn;
        for (auto* p : apEnemyShot)
            p->MoveDraw(&bmp);
        return r;
    }
    int Frames(int n) {
        int r = 0;
        for (int i = 0; i < n; ++i)
            r = Frame();
        return r;
    }
    int LiveShots() const {
        int n = 0;
        for (auto* p : pHero->apShot)
            n += p->bHits != 0;
        return n;
    }
    int LiveFx() const {
        int n = 0;
        for (auto* p : pHero->apFx)
            n += p != nullptr;
        return n;
    }

    CBMP bmp;
    CANIPACK table;
    CTINT tintA, tintB;
    std::array<CSHOT*, SHOT_POOL> apEnemyShot{};
    CHERO* pHero = nullptr;
    std::vector<int> aHeld;
};

} // namespace herotest
