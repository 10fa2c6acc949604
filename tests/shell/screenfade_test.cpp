// The fixed screens leave through a fade to black: the logo into the title, a game item into the
// first stage, the title's leave item and the game-over screen into the end of the program.
#include "scenery/stage.h"
#include "shell/screens.h"
#include "shell/screens_fixture.h"
#include "support/main_pack.h"
#include "support/script_fixture.h"

#include <memory>

namespace {

class ScreenFadeTest : public DataDirGameTest<ScreenFadeTest> {
  public:
    static void WriteFiles(TempDir& dir) {
        WriteScreenFiles(dir);
        MakeScripts(dir, "entry Zanbel.시작 { Stage.SetStage(1, \"숲\"); }\nentry 숲.시작 { }\n");
    }

  protected:
    void SetUp() override {
        DataDirGameTest::SetUp();
        DressScreens(pGame);
    }
    void TearDown() override {
        for (int k : {DIK_N, DIK_RETURN, DIK_ESCAPE})
            headless::HoldKey(k, false);
        DataDirGameTest::TearDown();
    }
    // Whether every colour shown is black (a fade's last step lands within a few levels).
    static bool ShownBlack() {
        const PALENTRY* p = headless::ShownPalette();
        for (int i = 0; i < 256; ++i)
            if (p[i].peRed > 5 || p[i].peGreen > 5 || p[i].peBlue > 5)
                return false;
        return true;
    }
    // Whether some colour shown is far from black.
    static bool ShownLit() {
        const PALENTRY* p = headless::ShownPalette();
        for (int i = 0; i < 256; ++i)
            if (p[i].peRed > 100 || p[i].peGreen > 100 || p[i].peBlue > 100)
                return true;
        return false;
    }
};

TEST_F(ScreenFadeTest, TheLogoFadesToBlackBeforeTheTitle) {
    pGame->bScreen = SCREEN_LOGO;
    bool bLit = false;
    for (int n = 0; pGame->bScreen == SCREEN_LOGO && n < 600; ++n) {
        ASSERT_EQ(Work(), 1);
        bLit = bLit || ShownLit();
    }
    ASSERT_EQ(pGame->bScreen, SCREEN_TITLE);
    EXPECT_TRUE(bLit) << "the logo was shown";
    EXPECT_TRUE(ShownBlack());
}

TEST_F(ScreenFadeTest, TheLeaveItemAndEscapeFadeTheTitleToBlack) {
    for (int nKey : {DIK_RETURN, DIK_ESCAPE}) {
        SCOPED_TRACE(nKey);
        TearDown();
        SetUp();
        pGame->bScreen = SCREEN_TITLE;
        gnMenuItem = 5;
        for (int n = 0; nTitlePhase < 1 || !ShownLit(); ++n) {
            ASSERT_EQ(Work(), 1);
            ASSERT_LT(n, 400) << "the title came up";
        }
        headless::HoldKey(nKey, true);
        int r = 1;
        for (int n = 0; r != 0 && n < 400; ++n)
            r = Work();
        headless::HoldKey(nKey, false);
        ASSERT_EQ(r, 0);
        EXPECT_TRUE(ShownBlack());
    }
}

// Sum of the shown colours' levels.
int Brightness() {
    const PALENTRY* p = headless::ShownPalette();
    int n = 0;
    for (int i = 0; i < 256; ++i)
        n += p[i].peRed + p[i].peGreen + p[i].peBlue;
    return n;
}

TEST_F(ScreenFadeTest, GameOverFirstFadesThePlayPictureToBlack) {
    ASSERT_TRUE(pGame->pStage->LoadColorMap("Stage1.RGB", 0));
    ASSERT_TRUE(ShownLit());
    pGame->bScreen = SCREEN_GAME_OVER;
    int nLast = Brightness();
    int nFrames = 0;
    while (nOverPhase < 2) {
        ASSERT_EQ(Work(), 1);
        ASSERT_LT(++nFrames, 400);
        if (nOverPhase < 2) {
            ASSERT_LE(Brightness(), nLast) << "frame " << nFrames << " grew brighter";
            nLast = Brightness();
        }
    }
    EXPECT_GT(nFrames, 2) << "a fade of some frames";
    EXPECT_LE(nLast, 256 * 3 * 5) << "black before the game-over picture";
}

TEST_F(ScreenFadeTest, GameOverFadesToBlackAfterN) {
    pGame->bScreen = SCREEN_GAME_OVER;
    for (int n = 0; nOverPhase < 2 || !ShownLit(); ++n) {
        ASSERT_EQ(Work(), 1);
        ASSERT_LT(n, 400) << "the game-over picture came up";
    }
    headless::HoldKey(DIK_N, true);
    int r = 1;
    for (int n = 0; r != 0 && n < 400; ++n)
        r = Work();
    ASSERT_EQ(r, 0);
    EXPECT_TRUE(ShownBlack());
}

// A game item leads through the fade into the first stage, and the frame that begins it goes on
// with 1 like every frame before.
TEST_F(ScreenFadeTest, AGameItemFadesIntoTheFirstStageAndTheFrameGoesOn) {
    ASSERT_TRUE(pGame->LoadKeywords("Kipo.KWI"));
    ASSERT_EQ(pGame->RunScript("Kipo.O", Cp949("Zanbel.시작").c_str()), 1);
    pGame->bScreen = SCREEN_TITLE;
    gnMenuItem = 2;
    for (int n = 0; nTitlePhase < 1 || !ShownLit(); ++n) {
        ASSERT_EQ(Work(), 1);
        ASSERT_LT(n, 400) << "the title came up";
    }
    headless::HoldKey(DIK_RETURN, true);
    for (int n = 0; !pGame->bPlay; ++n) {
        ASSERT_EQ(Work(), 1) << "frame " << n;
        ASSERT_LT(n, 400);
    }
    EXPECT_TRUE(ShownBlack());
    EXPECT_EQ(pGame->nStageNo, 1);
    EXPECT_EQ(std::string(pGame->pszStage), Cp949("숲"));
}

} // namespace
