// Reloading a character's animations from a script while its shots are in flight.
#include "hero/hero.h"
#include "hero/hero_fixture.h"
#include "support/script_fixture.h"

#include <cstring>

namespace {

using namespace herotest;

class CharacterReloadTest : public HeroPackGameTest {
  protected:
    void SetUp() override {
        HeroPackGameTest::SetUp();
        MakeScripts(dir, "인물 잔벨 = 0;\n"
                         "entry 만들기 {\n"
                         "    잔벨.생성();\n"
                         "    잔벨.그림(\"Hero.Spr\", \"Hero.Ani\");\n"
                         "    잔벨.체력 = 100;\n"
                         "    잔벨.최대체력 = 100;\n"
                         "    잔벨.미사일 = 10;\n"
                         "}\n"
                         "entry 다시 {\n"
                         "    잔벨.그림(\"Hero.Spr\", \"Hero.Ani\");\n"
                         "}\n");
        ASSERT_EQ(LoadScripts(pGame, dir), 1);
        ASSERT_EQ(RunEntry(pGame, dir, "만들기"), 1);
        pHero = pGame->apChar[0];
        ASSERT_NE(pHero, nullptr);
        pGame->apHero[0] = pHero;
        pHero->SetPos(100, 80);
        pHero->nVis = pHero->nVisTarget = 100;
        pGame->bPlay = 1;
        pGame->bScreen = SCREEN_TITLE;
    }
    void TearDown() override {
        for (int k : {DIK_SPACE})
            headless::HoldKey(k, false);
        HeroPackGameTest::TearDown();
    }
    int LiveShots() const {
        int n = 0;
        for (auto* p : pHero->apShot)
            n += p->bHits != 0;
        return n;
    }
    // Swings until a shot flies; false when none left within 20 frames.
    bool FireOne() {
        headless::HoldKey(DIK_SPACE, true);
        for (int k = 0; k < 20 && LiveShots() == 0; ++k)
            Work();
        headless::HoldKey(DIK_SPACE, false);
        return LiveShots() > 0;
    }

    CHERO* pHero = nullptr;
};

TEST_F(CharacterReloadTest, ReloadingTheAnimationsRetiresTheShotsAndEffects) {
    ASSERT_TRUE(FireOne());
    pHero->AddFx(pHero->apAni[20], 30, 40); // ten ticks long
    ASSERT_NE(pHero->apFx[0], nullptr);

    // The frame's repeat entry reloads the packs while the shot flies.
    strcpy(pGame->szRepeat, Cp949("다시").c_str());
    ASSERT_EQ(Work(), 1);
    pGame->szRepeat[0] = 0;
    for (CSHOT* p : pHero->apShot) {
        EXPECT_EQ(p->bHits, 0);
        EXPECT_EQ(p->pAni, nullptr);
    }
    for (CANI* p : pHero->apFx)
        EXPECT_EQ(p, nullptr);

    // Moving, boxing and drawing in the next frames touch only live frames.
    for (int k = 0; k < 10; ++k)
        ASSERT_EQ(Work(), 1);
    ASSERT_TRUE(FireOne());
    for (CSHOT* p : pHero->apShot)
        if (p->bHits) {
            ASSERT_NE(p->pAni, nullptr);
            EXPECT_EQ(p->pAni->ppFrame, pHero->apAni[pHero->nShotAni]->ppFrame);
        }
}

} // namespace
