// The status display: numbers in digit pictures, the hero's bars, experience rows, level, notice
// and values, and the gauge of the enemy last hit with its timing and its defeat.
#include "enemy/enemy.h"
#include "enemy/enemydef.h"
#include "hero/hero.h"
#include "platform/core/backend.h"
#include "support/data_dir_fixture.h"
#include "support/main_pack.h"
#include "support/pack_fixture.h"
#include "support/script_fixture.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Pictures of the test pack: status picture k is 4 x 4 of index 230 + k, digit d 6 x 2 of 220 + d.
constexpr int kHudIndex = 230;
// Digits use 220 to 229 and status pictures 230 to 234. Index 229 is also the grey of the third
// bar and 222 that of the enemy bar, so probes for digits and bars must stay on separate rows.
constexpr int kDigitIndex = 220;
constexpr int kBack = kTestBlack;
// Entries of the test colour map nearest to the bars' colours.
constexpr int kHpBlue = 88;     // (102,102,204) for (99,124,181)
constexpr int kMpPurple = 123;  // (153,102,153) for (155,109,160)
// The figures are sums of squared channel differences: 13, 1 and 7 give 169 + 1 + 49 = 219.
constexpr int kGpGrey = 229;    // (83,83,83) for (96,84,76): 219 off, the cube's (102,102,51) 985
constexpr int kExpGreen = 92;   // (102,153,102) for (96,150,96)
constexpr int kEnemyGrey = 222; // (41,41,41) for (61,27,27): 792 off, the cube's (51,51,51) 1252

using PIXELS = std::set<std::pair<int, int>>;

// Builds by hand, without Start, the parts of the game object that the display needs, then draws
// into the off-screen picture and reads pixels back. Every test picture is a block of one index,
// so a single pixel tells which picture lies there.
class StatusTest : public DataDirGameTest<StatusTest> {
  public:
    static void WriteFiles(TempDir& dir) {
        std::string sManifest = "pack sprites\ntransparent 255\n";
        auto block = [&](const std::string& sName, int w, int h, int nIndex) {
            WriteIndexedPicture(dir / (sName + ".png"), w, h,
                                std::vector<BYTE>(static_cast<size_t>(w) * h, BYTE(nIndex)));
            // The order of these lines numbers the sprites: the status pictures become 0 to 4 and
            // the digits 5 to 14, which SetUp relies on when it loads them.
            sManifest += "sprite " + sName + " " + sName + ".png\n";
        };
        for (int k = 0; k < 5; ++k)
            block("hud" + std::to_string(k), 4, 4, kHudIndex + k);
        for (int d = 0; d < 10; ++d)
            block("digit" + std::to_string(d), 6, 2, kDigitIndex + d);
        MakePack(dir, "hud.tdp", sManifest);
        WriteTestColourMap(dir / "Stage1.RGB");
    }

  protected:
    void SetUp() override {
        DataDirGameTest::SetUp();
        ResetDataPathCache();
        ASSERT_TRUE(gpRgbMap->Load("Stage1.RGB"));
        for (auto& p : gapTrans)
            p = new CTRANS;
        pGame->pFont = new CFONT;
        // The pack is local and gone when SetUp returns, while the sprites loaded from it stay
        // with the game object.
        CTDPL pack;
        ASSERT_TRUE(pack.Open("hud.tdp"));
        for (int k = 0; k < 5; ++k)
            ASSERT_NE(pGame->apHudSpr[k] = pack.LoadSpr(k), nullptr);
        for (int d = 0; d < 10; ++d)
            ASSERT_NE(pGame->apDigitSpr[d] = pack.LoadSpr(5 + d), nullptr);
        pGame->apChar[0] = new CHERO;
        // Both slots name one hero. Close frees the characters, so pHero and apHero[0] are only
        // further pointers to it.
        pHero = pGame->apHero[0] = pGame->apChar[0];
        // A hero whose display draws no notice and no enemy gauge until a test asks for them.
        pHero->nHp = pHero->nHpMax = 100;
        pHero->nMp = pHero->nMpMax = 50;
        pHero->nGp = pHero->nGpMax = 20;
        pHero->nExp = 0;
        pHero->nExpNext = 100;
        pHero->nLevel = 1;
        pHero->nSword = 20;
        pHero->nDefence = 3;
    }
    // One play frame's display over a black field, the font set up as the frame does.
    void Draw() {
        // Clearing makes the pixels a test reads come from this call alone. What carries over
        // between calls is the gauge timer, the notice counter and the hero and enemy values.
        pGame->pBmp->Clear(kBack);
        pGame->pFont->SetColor(kTestWhite);
        pGame->pFont->SetBmp(pGame->pBmp);
        pGame->DrawStatus();
    }
    BYTE At(int x, int y) const { return pGame->pBmp->ppLine[y][x]; }
    // The colour the status drawer leaves when it draws the index over the black field.
    static int Mixed(int nIndex) {
        // The table holds 256 results for each drawn index, one for each index beneath it, so
        // picture 230 is looked up at 230 * 256 + kBack. This matches the display only while it
        // blends at the same 10 of 15 and the field below is kBack.
        gapTrans[10]->SetTrans(gpRgbMap, 10, 15);
        return gapTrans[10]->pTable[nIndex * 256 + kBack];
    }
    // Pixels of the index from x on in the row, until another colour.
    int Run(int x, int y, int nIndex) const {
        int n = 0;
        while (x + n < pGame->pBmp->nW && At(x + n, y) == nIndex)
            ++n;
        return n;
    }
    // From x to the last pixel of the index in the row (a bar may pass under a panel).
    int Width(int x, int y, int nIndex) const {
        // Besides giving 0 for an absent bar, this makes sure that the search from the right edge
        // stops, at x at the latest.
        if (At(x, y) != nIndex)
            return 0;
        int nLast = pGame->pBmp->nW - 1;
        // Searching from the right bridges gaps where a panel covers the bar; Run would stop at
        // the first one. A bar from 16 whose last pixel is 165 gives 150.
        while (At(nLast, y) != nIndex)
            --nLast;
        return nLast - x + 1;
    }
    // The digits of the text stand leftwards from x, each 7 pixels left of the one after it.
    void ExpectDigits(const CBMP& bmp, int x, int y, const std::string& sDigits,
                      const std::string& sWhat) const {
        int n = static_cast<int>(sDigits.size());
        for (int i = 0; i < n; ++i) {
            // Counts from the last digit: for "105" at x 100, the 5 stands at 100, the 0 at 93 and
            // the 1 at 86. The top left and bottom right pixels of each 6 x 2 picture are checked.
            int d = sDigits[n - 1 - i] - '0';
            EXPECT_EQ(bmp.ppLine[y][x - 7 * i], kDigitIndex + d) << sWhat << ", digit " << i;
            EXPECT_EQ(bmp.ppLine[y + 1][x - 7 * i + 5], kDigitIndex + d) << sWhat;
        }
        // For "105" at 100 this is 100 - 21 + 5 = 84. For an empty text it is 105, inside the
        // place of the last digit, so the check then proves that no digit was drawn at all.
        int nLeft = x - 7 * n + 5; // where the next digit's right column would be
        if (nLeft >= 0) {
            int nPixel = bmp.ppLine[y][nLeft];
            EXPECT_FALSE(nPixel >= kDigitIndex && nPixel < kDigitIndex + 10)
                << sWhat << ": nothing left of it";
        }
    }
    // The outline pixels the font writes for the text alone, within a box.
    static PIXELS Written(const char* pszText, int x, int y, int x0, int y0, int x1, int y1) {
        // Draws the text alone on a picture of the field's size, with the same font, colour and
        // position, so tests can compare writing without knowing the shape of a letter.
        CBMP bmp(320, 200);
        bmp.Clear(kBack);
        CFONT font;
        font.SetColor(kTestWhite);
        font.SetBmp(&bmp);
        int nOutline = kTestMidGrey;
        font.PutsOutLine(x, y, pszText, nOutline);
        PIXELS a;
        for (int yy = y0; yy < y1; ++yy)
            for (int xx = x0; xx < x1; ++xx)
                if (bmp.ppLine[yy][xx] == nOutline)
                    a.insert({xx, yy});
        return a;
    }
    // The same scan over the game's own picture; x1 and y1 lie outside the box. Both sets hold
    // field coordinates, so a text that is shifted by one pixel does not match.
    PIXELS Outline(int x0, int y0, int x1, int y1) const {
        int nOutline = kTestMidGrey;
        PIXELS a;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y) == nOutline)
                    a.insert({x, y});
        return a;
    }
    // An enemy in slot n of the game object with a definition of its own.
    CENEMY* Enemy(int n, const char* pszName, int nHp, int nHpMax) {
        CENEMYDEF* pDef = new CENEMYDEF;
        snprintf(pDef->szEnemyName, sizeof(pDef->szEnemyName), "%s", pszName);
        pDef->nHpMax = static_cast<short>(nHpMax);
        // The game object owns its definitions, so the old one is deleted before its slot is
        // reused. The enemy in the slot gets the new one below and does not keep the deleted
        // pointer.
        delete pGame->apEnemyDef[n];
        pGame->apEnemyDef[n] = pDef;
        CENEMY* p = pGame->apEnemy[n];
        p->bActive = 1;
        p->pDef = pDef;
        p->nHp = static_cast<short>(nHp);
        return p;
    }
    // What a play frame does when an enemy step reports a hit.
    static void Hit(CENEMY* p) {
        // Both are globals read by the status drawer, which counts the time down and lets go of
        // the enemy.
        pHudEnemy = p;
        nHudTime = 60;
    }
    bool GaugeShown() const { return At(5, 185) == Mixed(kHudIndex + 2); }
    // The bar starts at x 15 and is 100 wide when full, so its length reads as a percentage.
    int EnemyBar() const { return Run(15, 191, Mixed(kEnemyGrey)); }
    int DefeatBar() const { return Run(15, 191, Mixed(kTestMaroon)); }
    bool NameShown(const char* pszName) const {
        PIXELS a = Outline(90, 170, 199, 200);
        // The check for an empty set keeps a missing name from passing as equal to a text that
        // left no outline in the box.
        return !a.empty() && a == Written(pszName, 100, 180, 90, 170, 199, 200);
    }

    CHERO* pHero = nullptr;
};

TEST_F(StatusTest, NumbersStandLeftwardsFromXAndZeroOrNegativeDrawNothing) {
    // Zero draws no digit at all, and a negative value gets neither digits nor a sign. INT_MIN is
    // listed because its positive counterpart does not fit an int.
    const struct {
        int nValue;
        const char* pszDigits;
    } aCase[] = {
        {105, "105"}, {7, "7"},      {2147483647, "2147483647"}, {0, ""}, {-5, ""}, {-10, ""},
        {-105, ""},   {INT_MIN, ""},
    };
    for (const auto& c : aCase) {
        CBMP bmp(320, 200);
        bmp.Clear(kBack);
        pGame->PutNumber(&bmp, 100, 50, c.nValue);
        ExpectDigits(bmp, 100, 50, c.pszDigits, std::to_string(c.nValue));
        int nDrawn = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                nDrawn += bmp.ppLine[y][x] != kBack;
        // Each digit covers 6 x 2 = 12 pixels, so "105" must change exactly 36. The count over the
        // whole picture also catches anything drawn away from the number.
        EXPECT_EQ(nDrawn, 12 * static_cast<int>(strlen(c.pszDigits))) << c.nValue;
    }
}

// Member pointers let one loop serve all three bars. Each number starts five rows above its bar.
struct POINTBARROW {
    short CHERO::*pnValue;
    short CHERO::*pnMax;
    int y, nNumberY;
    int nIndex; // the bar's colour in the test map
};

TEST_F(StatusTest, EachPointBarShowsItsShareOfTheMaximumWithTheNumberBeside) {
    const POINTBARROW aBar[] = {
        {&CHERO::nHp, &CHERO::nHpMax, 9, 4, kHpBlue},
        {&CHERO::nMp, &CHERO::nMpMax, 20, 15, kMpPurple},
        {&CHERO::nGp, &CHERO::nGpMax, 31, 26, kGpGrey},
    };
    // Width is value * 100 / maximum, rounded down: 1 of 3 gives 33. It is not capped at 100, so
    // 150 of 100 gives 150, and 32767 of 1 runs to the field's edge, 304 pixels from x 16. A
    // maximum of zero or less gives no bar but still the number. A value of -5 is written back to
    // the hero as 0.
    const struct {
        short nValue, nMax;
        int nWidth;
        const char* pszDigits;
        short nAfter; // the value the record holds afterwards
    } aCase[] = {
        {50, 100, 50, "50", 50},     {1, 3, 33, "1", 1},
        {150, 100, 150, "150", 150}, {0, 100, 0, "", 0},
        {-5, 100, 0, "", 0},         {5, 0, 0, "5", 5},
        {7, -3, 0, "7", 7},          {32767, 1, 320 - 16, "32767", 32767},
    };
    for (const POINTBARROW& bar : aBar) {
        for (const auto& c : aCase) {
            pHero->*bar.pnValue = c.nValue;
            pHero->*bar.pnMax = c.nMax;
            Draw();
            std::string sWhat = "row " + std::to_string(bar.y) + ", " + std::to_string(c.nValue) +
                                " of " + std::to_string(c.nMax);
            EXPECT_EQ(Width(16, bar.y + 2, Mixed(bar.nIndex)), c.nWidth) << sWhat;
            EXPECT_EQ(Width(16, bar.y + 4, Mixed(bar.nIndex)), c.nWidth) << sWhat;
            EXPECT_NE(At(16, bar.y + 5), Mixed(bar.nIndex)) << "five rows high";
            ExpectDigits(*pGame->pBmp, 136, bar.nNumberY, c.pszDigits, sWhat);
            EXPECT_EQ(pHero->*bar.pnValue, c.nAfter) << sWhat;
        }
        // Leaves this bar at a plain full value while the next one is tried.
        pHero->*bar.pnValue = pHero->*bar.pnMax = 100;
    }
}

TEST_F(StatusTest, ExperienceFillsTheFirstRowToHalfTheNextLevelAndTheSecondBeyond) {
    // Each row is 100 wide for half of the next level: 25 of 100 fills 50 pixels of the first row,
    // while 75 fills it and puts 50 in the second. Only the first row is capped; 250 would need
    // 400 pixels in the second and is cut at the edge, 108 from x 212. INT_MAX must end the same
    // way, though a multiple of it overflows an int.
    const struct {
        int nExp, nExpNext;
        int nFirst, nSecond;
    } aCase[] = {
        {50, 100, 100, 0},
        {25, 100, 50, 0},
        {75, 100, 100, 50},
        // The second row outgrows 100 and runs to the edge of the field.
        {250, 100, 100, 320 - 212},
        {-10, 100, 0, 0},
        {5, 1, 100, 0},
        {0, 0, 0, 0},
        {INT_MAX, 4, 100, 320 - 212},
    };
    int nBar = Mixed(kExpGreen);
    for (const auto& c : aCase) {
        pHero->nExp = c.nExp;
        pHero->nExpNext = c.nExpNext;
        Draw();
        std::string sWhat = std::to_string(c.nExp) + " of " + std::to_string(c.nExpNext);
        EXPECT_EQ(Run(212, 27, nBar), c.nFirst) << sWhat;
        EXPECT_EQ(Run(212, 36, nBar), c.nSecond) << sWhat;
        ExpectDigits(*pGame->pBmp, 257, 24, c.nExp > 0 ? std::to_string(c.nExp) : "", sWhat);
    }
}

TEST_F(StatusTest, TheLevelShowsAsItsDigitSeeThroughAndOnlyFromZeroToNine) {
    // Unlike PutNumber, the level does show a zero. Above 9 or below 0 there is no digit picture,
    // so nothing may be drawn.
    const struct {
        signed char nLevel;
        bool bShown;
    } aCase[] = {{0, true}, {3, true}, {9, true}, {10, false}, {-1, false}, {127, false}};
    for (const auto& c : aCase) {
        pHero->nLevel = c.nLevel;
        pHero->nExp = 99; // no notice
        Draw();
        int nExpected = c.bShown ? Mixed(kDigitIndex + c.nLevel) : kBack;
        EXPECT_EQ(At(235, 5), nExpected) << int(c.nLevel);
        EXPECT_EQ(At(240, 6), nExpected) << int(c.nLevel);
    }
}

// With the first level and no hit from SetUp, just three of the five status pictures are on show;
// the gauge frame and the notice stay away.
TEST_F(StatusTest, ThePanelsAreDrawnSeeThroughAtTheirPlaces) {
    Draw();
    EXPECT_EQ(At(5, 5), Mixed(kHudIndex + 0));
    EXPECT_EQ(At(195, 5), Mixed(kHudIndex + 3));
    EXPECT_EQ(At(198, 23), Mixed(kHudIndex + 1));
    EXPECT_EQ(At(5, 185), kBack) << "no enemy gauge without a hit";
    EXPECT_EQ(At(255, 2), kBack) << "no notice on the first level";
}

TEST_F(StatusTest, TheNoticeBlinksTwoFramesInThreeWhileTheNewLevelIsYoung) {
    // Each call draws a frame and so moves the blink counter on, which makes the number of calls
    // part of the test.
    auto notice = [&]() {
        Draw();
        return At(255, 2) == Mixed(kHudIndex + 4);
    };
    pHero->nLevel = 2;
    pHero->nExp = 10; // a tenth of 100
    std::vector<bool> a;
    for (int n = 0; n < 7; ++n)
        a.push_back(notice());
    // The first round shows three frames before the gap; after that it is two shown and one
    // hidden.
    EXPECT_EQ(a, (std::vector<bool>{true, true, true, false, true, true, false}));
    // While the condition is false the counter rests where it was.
    pHero->nExp = 11;
    EXPECT_FALSE(notice());
    EXPECT_FALSE(notice());
    // Experience below zero also counts as young. The counter goes on after the gap it stopped at,
    // giving two shown and one hidden; had it started afresh, three would be shown.
    pHero->nExp = -40;
    a.clear();
    for (int n = 0; n < 3; ++n)
        a.push_back(notice());
    EXPECT_EQ(a, (std::vector<bool>{true, true, false}));
    pHero->nLevel = 1;
    EXPECT_FALSE(notice()) << "not on the first level";
}

TEST_F(StatusTest, AttackAndDefenceAreWrittenWithTheSwordLessFifteen) {
    const struct {
        short nSword, nDefence;
        const char *pszAtk, *pszDef;
    } aCase[] = {
        {20, 3, "Atk 5", "Def 3"}, {10, -2, "Atk -5", "Def -2"}, {15, 0, "Atk 0", "Def 0"}};
    for (const auto& c : aCase) {
        pHero->nSword = c.nSword;
        pHero->nDefence = c.nDefence;
        Draw();
        // The boxes meet at x 250, so each text is compared without pixels of the other.
        EXPECT_EQ(Outline(196, 170, 250, 200), Written(c.pszAtk, 200, 180, 196, 170, 250, 200))
            << c.pszAtk;
        EXPECT_EQ(Outline(250, 170, 320, 200), Written(c.pszDef, 250, 180, 250, 170, 320, 200))
            << c.pszDef;
    }
}

TEST_F(StatusTest, AHitShowsTheGaugeForSixtyFramesAndAnotherHitRestartsOrSwitchesIt) {
    CENEMY* pBat = Enemy(0, "Bat", 30, 40);
    CENEMY* pCrab = Enemy(1, "Crab", 10, 40);
    // The frames of the gauge after a hit in frame 0, a second hit in frame 30 and a hit of
    // another enemy in frame 100.
    std::vector<int> shown;
    // Every hit sets the time to 60 again: the one in frame 30 keeps the gauge through frame 89,
    // and the one in frame 120 through 179. The bars are 30 * 100 / 40 = 75 for the bat and 10 *
    // 100 / 40 = 25 for the crab.
    for (int nFrame = 0; nFrame < 200; ++nFrame) {
        if (nFrame == 0 || nFrame == 30)
            Hit(pBat);
        if (nFrame == 100)
            Hit(pBat);
        if (nFrame == 120)
            Hit(pCrab);
        Draw();
        bool bGauge = GaugeShown();
        if (nFrame < 90) {
            EXPECT_TRUE(bGauge) << "frame " << nFrame;
            EXPECT_EQ(EnemyBar(), 75) << "frame " << nFrame;
        } else if (nFrame < 100) {
            EXPECT_FALSE(bGauge) << "frame " << nFrame;
            // When the time runs out, the enemy pointer is dropped too, not just the drawing.
            EXPECT_EQ(pHudEnemy, nullptr);
            EXPECT_EQ(EnemyBar(), 0);
        } else if (nFrame < 120) {
            EXPECT_TRUE(bGauge) << "frame " << nFrame;
            EXPECT_TRUE(NameShown("Bat")) << "frame " << nFrame;
        } else if (nFrame < 180) {
            EXPECT_TRUE(bGauge) << "frame " << nFrame;
            EXPECT_EQ(EnemyBar(), 25) << "frame " << nFrame << ": the other enemy at once";
            EXPECT_TRUE(NameShown("Crab")) << "frame " << nFrame;
        } else {
            EXPECT_FALSE(bGauge) << "frame " << nFrame;
        }
    }
}

TEST_F(StatusTest, ADefeatedEnemyAlternatesTheDarkRedBarAndItsNameForThirtyFrames) {
    CENEMY* pBat = Enemy(0, "Bat", 30, 40);
    Hit(pBat);
    Draw();
    // The defeat is noticed by the next draw, which moves the enemy from pHudEnemy to pHudKilled.
    // That frame has the name whatever the tick; the alternation begins with the one after.
    pBat->nHp = 0;
    pGame->nTick = 7;
    Draw();
    EXPECT_TRUE(GaugeShown()) << "the frame that sees the defeat shows the frame and the name";
    EXPECT_TRUE(NameShown("Bat"));
    EXPECT_EQ(EnemyBar(), 0);
    EXPECT_EQ(pHudKilled, pBat);
    EXPECT_EQ(pHudEnemy, nullptr);
    // Ticks 8 to 37 are the thirty frames: even ones show the full dark red bar, odd ones the
    // name. Draw does not advance nTick, so the test sets it.
    for (int n = 0; n < 30; ++n) {
        pGame->nTick = 8 + n;
        Draw();
        bool bEven = pGame->nTick % 2 == 0;
        EXPECT_TRUE(GaugeShown()) << n;
        EXPECT_EQ(DefeatBar(), bEven ? 100 : 0) << n;
        EXPECT_EQ(NameShown("Bat"), !bEven) << n;
    }
    pGame->nTick = 38;
    Draw();
    EXPECT_FALSE(GaugeShown());
    EXPECT_EQ(DefeatBar(), 0);
    EXPECT_EQ(pHudKilled, nullptr);

    // A hit on another enemy during the defeat takes the gauge over.
    CENEMY* pCrab = Enemy(1, "Crab", 20, 40);
    pBat->nHp = 30;
    Hit(pBat);
    Draw();
    pBat->nHp = 0;
    Draw();
    for (int n = 0; n < 5; ++n)
        Draw();
    // Five frames into the bat's defeat the crab is hit, and the very next draw must show its bar,
    // 20 * 100 / 40 = 50, with nothing left of the defeat.
    Hit(pCrab);
    Draw();
    EXPECT_EQ(EnemyBar(), 50);
    EXPECT_TRUE(NameShown("Crab"));
    EXPECT_EQ(DefeatBar(), 0);
}

TEST_F(StatusTest, AnEnemyWithoutAMaximumOrADefinitionShowsNoBar) {
    CENEMY* pOdd = Enemy(0, "Odd", 30, 0);
    Hit(pOdd);
    Draw();
    EXPECT_TRUE(GaugeShown());
    EXPECT_EQ(EnemyBar(), 0);
    // Clears only the enemy's pointer; the definition stays in apEnemyDef[0], so the game object
    // still owns it.
    pOdd->pDef = nullptr;
    Draw();
    EXPECT_TRUE(GaugeShown());
    EXPECT_TRUE(Outline(90, 170, 199, 200).empty()) << "no name without a definition";
    // Two draws have taken 60 down to 58: the time runs even when there is no bar or name to show.
    EXPECT_EQ(nHudTime, 58);
}

TEST_F(StatusTest, WithoutAHeroNothingIsDrawnAndTheGaugeWaits) {
    // The hero itself remains in apChar[0], so it is still freed with the game object.
    pGame->apHero[0] = nullptr;
    Hit(Enemy(0, "Bat", 30, 40));
    Draw();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(At(x, y), kBack) << x << ", " << y;
    EXPECT_EQ(nHudTime, 60);
}

TEST_F(StatusTest, ThePlayFrameShowsTheDisplayOverThePlayField) {
    pHero->nHp = 40;
    pGame->bPlay = 1;
    // Mixed assumes kBack under the bar, so the field must be black before the frame draws over
    // it.
    pGame->pBmp->Clear(kBack);
    ASSERT_EQ(Work(), 1);
    headless::SCREENVIEW v = headless::Visible();
    // The 320 x 200 field sits in the middle of the 640 x 480 screen: (640 - 320) / 2 = 160 and
    // (480 - 200) / 2 = 140.
    auto at = [&](int x, int y) { return v.pPixels[(140 + y) * v.nW + 160 + x]; };
    int nBar = Mixed(kHpBlue);
    // 40 of 100 health is 40 pixels, 16 to 55, with 56 the first one past the bar. The number 40
    // has its 0 at 136 and its 4 seven pixels to the left, at 129.
    EXPECT_EQ(at(16, 11), nBar);
    EXPECT_EQ(at(55, 11), nBar);
    EXPECT_NE(at(56, 11), nBar);
    EXPECT_EQ(at(136, 4), kDigitIndex + 0);
    EXPECT_EQ(at(129, 4), kDigitIndex + 4);
}

} // namespace
