/*
 * Runs small scripts against a bare game and checks what their character commands leave in CHERO.
 * Run compiles a body into an entry, loads the folder and executes it; a test then looks at
 * character slot 0 through Hero and at the reports through Messages. The game outlives a single
 * Run, so a body that needs a fresh character begins with 생성. Statements placed after a skipped or
 * cut operand show that the interpreter still reads the script in step.
 */
#include "hero/hero.h"
#include "hero/hero_fixture.h"
#include "script/kwi.h"
#include "support/script_fixture.h"

namespace {

using namespace herotest;

class CharacterCommandTest : public HeroPackGameTest {
  protected:
    // Compiles the entry body (UTF-8) as entry T with character object 잔벨 = 0, and runs it.
    int Run(const std::string& sBody) {
        MakeScripts(dir, "인물 잔벨 = 0;\nentry T {\n" + sBody + "\n}\n");
        EXPECT_EQ(LoadScripts(pGame, dir), 1);
        // Cleared after loading, so that Messages() holds what this run alone reported; the pack
        // failure test expects exactly one message from each of its runs.
        headless::ClearEvents();
        return RunEntry(pGame, dir, "T");
    }
    CHERO* Hero() { return pGame->apChar[0]; }
};

TEST_F(CharacterCommandTest, PropertiesStoreTheirFieldsAndUnusedOnesOnlyConsume) {
    // The two raw words carry no operand. The aim point after them is stored correctly only if
    // nothing beyond the words was consumed.
    ASSERT_EQ(Run(R"(
        잔벨.생성();
        잔벨.이름 = "잔벨";
        잔벨.레벨 = 4;
        잔벨.경험치 = 70000;
        잔벨.다음경험치 = 90000;
        잔벨.체력 = 11;
        잔벨.최대체력 = 12;
        잔벨.성장 = 13;
        잔벨.마력 = 14;
        잔벨.최대마력 = 15;
        잔벨.미사용9 = 99;
        잔벨.기력 = 16;
        잔벨.최대기력 = 17;
        잔벨.미사용12 = 99;
        잔벨.속도 = 5;
        잔벨.검 = 18;
        잔벨.미사일 = 19;
        잔벨.특수기1비용 = 21;
        잔벨.특수기2비용 = 22;
        잔벨.특수기3비용 = 23;
        잔벨.특수기4비용 = 24;
        잔벨.미사용20 = 99;
        word(2, 4, 0, 21);
        word(2, 4, 0, 300);
        잔벨.조준점(-6, 9);
    )"),
              1);
    CHERO* p = Hero();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->szName), Cp949("잔벨"));
    EXPECT_EQ(p->nLevel, 4);
    // 70000 and 90000 do not fit in 16 bits, so a short operand would spoil them.
    EXPECT_EQ(p->nExp, 70000);
    EXPECT_EQ(p->nExpNext, 90000);
    const std::vector<int> aGot = {p->nHp,       p->nHpMax,    p->nGrowth,   p->nMp,
                                   p->nMpMax,    p->nGp,       p->nGpMax,    p->nSpeed,
                                   p->nSword,    p->nMissile,  p->anCost[0], p->anCost[1],
                                   p->anCost[2], p->anCost[3], p->nAimX,     p->nAimY};
    EXPECT_EQ(aGot,
              (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 5, 18, 19, 21, 22, 23, 24, -6, 9}));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CharacterCommandTest, LongNameKeepsWholeCharactersWithinThirtyOneBytes) {
    // 30 ASCII bytes and a Hangul character: the character would need bytes 31 and 32.
    std::string sName(30, 'a');
    // The hit points set after the long string show that its whole operand is consumed, although
    // only 30 bytes are kept.
    ASSERT_EQ(Run("잔벨.생성();\nword(2, 4, 0, 0) string \"" + sName + "가나\";\n잔벨.체력 = 3;"),
              1);
    EXPECT_EQ(std::string(Hero()->szName), sName);
    EXPECT_EQ(Hero()->nHp, 3);
    // With ASCII the 31st byte is usable: b is kept, c and d are dropped.
    ASSERT_EQ(Run("잔벨.생성();\nword(2, 4, 0, 0) string \"" + sName + "bcd\";"), 1);
    EXPECT_EQ(std::string(Hero()->szName), sName + "b");
}

TEST_F(CharacterCommandTest, CreateReplacesTheCharacterAndItsStageBinding) {
    ASSERT_EQ(Run("잔벨.생성();\n잔벨.체력 = 50;"), 1);
    CHERO* pOld = Hero();
    pGame->apHero[0] = pOld;
    ASSERT_EQ(Run("잔벨.생성();"), 1);
    EXPECT_NE(Hero(), nullptr);
    // A new object can land at the old address, so hit points of 0 instead of 50 are what tells
    // the two apart.
    EXPECT_EQ(Hero()->nHp, 0);
    EXPECT_EQ(pGame->apHero[0], Hero());
}

TEST_F(CharacterCommandTest, LoadPacksFillsTheAnimationsAndTheTable) {
    ASSERT_EQ(Run("잔벨.생성();\n잔벨.그림(\"Hero.Spr\", \"Hero.Ani\");"), 1);
    EXPECT_NE(Hero()->apAni[0], nullptr);
    EXPECT_NE(Hero()->apAni[28], nullptr);
    EXPECT_NE(Hero()->pHitTable, nullptr);
}

TEST_F(CharacterCommandTest, PackFailuresNameTheFileAndStopTheRun) {
    struct CASE {
        const char* pszSpr;
        const char* pszAni;
        const char* pszNamed;
    };
    const CASE aCase[] = {
        {"None.Spr", "Hero.Ani", "None.Spr"},
        {"Hero.Spr", "None.Ani", "None.Ani"},
        {"Hero.Spr", "Hero.Spr", "Hero.Spr"}, // a sprite pack read as animations
    };
    for (const CASE& c : aCase) {
        SCOPED_TRACE(c.pszNamed);
        EXPECT_EQ(Run(std::string("잔벨.생성();\n잔벨.그림(\"") + c.pszSpr + "\", \"" + c.pszAni +
                      "\");\n잔벨.체력 = 9;"),
                  0);
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], std::string(c.pszNamed) + " 파일을 읽을 수가 없습니다");
        // The run created the character anew, so 0 means that the assignment after the failed load
        // was not executed.
        EXPECT_EQ(Hero()->nHp, 0);
    }
}

TEST_F(CharacterCommandTest, CommandsOnMissingCharactersKeepTheScriptInStep) {
    // Slot 1 was never created, and slot 7 does not exist.
    ASSERT_EQ(Run(R"(
        잔벨.생성();
        인물[1].체력 = 5;
        인물[1].이름 = "x";
        인물[1].경험치 = 5;
        인물[1].조준점(1, 2);
        word(2, 4, 7, 4) short 5;
        word(3, 4, 7, 0);
        word(3, 4, 7, 2) short 1, short 2;
        word(3, 4, 0, 9);
        잔벨.체력 = 8;
    )"),
              1);
    EXPECT_EQ(pGame->apChar[1], nullptr);
    // Short, int and string operands for the absent characters were all skipped. Had one stayed
    // unread, its bytes would be taken for the next command and this value would not arrive.
    EXPECT_EQ(Hero()->nHp, 8);
    // Loading packs is the exception: without a character it stops the run with one message.
    EXPECT_EQ(Run("인물[1].그림(\"Hero.Spr\", \"Hero.Ani\");"), 0);
    EXPECT_EQ(Messages().size(), 1u);
}

} // namespace
