// The GP bar's colour (96, 84, 76) through the status drawer (10 of 15 over the field), in a
// colour map that holds it and its neighbours one level up in red and green, and the colours the
// drawer's blends of them over black round to.
#include "hero/hero.h"
#include "platform/core/rgbfile.h"
#include "support/folder_fixture.h"
#include "support/game_fixture.h"
#include "support/script_fixture.h"

#include <fstream>

namespace {

class StatusColourTest : public FolderTest<BareGameTest> {
  protected:
    void SetUp() override {
        FolderTest::SetUp();
        PALENTRY aPal[256];
        for (auto& c : aPal)
            c = {255, 0, 255, 0};
        aPal[0] = {0, 0, 0, 0};
        aPal[1] = {96, 84, 76, 0};
        aPal[2] = {97, 84, 76, 0};
        aPal[3] = {96, 85, 76, 0};
        // Two thirds of each, rounded: 64, 56, 50.67 -> 51; 64.67 -> 65; 56.67 -> 57.
        aPal[5] = {64, 56, 51, 0};
        aPal[6] = {65, 56, 51, 0};
        aPal[7] = {64, 57, 51, 0};
        std::vector<BYTE> file = EncodeRgbMap(aPal);
        std::ofstream(dir / "Gp.RGB", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
        ASSERT_TRUE(gpRgbMap->Load("Gp.RGB"));
        for (auto& p : gapTrans)
            p = new CTRANS;
        pGame->apChar[0] = new CHERO;
        pGame->apHero[0] = pGame->apChar[0];
        CHERO* p = pGame->apHero[0];
        p->nHp = p->nHpMax = 0;
        p->nMp = p->nMpMax = 0;
        p->nGp = p->nGpMax = 20;
        p->nExpNext = 100;
        p->nLevel = 1;
    }
};

TEST_F(StatusColourTest, TheGpBarIsDrawnInItsOwnColour) {
    ASSERT_EQ(gpRgbMap->Color(96, 84, 76), 1);
    pGame->pBmp->Clear(0);
    pGame->DrawStatus();
    // A full bar: 100 pixels from x 16, five rows from y 31.
    for (int x : {16, 60, 115})
        for (int y : {31, 35})
            EXPECT_EQ(pGame->pBmp->ppLine[y][x], 5) << x << "," << y;
    EXPECT_NE(pGame->pBmp->ppLine[36][16], 5);
}

} // namespace
