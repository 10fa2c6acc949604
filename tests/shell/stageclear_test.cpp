// The stage-clear tally: its phases frame by frame, the count of each definition's kills, the
// bonus for a definition wiped out, the pages of cells, the keys it sees, its failures and the
// next stage it leads to.
#include "enemy/enemy.h"
#include "enemy/enemydef.h"
#include "hero/hero.h"
#include "platform/core/backend.h"
#include "scenery/layer.h"
#include "scenery/layerspr.h"
#include "scenery/stage.h"
#include "shell/random.h"
#include "sprite/ani.h"
#include "support/data_dir_fixture.h"
#include "support/main_pack.h"
#include "support/pack_fixture.h"
#include "support/script_fixture.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Pictures of the test pack: plain blocks in colours no text, bar or darkened field uses.
constexpr int kDigitIndex = 220; // digit d is 6 x 2 pixels of index 220 + d
constexpr int kEnemyIndex = 240; // the definitions' picture, 6 x 20
constexpr int kEnemyW = 6, kEnemyH = 20;

// The first stage's entry is empty, so no song of its own mixes with the tally's. The second plays
// cave.mid, which marks in the song list that the next stage has begun. The list stops at two
// stages, so a test that blanks the second name leaves the game none to go to.
const char kScripts[] = R"(
entry Zanbel.시작 {
    Stage.SetStage(1, "숲");
    Stage.SetStage(2, "동굴");
}
entry 숲.시작 { }
entry 동굴.시작 { Stage.Music("cave.mid"); }
)";

using PIXELS = std::set<std::pair<int, int>>;

// A game object in its first stage, with a colour map, the drawers, the font, the digit pictures
// and an animation to show as the definitions' picture.
class TallyTest : public DataDirGameTest<TallyTest> {
  public:
    // Sprites are numbered by their order in the manifest: the ten digits come first as 0 to 9, so
    // the enemy block is sprite 10. Dress() loads the digits by those numbers and a test loads
    // sprite 10, so a picture added in front would shift both.
    static void WriteFiles(TempDir& dir) {
        std::string sManifest = "pack sprites\ntransparent 255\n";
        // Fills the whole picture with one index, so that a single screen pixel tells which
        // picture lies there: 223 is digit 3, 240 the enemy.
        auto block = [&](const std::string& sName, int w, int h, int nIndex) {
            WriteIndexedPicture(dir / (sName + ".png"), w, h,
                                std::vector<BYTE>(static_cast<size_t>(w) * h, BYTE(nIndex)));
            sManifest += "sprite " + sName + " " + sName + ".png\n";
        };
        for (int d = 0; d < 10; ++d)
            block("digit" + std::to_string(d), 6, 2, kDigitIndex + d);
        block("enemy", kEnemyW, kEnemyH, kEnemyIndex);
        MakePack(dir, "pics.tdp", sManifest);
        MakePack(dir, "enemy.tdp",
                 "pack animations\nsprites \"pics.tdp\"\nanimation \"idle\" ticks=2\n"
                 "  frame\n    piece enemy\n");
        WriteTestColourMap(dir / "Stage1.RGB");
        MakeScripts(dir, kScripts);
    }

  protected:
    void SetUp() override {
        DataDirGameTest::SetUp();
        pDir->Write("Clear.Mid", "MThd");
        pDir->Write("cave.mid", "MThd");
        ResetDataPathCache();
        Dress();
    }
    void Dress() {
        ASSERT_TRUE(gpRgbMap->Load("Stage1.RGB"));
        for (auto& p : gapTrans)
            p = new CTRANS;
        pGame->pFont = new CFONT;
        RemakeStage(pGame);
        ASSERT_TRUE(pics.Open("pics.tdp"));
        ASSERT_TRUE(anis.Open("enemy.tdp"));
        for (int d = 0; d < 10; ++d)
            ASSERT_NE(pGame->apDigitSpr[d] = pics.LoadSpr(d), nullptr);
        ASSERT_TRUE(pGame->LoadKeywords("Kipo.KWI"));
        ASSERT_EQ(pGame->RunScript("Kipo.O", Cp949("Zanbel.시작").c_str()), 1);
        ASSERT_EQ(pGame->NextStage(), 1);
        pGame->bPlay = 1;
        pGame->pBmp->Clear(kTestWhite);
        headless::ClearEvents();
    }
    void UseProfile(const DISPLAYPROFILE* pProfile) {
        Restart(pProfile);
        Dress();
    }
    // A definition in the slot with its counters and the test picture as animation 0.
    CENEMYDEF* Define(int nSlot, int nSpawned, int nKilled, const char* pszName = "Bat") {
        CENEMYDEF* p = new CENEMYDEF;
        p->nSpawned = static_cast<short>(nSpawned);
        p->nKilled = static_cast<short>(nKilled);
        snprintf(p->szEnemyName, sizeof(p->szEnemyName), "%s", pszName);
        p->apAni[0] = new CANI;
        EXPECT_TRUE(p->apAni[0]->Load(&anis, 0, &pics));
        delete pGame->apEnemyDef[nSlot];
        pGame->apEnemyDef[nSlot] = p;
        return p;
    }
    // A character bound into the active slot, as a stage command would.
    CHERO* BindHero() {
        delete pGame->apChar[0];
        pGame->apChar[0] = new CHERO;
        // A character whose experience has reached its next level (0 of 0) levels up on the
        // last play frame's step.
        pGame->apChar[0]->nExpNext = 1000000;
        pGame->apHero[0] = pGame->apChar[0];
        return pGame->apHero[0];
    }
    // The last play frame of the stage: a script asked for the tally.
    void EndStage() {
        pGame->bPlay = 1;
        pGame->bStageEnd = END_TALLY;
        ASSERT_EQ(Work(), 1);
        ASSERT_EQ(pGame->bPlay, 0);
        ASSERT_EQ(pGame->bScreen, SCREEN_TALLY);
    }
    // The tally picture as the visible screen shows it: at (160, 120) on the 640 x 480 display,
    // at the origin on the 320 x 200 one.
    BYTE At(int x, int y) const {
        headless::SCREENVIEW v = headless::Visible();
        const int nX = v.nW == 640 ? 160 : 0, nY = v.nW == 640 ? 120 : 0;
        return v.pPixels[(nY + y) * v.nW + nX + x];
    }
    PIXELS Shown(int nIndex, int x0, int y0, int x1, int y1) const {
        PIXELS a;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y) == nIndex)
                    a.insert({x, y});
        return a;
    }
    // The pixels of the outline colour that the font writes for the text alone, within a box.
    static PIXELS Written(const char* pszText, int x, int y, int nOutline, int x0, int y0, int x1,
                          int y1) {
        CBMP bmp(320, 200);
        bmp.Clear(0);
        CFONT font;
        font.SetColor(kTestWhite);
        font.SetBmp(&bmp);
        font.PutsOutLine(x, y, pszText, nOutline);
        PIXELS a;
        for (int yy = y0; yy < y1; ++yy)
            for (int xx = x0; xx < x1; ++xx)
                if (bmp.ppLine[yy][xx] == nOutline)
                    a.insert({xx, yy});
        return a;
    }
    // What the tally leaves of the white play field: black over it at 8 of 16 gives
    // (8 * 0 + 8 * 255 + 8) / 16 = 128 in each channel, nearest to the test map's mid grey.
    static int Dark() { return kTestMidGrey; }
    std::vector<std::string> Songs() const {
        std::vector<std::string> a;
        for (const auto& e : headless::Events()) {
            size_t n = e.find("\"op\":\"");
            if (e.find("\"music\"") == std::string::npos || n == std::string::npos)
                continue;
            size_t nName = e.find("\"name\":\"");
            a.push_back(e.substr(n + 6, e.find('"', n + 6) - n - 6) + " " +
                        e.substr(nName + 8, e.find('"', nName + 8) - nName - 8));
        }
        return a;
    }

    // Above the cells, on the darkened field: the heading "STAGE CLEAR", its 11 cells centred
    // on the picture (x 116 to 203) from row 2, white outlined in (128, 96, 32), nearest to
    // (153, 102, 51) = 108 + 12 + 1 in the test map; nothing else in the band.
    void ExpectHeading(const char* pszWhere) const {
        constexpr int kOutline = 121;
        EXPECT_EQ(Shown(kOutline, 0, 0, 320, 20),
                  Written("STAGE CLEAR", 116, 2, kOutline, 0, 0, 320, 20))
            << pszWhere;
        PIXELS letters = Shown(kTestWhite, 0, 0, 320, 20);
        EXPECT_GT(letters.size(), 100u) << pszWhere;
        for (const auto& [x, y] : letters) {
            EXPECT_TRUE(x >= 116 && x < 204 && y >= 2 && y < 18)
                << pszWhere << " " << x << "," << y;
        }
        EXPECT_EQ(Shown(Dark(), 0, 0, 320, 20).size() + Shown(kOutline, 0, 0, 320, 20).size() +
                      letters.size(),
                  320u * 20u)
            << pszWhere;
    }

    CTDPL pics, anis;
};

TEST_F(TallyTest, WithoutDefinitionsItWalksTheTwentySlotsInTwentyFramesThenFades) {
    // A definition that never appeared in the stage is passed over like an empty slot.
    CENEMYDEF* pUnseen = Define(3, 0, 5);
    EndStage();
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(pGame->nWave, TALLY_COUNT);
    EXPECT_EQ(pGame->nTick, 0);
    EXPECT_EQ(pGame->bMidiSkip, 1) << "the cut of the stage's song is swallowed";
    EXPECT_EQ(Songs(), std::vector<std::string>{"play Clear.Mid"});
    for (int n = 1; n <= 20; ++n) {
        DWORD nStart = static_cast<DWORD>(gdwNextFrame) + 1;
        ASSERT_EQ(Work(), 1);
        EXPECT_EQ(pGame->nWave, TALLY_COUNT) << "frame " << n + 1;
        EXPECT_EQ(pGame->nTick, n) << "frame " << n + 1;
        EXPECT_GE(headless::Clock() - nStart, 16u) << "each tally frame waits out its 16 ms";
    }
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(pGame->nWave, TALLY_FADE) << "the fade begins in the 22nd frame";
    EXPECT_EQ(pGame->nTick, 0);
    EXPECT_EQ(pUnseen->nKilled, 5);
    EXPECT_EQ(Shown(Dark(), 0, 20, 320, 200).size(), 320u * 180u) << "no cell was drawn";
    ExpectHeading("the first page");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TallyTest, AfterTheFadeTheEnemiesGoTheMusicStopsAndTheNextStageBegins) {
    Define(0, 1, 1);
    pGame->apEnemy[7]->bActive = 1;
    pHudEnemy = pGame->apEnemy[7];
    pHudKilled = pGame->apEnemy[8];
    nHudTime = 20;
    tagSSPR* pPlaced = pics.LoadSpr(10);
    ASSERT_TRUE(pGame->pStage->apLayer[3]->AddSprite(40, 50, pPlaced));
    EndStage();
    int nFade = 0, nFrames = 0;
    while (!pGame->bPlay) {
        ASSERT_EQ(Work(), 1);
        ASSERT_LT(++nFrames, 1000);
        nFade += pGame->nWave == TALLY_FADE;
    }
    EXPECT_GT(nFade, 100) << "the fade from white takes its steps";
    const PALENTRY* pPal = headless::ShownPalette();
    for (int i = 0; i < 256; ++i)
        EXPECT_LE(pPal[i].peRed + pPal[i].peGreen + pPal[i].peBlue, 3)
            << "entry " << i << " not black";
    EXPECT_EQ(pGame->nStageNo, 2);
    EXPECT_EQ(std::string(pGame->pszStage), Cp949("동굴"));
    EXPECT_EQ(pGame->nWave, 0);
    EXPECT_EQ(pGame->nTick, 0);
    EXPECT_EQ(pGame->bStageEnd, END_NONE);
    EXPECT_EQ(pGame->apEnemy[7]->bActive, 0);
    EXPECT_TRUE(pGame->pStage->apLayer[3]->apSpr[0]->IsFree()) << "placed sprites emptied";
    EXPECT_EQ(pHudEnemy, nullptr) << "the gauge must not read the next stage's definitions";
    EXPECT_EQ(pHudKilled, nullptr);
    EXPECT_EQ(nHudTime, 0);
    EXPECT_EQ(pGame->pFont->pBmp, pGame->pBmp) << "the font keeps no freed tally picture";
    EXPECT_EQ(Songs(),
              (std::vector<std::string>{"play Clear.Mid", "stop Clear.Mid", "play cave.mid"}));
    EXPECT_TRUE(Messages().empty());
    // Play goes on in the new stage.
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(pGame->bPlay, 1);
    EXPECT_EQ(pGame->nTick, 1);
}

// Describes a count as runs of rises, where rises[i] and counts[i] belong together. For 45 of 50
// the first run covers frames 2 to 27, 26 kills one after the other. That leaves 19, fewer than
// 20, so the second run goes 30, 33 and on to 84, and frame 85 finishes the definition.
struct COUNTCASE {
    const char* pszName;
    int nSpawned, nKilled;
    std::vector<std::pair<int, int>> rises; // runs of (first tally frame, frames apart), in order
    std::vector<int> counts;                // how many rises each run has
    int nDoneFrame;                         // the frame that finishes the definition
    bool bPerfect;
};

TEST_F(TallyTest, KillsAreCountedOnEveryThirdFrameOrEveryFrameWhileTwentyOrMoreRemain) {
    const COUNTCASE aCase[] = {
        {"3 of 3", 3, 3, {{4, 3}}, {3}, 11, true},
        {"2 of 3", 3, 2, {{4, 3}}, {2}, 8, false},
        {"45 of 50", 50, 45, {{2, 1}, {30, 3}}, {26, 19}, 85, false},
        {"none of 4", 4, 0, {}, {}, 2, false},
    };
    for (const COUNTCASE& c : aCase) {
        UseProfile(&gProfile640);
        CHERO* pHero = BindHero();
        pHero->nSword = 20;
        CENEMYDEF* pDef = Define(0, c.nSpawned, c.nKilled);
        std::set<int> rises;
        for (size_t r = 0; r < c.rises.size(); ++r)
            for (int k = 0; k < c.counts[r]; ++k)
                rises.insert(c.rises[r].first + k * c.rises[r].second);
        EndStage();
        uint32_t nRand = gnRandState;
        ASSERT_EQ(Work(), 1);
        int nCount = 0;
        for (int nFrame = 2; nFrame <= c.nDoneFrame; ++nFrame) {
            int nShown = nCount;
            ASSERT_EQ(Work(), 1);
            nCount += static_cast<int>(rises.count(nFrame));
            if (nFrame == c.nDoneFrame)
                nShown = nCount;
            EXPECT_EQ(pDef->nKilled, c.nKilled - nCount) << c.pszName << ", frame " << nFrame;
            EXPECT_EQ(pGame->nTick, nFrame == c.nDoneFrame ? 1 : 0)
                << c.pszName << ", frame " << nFrame;
            EXPECT_EQ(At(20, 40), nShown ? kDigitIndex + nShown % 10 : Dark())
                << c.pszName << ", frame " << nFrame << ": the last digit drawn";
        }
        EXPECT_EQ(nCount, c.nKilled) << c.pszName;
        // The picture and the name stay in the cell.
        EXPECT_EQ(At(20 + kEnemyW / 2, 20 + kEnemyH - 2), kEnemyIndex) << c.pszName;
        int nOutline = kTestNavy;
        EXPECT_EQ(Shown(nOutline, 0, 0, 320, 39), Written("Bat", 20, 20, nOutline, 0, 0, 320, 39))
            << c.pszName;
        EXPECT_EQ(!Shown(kTestMaroon, 0, 0, 320, 200).empty(), c.bPerfect) << c.pszName;
        if (!c.bPerfect) {
            EXPECT_EQ(gnRandState, nRand) << c.pszName << ": no bonus is drawn";
            EXPECT_EQ(pHero->nSword, 20) << c.pszName;
        } else {
            EXPECT_NE(gnRandState, nRand) << c.pszName;
        }
    }
}

// The cases fill this by position, so the order of the fields matters. kHero reads as sword 20,
// missile 3, defence 5, Hp 10 of 100, Mp 30 of 50 and Gp 0 of 7. ValuesOf() has to list the fields
// in the same order.
struct HEROVALUES {
    short nSword, nMissile, nDefence, nHp, nHpMax, nMp, nMpMax, nGp, nGpMax;
    bool operator==(const HEROVALUES& o) const {
        return nSword == o.nSword && nMissile == o.nMissile && nDefence == o.nDefence &&
               nHp == o.nHp && nHpMax == o.nHpMax && nMp == o.nMp && nMpMax == o.nMpMax &&
               nGp == o.nGp && nGpMax == o.nGpMax;
    }
};

HEROVALUES ValuesOf(const CHERO* p) {
    return {p->nSword, p->nMissile, p->nDefence, p->nHp,   p->nHpMax,
            p->nMp,    p->nMpMax,   p->nGp,      p->nGpMax};
}

// Puts the nine values back, so that one hero can serve case after case. Experience is not among
// them.
void SetValues(CHERO* p, const HEROVALUES& v) {
    p->nSword = v.nSword;
    p->nMissile = v.nMissile;
    p->nDefence = v.nDefence;
    p->nHp = v.nHp;
    p->nHpMax = v.nHpMax;
    p->nMp = v.nMp;
    p->nMpMax = v.nMpMax;
    p->nGp = v.nGp;
    p->nGpMax = v.nGpMax;
}

// Seeds the generator so that its next number leaves the remainder r when divided by 13.
void SeedForRemainder(int r) {
    for (uint32_t nSeed = 1;; ++nSeed) {
        GameSrand(nSeed);
        if (GameRand() % 13 == r) {
            GameSrand(nSeed);
            return;
        }
    }
}

struct BONUSCASE {
    int nRemainder;
    HEROVALUES before, after;
    const char* pszText;
    int nDy;     // text row within the cell
    int nColour; // the text's outline in the test map
    int nDraws;  // numbers the bonus takes from the generator
};

// (153,153,51) = 108 + 18 + 1, the test map's entry nearest to (128,128,64).
constexpr int kOlive = 127;

// Chosen so that a bonus shows in the values. The expected heals equal half the maximum, rounded
// down: Hp 10 + 50 = 60, and Gp 0 + 3 = 3. Mp 30 + 25 would be 55 and stops at 50.
constexpr HEROVALUES kHero = {20, 3, 5, 10, 100, 30, 50, 0, 7};

TEST_F(TallyTest, AWipedOutDefinitionEarnsPerfectAndTheBonusOfTheRandomRemainder) {
    const HEROVALUES kHurt = {20, 3, 5, 90, 100, 10, 50, 0, 7};
    const BONUSCASE aCase[] = {
        {0, kHero, {21, 3, 5, 10, 100, 30, 50, 0, 7}, "Sword+1!!", 40, kTestNavy, 1},
        {1, kHero, {20, 4, 5, 10, 100, 30, 50, 0, 7}, "Missile+1!!", 40, kTestNavy, 1},
        {2, kHero, {20, 3, 6, 10, 100, 30, 50, 0, 7}, "Defence+1", 30, kTestNavy, 1},
        {3, kHero, {20, 3, 5, 60, 100, 30, 50, 0, 7}, "Hp Heal", 40, kTestNavy, 1},
        {4, kHurt, {20, 3, 5, 100, 100, 10, 50, 0, 7}, "Hp Heal", 40, kTestNavy, 1},
        {5, kHero, {20, 3, 5, 60, 100, 30, 50, 0, 7}, "Hp Heal", 40, kTestNavy, 1},
        {6, kHero, {20, 3, 5, 10, 100, 50, 50, 0, 7}, "Mp Heal", 40, kTestNavy, 1},
        {7, kHurt, {20, 3, 5, 90, 100, 35, 50, 0, 7}, "Mp Heal", 40, kTestNavy, 1},
        {8, kHero, {20, 3, 5, 10, 100, 50, 50, 0, 7}, "Mp Heal", 40, kTestNavy, 1},
        {9, kHero, {20, 3, 5, 10, 100, 30, 50, 3, 7}, "Gp Heal", 40, kTestNavy, 1},
        {10, kHero, {20, 3, 5, 10, 100, 30, 50, 3, 7}, "Gp Heal", 40, kTestNavy, 1},
        {11, kHero, {20, 3, 5, 10, 100, 30, 50, 3, 7}, "Gp Heal", 40, kTestNavy, 1},
        {12, kHero, kHero, "Exp Up", 40, kOlive, 2},
    };
    CHERO* pHero = BindHero();
    for (const BONUSCASE& c : aCase) {
        SetValues(pHero, c.before);
        Define(0, 1, 1);
        EndStage();
        SeedForRemainder(c.nRemainder);
        uint32_t nSeed = gnRandState;
        for (int n = 1; n <= 5; ++n)
            ASSERT_EQ(Work(), 1);
        ASSERT_EQ(pGame->nTick, 1) << "the definition is done in the fifth frame";
        EXPECT_TRUE(ValuesOf(pHero) == c.after) << c.nRemainder;
        uint32_t nAfter = gnRandState;
        GameSrand(nSeed);
        for (int i = 0; i < c.nDraws; ++i)
            GameRand();
        EXPECT_EQ(nAfter, gnRandState) << c.nRemainder << ": numbers drawn";
        EXPECT_FALSE(Shown(kTestMaroon, 0, 39, 100, 58).empty())
            << c.nRemainder << ": Perfect! under the count";
        int nOutline = c.nColour;
        EXPECT_EQ(Shown(nOutline, 0, 45, 160, 100),
                  Written(c.pszText, 10, 20 + c.nDy, nOutline, 0, 45, 160, 100))
            << c.nRemainder << ": " << c.pszText;
        EXPECT_EQ(At(20, 40), kDigitIndex + 1) << "the count, over the text";
    }
}

TEST_F(TallyTest, WithoutAHeroTheBonusIsStillDrawnAndWritten) {
    ASSERT_EQ(pGame->apHero[0], nullptr);
    Define(0, 2, 2);
    EndStage();
    SeedForRemainder(0);
    uint32_t nSeed = gnRandState;
    for (int n = 1; n <= 8; ++n)
        ASSERT_EQ(Work(), 1);
    ASSERT_EQ(pGame->nTick, 1);
    uint32_t nAfter = gnRandState;
    GameSrand(nSeed);
    GameRand();
    EXPECT_EQ(nAfter, gnRandState) << "the bonus was chosen";
    EXPECT_FALSE(Shown(kTestMaroon, 0, 39, 100, 58).empty());
    int nOutline = kTestNavy;
    EXPECT_EQ(Shown(nOutline, 0, 45, 160, 100),
              Written("Sword+1!!", 10, 60, nOutline, 0, 45, 160, 100));
}

TEST_F(TallyTest, ReturnHeldInTheLastPlayFrameFinishesTheTallyInItsFourthFrame) {
    CENEMYDEF* pDef = Define(0, 5, 5);
    headless::HoldKey(DIK_RETURN, true);
    EndStage();
    const int aPhase[] = {TALLY_COUNT, TALLY_FADE, TALLY_NEXT};
    for (int nPhase : aPhase) {
        ASSERT_EQ(Work(), 1);
        EXPECT_EQ(pGame->nWave, nPhase);
        EXPECT_EQ(pGame->bPlay, 0);
    }
    EXPECT_EQ(pDef->nKilled, 5) << "the count was cut short before it began";
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(pGame->bPlay, 1);
    EXPECT_EQ(pGame->nStageNo, 2);
}

TEST_F(TallyTest, ReturnPressedDuringTheTallyIsNotSeenBecauseTheKeysAreNotRead) {
    EndStage();
    headless::HoldKey(DIK_RETURN, true);
    for (int n = 1; n <= 21; ++n) {
        ASSERT_EQ(Work(), 1);
        ASSERT_EQ(pGame->nWave, TALLY_COUNT) << "frame " << n;
    }
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(pGame->nWave, TALLY_FADE);
}

TEST_F(TallyTest, APageHoldsTwoRowsOfFourCellsAndTheNinthOpensAFreshOne) {
    const int aX[] = {20, 90, 160, 230};
    auto picture = [&](int x, int y) { return At(x + kEnemyW / 2, y + kEnemyH - 2); };
    for (const DISPLAYPROFILE* p : {&gProfile640, &gProfile320}) {
        UseProfile(p);
        for (int i = 0; i < 9; ++i)
            Define(i, 1, 0);
        EndStage();
        for (int n = 1; n <= 9; ++n)
            ASSERT_EQ(Work(), 1);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(picture(aX[i % 4], 20 + i / 4 * 60), kEnemyIndex) << p->pszName << " " << i;
        ASSERT_EQ(Work(), 1);
        EXPECT_EQ(pGame->nTick, 9);
        EXPECT_EQ(picture(20, 20), kEnemyIndex) << p->pszName << ": the ninth cell";
        EXPECT_EQ(picture(90, 20), Dark()) << p->pszName << ": the old page is gone";
        EXPECT_EQ(picture(20, 80), Dark()) << p->pszName;
        EXPECT_EQ(picture(20, 140), Dark()) << p->pszName << ": no third row";
        ExpectHeading(p->pszName);
    }
}

struct FAILCASE {
    const char* pszName;
    bool bClearSong;     // Clear.Mid present
    bool bSecondStage;   // the list has a stage after the first
    // 0 leaves the frame unchecked: without a next stage the failure comes after the fade, and the
    // test does not fix how long that takes.
    int nFrames;         // the frame that returns 0
    const char* pszText; // its message
};

TEST_F(TallyTest, AMissingClearSongOrNoFurtherStageEndsTheProgramWithItsMessage) {
    const FAILCASE aCase[] = {
        {"no Clear.Mid", false, true, 1, "ClearMid 파일을 읽을 수 없습니다."},
        {"no next stage", true, false, 0, "더 이상 스테이지가 없습니다."},
    };
    for (const FAILCASE& c : aCase) {
        UseProfile(&gProfile640);
        if (!c.bClearSong) {
            // The cache has to be reset as well, or the song's remembered path could outlive the
            // file.
            std::remove((pDir->Path() + "/Clear.Mid").c_str());
            ResetDataPathCache();
        }
        // An empty name ends the stage list, so stage 1 becomes the last.
        if (!c.bSecondStage)
            pGame->aszStage[2][0] = 0;
        EndStage();
        int nFrames = 0, nResult = 1;
        while (nResult == 1 && nFrames < 1000) {
            nResult = Work();
            ++nFrames;
        }
        EXPECT_EQ(nResult, 0) << c.pszName;
        if (c.nFrames) {
            EXPECT_EQ(nFrames, c.nFrames) << c.pszName;
        }
        EXPECT_EQ(Messages(), std::vector<std::string>{c.pszText}) << c.pszName;
        bool bCaption = false;
        for (const auto& e : headless::Events())
            bCaption |= e.find("\"caption\":\"스크립트 에러\"") != std::string::npos;
        EXPECT_TRUE(bCaption) << c.pszName;
        // Dress() does not write this file, only SetUp() does, so it is put back here for the next
        // case.
        pDir->Write("Clear.Mid", "MThd");
        ResetDataPathCache();
    }
}

// Enemies still flying when the stage ended, in the first and the last slot, are gone when the
// next stage begins.
TEST_F(TallyTest, EnemiesLeftWhenTheStageEndsAreRemovedBeforeTheNextStage) {
    CENEMYDEF* pDef = Define(0, 1, 0);
    EndStage();
    for (int nSlot : {0, 49}) {
        pGame->apEnemy[nSlot]->pDef = pDef;
        pGame->apEnemy[nSlot]->bActive = 1;
    }
    int nFrames = 0;
    while (!pGame->bPlay) {
        ASSERT_EQ(Work(), 1);
        ASSERT_LT(++nFrames, 1000);
    }
    EXPECT_EQ(pGame->nStageNo, 2);
    EXPECT_EQ(pGame->apEnemy[0]->bActive, 0);
    EXPECT_EQ(pGame->apEnemy[GAME_ENEMIES - 1]->bActive, 0);
}

// In the 640 x 480 profile the tally picture covers the play field shifted 20 rows up: the last
// 20 rows of the play picture below it are blanked with the rest of the screen.
TEST_F(TallyTest, TheTallyPictureIsTheFieldsSizeAndTheRowsBelowItAreBlank) {
    EndStage();
    ASSERT_EQ(Work(), 1);
    headless::SCREENVIEW v = headless::Visible();
    auto at = [&](int x, int y) { return v.pPixels[y * v.nW + x]; };
    for (int x : {160, 300, 479}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(at(x, 119), 0) << "above the tally";
        EXPECT_EQ(at(x, 120), Dark());
        EXPECT_EQ(at(x, 319), Dark());
        EXPECT_EQ(at(x, 320), 0) << "not the play picture";
        EXPECT_EQ(at(x, 339), 0);
    }
    EXPECT_EQ(at(159, 200), 0);
    EXPECT_EQ(at(480, 200), 0);
    int nLeft = 0;
    for (int y = 320; y < 340; ++y)
        for (int x = 160; x < 480; ++x)
            nLeft += at(x, y) != 0;
    EXPECT_EQ(nLeft, 0);
    // Later frames show the same picture at the same place, and nothing comes back below it.
    ASSERT_EQ(Work(), 1);
    ASSERT_EQ(pGame->nWave, TALLY_COUNT);
    EXPECT_EQ(at(300, 319), Dark());
    EXPECT_EQ(at(300, 330), 0);
}

// Sword, missile and defence bonuses at the top of their 16-bit range stay there.
TEST_F(TallyTest, ARaiseAtTheTopOfItsRangeStaysThere) {
    // One more than 32767 does not fit in a short, so a plain increment would not keep these
    // values. The other six are compared too and must not move either.
    const HEROVALUES kTop = {32767, 32767, 32767, 10, 100, 30, 50, 0, 7};
    CHERO* pHero = BindHero();
    // These three remainders pick the sword, the missile and the defence bonus.
    for (int nRemainder : {0, 1, 2}) {
        SCOPED_TRACE(nRemainder);
        SetValues(pHero, kTop);
        Define(0, 1, 1);
        EndStage();
        SeedForRemainder(nRemainder);
        for (int n = 1; n <= 5; ++n)
            ASSERT_EQ(Work(), 1);
        ASSERT_EQ(pGame->nTick, 1);
        EXPECT_TRUE(ValuesOf(pHero) == kTop);
    }
}

} // namespace
