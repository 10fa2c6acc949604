// The play frame with a hero, an enemy definition and scenery: what the enemies' steps report,
// the scroll after the hero's move, the screenshot key and the order things are drawn in.
#include "enemy/enemy_fixture.h"
#include "hero/hero_fixture.h"
#include "scenery/layer.h"
#include "scenery/stage.h"
#include "support/main_pack.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

constexpr BYTE kUnder = 30; // layer 4's placed sprite, 40 x 40
constexpr BYTE kOver = 20;  // layer 5's placed sprite, 4 x 4

class PlayFrameTest : public EnemyTest {
  protected:
    static void SetUpTestSuite() {
        EnemyTest::SetUpTestSuite();
        herotest::MakeHeroPacks(*pDir);
        WriteIndexedPicture(*pDir / "under.png", 40, 40, std::vector<BYTE>(1600, kUnder));
        WriteIndexedPicture(*pDir / "over.png", 4, 4, std::vector<BYTE>(16, kOver));
        MakePack(*pDir, "Place.Tdp", "pack sprites\nsprite under.png\nsprite over.png\n");
        WriteTestColourMap(*pDir / "Stage1.RGB");
    }
    void SetUp() override {
        EnemyTest::SetUp();
        ASSERT_TRUE(pHero->OpenSpr("Hero.Spr"));
        ASSERT_TRUE(pHero->OpenAni("Hero.Ani"));
        pHero->SetPos(100, 80); // body 100..119 x 80..89 once it has stepped
        pHero->rcBody = {1000, 1000, 1010, 1010};
        pHero->nVis = pHero->nVisTarget = 100;
        pHero->nHp = pHero->nHpMax = 100;
        pHero->nExpNext = 1000;
        pHero->nLevel = 1;
        ASSERT_TRUE(gpRgbMap->Load("Stage1.RGB"));
        RemakeStage(pGame);
        pGame->bPlay = 1;
        std::remove("Tavu.Pcx");
    }
    void TearDown() override {
        for (int k : {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, DIK_TAB})
            headless::HoldKey(k, false);
        std::remove("Tavu.Pcx");
        EnemyTest::TearDown();
    }
    // An enemy of the definition in slot n at (x, y), standing on an entry that does nothing.
    CENEMY* StandingIn(int nSlot, int x, int y) {
        CENEMY* p = pGame->apEnemy[nSlot];
        EXPECT_EQ(p->Spawn(x, y, pDef, 0, 0), 1);
        return p;
    }
    BYTE At(int x, int y) { return pGame->pBmp->ppLine[y][x]; }
};

TEST_F(PlayFrameTest, TheLaterOfTwoEnemiesHitInOneFrameIsShown) {
    Programme({{kEntryStand, 0, 0, 0}});
    pHero->nVis = 50; // see-through: each touch only pushes, so both enemies reach the hero
    pHero->nVisTarget = 50;
    pDef->nAttack = 0;
    CENEMY* pFirst = StandingIn(0, 104, 82);
    CENEMY* pSecond = StandingIn(49, 110, 82);
    StandingIn(7, 250, 150); // not touched
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(pFirst->bHurt, 1);
    EXPECT_EQ(pSecond->bHurt, 1);
    EXPECT_EQ(pHudEnemy, pSecond);
    EXPECT_EQ(nHudTime, 60);
}

struct BOUNDSCASE {
    const char* pszName;
    BYTE bBoss;
    int nStageEnd;                    // before the frame
    int nStageEndAfter, nWave, nTick; // after it
};

TEST_F(PlayFrameTest, ABossLeavingItsBoundsRestartsTheEndEntries) {
    const BOUNDSCASE aCases[] = {
        {"boss while the stage runs", 1, END_NONE, END_RUNNING, 0, 0},
        {"boss during the end entries", 1, END_RUNNING, END_RUNNING, 0, 0},
        {"common enemy during the end entries", 0, END_RUNNING, END_RUNNING, 5, 8},
    };
    Programme({{kEntryStand, 0, 0, 0}});
    pDef->nLeft = 0;
    for (const BOUNDSCASE& c : aCases) {
        SCOPED_TRACE(c.pszName);
        pDef->bBoss = c.bBoss;
        CENEMY* p = StandingIn(9, -5, 100);
        pGame->bStageEnd = static_cast<BYTE>(c.nStageEnd);
        pGame->nWave = 5;
        pGame->nTick = 7;
        ASSERT_EQ(Work(), 1);
        EXPECT_EQ(p->bActive, 0) << "removed";
        EXPECT_EQ(pGame->bStageEnd, c.nStageEndAfter);
        EXPECT_EQ(pGame->nWave, c.nWave);
        EXPECT_EQ(pGame->nTick, c.nTick);
    }
}

struct SCROLLCASE {
    int nKey;
    int nHeroY; // after the frame
    int nLayerY;
};

TEST_F(PlayFrameTest, MovingUpOrDownScrollsTheLayers) {
    const SCROLLCASE aCases[] = {
        {DIK_UP, 77, 1}, {DIK_DOWN, 83, -1}, {DIK_LEFT, 80, 0}, {DIK_RIGHT, 80, 0}, {0, 80, 0}};
    for (const SCROLLCASE& c : aCases) {
        SCOPED_TRACE(c.nKey);
        pHero->SetPos(100, 80);
        for (int n = 0; n < kStageLayers; ++n)
            pGame->pStage->apLayer[n]->nY = 0;
        if (c.nKey)
            headless::HoldKey(c.nKey, true);
        ASSERT_EQ(Work(), 1);
        if (c.nKey)
            headless::HoldKey(c.nKey, false);
        EXPECT_EQ(pHero->nY, c.nHeroY);
        for (int n = 0; n < kStageLayers; ++n)
            EXPECT_EQ(pGame->pStage->apLayer[n]->nY, c.nLayerY) << "layer " << n;
    }
}

std::string Slurp(const char* pszName) {
    std::ifstream f(pszName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST_F(PlayFrameTest, TabSavesThePlayFieldAsTavuPcxWhileHeld) {
    headless::HoldKey(DIK_TAB, true);
    ASSERT_EQ(Work(), 1);
    EXPECT_TRUE(Slurp("Tavu.Pcx").empty()) << "the first frame sees the keys of the frame before";
    ASSERT_EQ(Work(), 1);
    std::string s = Slurp("Tavu.Pcx");
    ASSERT_GT(s.size(), 128u + 769u);
    EXPECT_EQ(s[0], 0x0A) << "a PCX file";
    EXPECT_EQ(static_cast<BYTE>(s[8]) | static_cast<BYTE>(s[9]) << 8, 319);
    EXPECT_EQ(static_cast<BYTE>(s[10]) | static_cast<BYTE>(s[11]) << 8, 199);
    EXPECT_EQ(s[s.size() - 769], 0x0C) << "with its palette";
    // Palette entry 215 of the colour map is white.
    EXPECT_EQ(static_cast<BYTE>(s[s.size() - 768 + 3 * 215]), 255);
    std::remove("Tavu.Pcx");
    ASSERT_EQ(Work(), 1);
    EXPECT_FALSE(Slurp("Tavu.Pcx").empty()) << "written again in every frame";
    headless::HoldKey(DIK_TAB, false);
    std::remove("Tavu.Pcx");
    ASSERT_EQ(Work(), 1);
    EXPECT_FALSE(Slurp("Tavu.Pcx").empty()) << "the key was still down at the last read";
    std::remove("Tavu.Pcx");
    ASSERT_EQ(Work(), 1);
    EXPECT_TRUE(Slurp("Tavu.Pcx").empty());
}

// Layers 0 to 4, then the enemies, the hero, the enemies' shots and layers 5 to 9, each over
// what came before.
TEST_F(PlayFrameTest, EverythingIsDrawnInItsOrder) {
    ASSERT_EQ(pGame->pStage->OpenSpritePack("Place.Tdp"), 1);
    pGame->pStage->SetLayerMotion(4, 0, 1, 1);
    pGame->pStage->SetLayerMotion(5, 0, 1, 1);
    ASSERT_EQ(pGame->pStage->PlaceSprite(4, 90, 70, 0), 1);  // 90..129 x 70..109
    ASSERT_EQ(pGame->pStage->PlaceSprite(5, 116, 86, 1), 1); // 116..119 x 86..89
    Programme({{kEntryStand, 0, 0, 0}});
    pHero->bStagger = 1;    // no hits this frame: every picture in its own colours
    StandingIn(3, 112, 84); // body 112..119 x 84..91
    ASSERT_EQ(
        FireShot(pGame->apShot, 101, 81, 6, 0, 10, pGame->pPackTable->apAni[kShotPicture], 1, 0, 0),
        1); // 101..102 x 81..82
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(At(125, 100), kUnder);
    EXPECT_EQ(At(115, 91), 50) << "the enemy over layer 4";
    EXPECT_EQ(At(113, 85), herotest::kBodyColour) << "the hero over the enemy";
    EXPECT_EQ(At(101, 81), 70) << "the enemy's shot over the hero";
    EXPECT_EQ(At(117, 87), kOver) << "layer 5 over the hero and the enemy";
    EXPECT_EQ(At(105, 88), herotest::kBodyColour);
}

// The end of the program: the frame's own flip, then three blank back screens each flipped.
TEST_F(PlayFrameTest, TheEndOfTheGameFlipsThreeBlankScreensAfterTheFrame) {
    pGame->bStageEnd = END_GAME;
    ASSERT_EQ(Work(), 0);
    EXPECT_EQ(headless::FlipCount(), 4);
    for (int i = 0; i < 4; ++i) {
        headless::SCREENVIEW v = headless::Screen(i);
        for (int n = 0; n < v.nW * v.nH; n += 331)
            ASSERT_EQ(v.pPixels[n], kTestBlack) << "screen " << i;
    }
}

// Every worked frame, even one of a fixed screen or one lost to the surface, first points the
// font at the play field in white; a call within the 16 ms does not.
TEST_F(PlayFrameTest, EveryWorkedFrameSetsTheFontToWhiteOnThePlayField) {
    pGame->pFont = new CFONT;
    CBMP other(8, 8);
    for (int nCase = 0; nCase < 3; ++nCase) {
        SCOPED_TRACE(nCase);
        pGame->bPlay = nCase == 0 ? 0 : 1;
        pGame->bScreen = SCREEN_NONE;
        if (nCase == 2)
            headless::LoseSurface();
        pGame->pFont->SetBmp(&other);
        pGame->pFont->SetColor(3);
        ASSERT_EQ(Work(), 1);
        EXPECT_EQ(pGame->pFont->pBmp, pGame->pBmp);
        EXPECT_EQ(pGame->pFont->nColor, 215);
    }
    pGame->pFont->SetBmp(&other);
    pGame->pFont->SetColor(3);
    ASSERT_EQ(pGame->Frame(), 1);
    EXPECT_EQ(pGame->pFont->pBmp, &other);
    EXPECT_EQ(pGame->pFont->nColor, 3);
}

} // namespace
