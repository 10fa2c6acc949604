// A command whose arguments run past the end of the script file does nothing: the run fails and
// what the command would have set keeps its value.
#include "enemy/enemydef.h"
#include "hero/hero.h"
#include "platform/core/backend.h"
#include "shell/random.h"
#include "sprite/anipack.h"
#include "support/folder_fixture.h"
#include "support/game_fixture.h"
#include "script/script.h"
#include "support/script_args.h"
#include "support/script_fixture.h"

#include <fstream>
#include <functional>

namespace {

using CutOffTest = FolderTest<BareGameTest>;

TEST_F(CutOffTest, ACommandCutByTheEndOfTheFileTakesNoEffect) {
    struct CASE {
        const char* pszBody; // the last command is the one cut
        int nCut;            // bytes of its arguments that are missing
        // Looks at the game after the failed run, at the value the cut command would have changed.
        std::function<void(CGAME*)> check;
    };
    // Where an earlier whole command sets a value first, as with "xy" or 9, the check expects that
    // value and so also proves that the run got as far as the cut one. The other cases expect the
    // value the object starts with, such as 300 for nBottom. The commands that create an enemy or
    // a character must run whole, since the checks read those objects.
    const CASE cases[] = {
        {"무대.스테이지(3, \"abcdef\");", 3, [](CGAME* p) { EXPECT_EQ(p->aszStage[3][0], 0); }},
        {"무대.스테이지(3, \"xy\");\n무대.스테이지(3, \"abcdef\");", 7,
         [](CGAME* p) { EXPECT_STREQ(p->aszStage[3], "xy"); }},
        {"무대.스테이지끝(1);\n무대.스테이지끝(10);", 1,
         [](CGAME* p) { EXPECT_EQ(p->bStageEnd, 1); }},
        {"무대.흔들기(9);\n무대.흔들기(7);", 1, [](CGAME* p) { EXPECT_EQ(p->bShake, 9); }},
        {"무대.탄그림(\"Shot.Spr\", \"Shot.Ani\");", 2,
         [](CGAME* p) { EXPECT_EQ(p->pPackTable->pSprPack, nullptr); }},
        {"무대.장식(1, 10, 20, 3, 100);", 1,
         [](CGAME*) { EXPECT_EQ(GameRand(), 38) << "no number was drawn"; }},
        {"적[0].생성();\n적[0].최대체력 = 300;", 1,
         [](CGAME* p) { EXPECT_EQ(p->apEnemyDef[0]->nHpMax, 0); }},
        {"적[0].생성();\n적[0].경계(1, 2, 3, 4);", 1,
         [](CGAME* p) { EXPECT_EQ(p->apEnemyDef[0]->nBottom, 300); }},
        {"적[0].생성();\n적[0].그림(\"Foe.Spr\", \"Foe.Ani\");", 2,
         [](CGAME* p) { EXPECT_EQ(p->apEnemyDef[0]->pSprPack, nullptr); }},
        {"적[0].생성();\n적[0].이름 = \"abcdef\";", 2,
         [](CGAME* p) { EXPECT_EQ(p->apEnemyDef[0]->szEnemyName[0], 0); }},
        {"잔벨.생성();\n잔벨.최대체력 = 300;", 1,
         [](CGAME* p) { EXPECT_EQ(p->apChar[0]->nHpMax, 0); }},
        {"잔벨.생성();\n잔벨.이름 = \"abcdef\";", 2,
         [](CGAME* p) { EXPECT_EQ(p->apChar[0]->szName[0], 0); }},
        {"잔벨.생성();\n잔벨.조준점(5, 6);", 1,
         [](CGAME* p) {
             // Only the end of the second argument is missing. The 5 can be read in full, yet it
             // must not be stored: a command reads all its arguments before it sets anything.
             EXPECT_EQ(p->apChar[0]->nAimX, 0);
             EXPECT_EQ(p->apChar[0]->nAimY, 0);
         }},
        {"잔벨.생성();\n잔벨.그림(\"Hero.Spr\", \"Hero.Ani\");", 2,
         [](CGAME* p) { EXPECT_EQ(p->apChar[0]->pSprPack, nullptr); }},
        {"대화.시작();\n대화.말(\"abcdef\");", 2, [](CGAME* p) { EXPECT_EQ(p->nDlgCount, 0); }},
        {"대화.시작();\n대화.흔들기(3);", 1, [](CGAME* p) { EXPECT_EQ(p->nDlgCount, 0); }},
        {"대화.얼굴팩(\"Face.Tdp\");", 2, [](CGAME* p) { EXPECT_EQ(p->pFacePack, nullptr); }},
        {"대화.글자속도(5);", 1, [](CGAME* p) { EXPECT_EQ(p->nTypeDelay, 1); }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.pszBody) + " cut by " + std::to_string(c.nCut));
        // A fresh game for each case, so no value set by an earlier one can pass for a kept one.
        Restart(&gProfile640);
        pGame->pPackTable = new CANIPACK;
        // Declaring the name as number 0 makes its commands act on apChar[0], the object the
        // checks read.
        MakeScripts(dir, std::string("인물 잔벨 = 0;\nentry T {\n") + c.pszBody + "\n}\n");
        ASSERT_EQ(LoadScripts(pGame, dir), 1);
        // The entry ends the file with its end word; the cut takes that and the last bytes of
        // the command before it.
        std::string s = ReadFile(dir / "Kipo.O");
        // Guards the subtraction below: on a shorter file it would wrap around to a huge length,
        // and substr would return the file uncut.
        ASSERT_GE(s.size(), 4u + c.nCut);
        ASSERT_EQ(s[s.size() - 4] & 7, 1) << "the file ends with the end word";
        dir.Write("Kipo.O", s.substr(0, s.size() - 4 - c.nCut));
        // The file was replaced behind the game's back, so what is remembered about data paths is
        // dropped before the run.
        ResetDataPathCache();
        // Seeded right before the run: 38 is the first number after seed 0, so the case that
        // expects it fails if the command draws one before it finds its arguments cut.
        GameSrand(0);
        headless::ClearEvents();
        // 0 is a failed run. It fails quietly, without a message.
        EXPECT_EQ(RunEntry(pGame, dir, "T"), 0);
        EXPECT_TRUE(Messages().empty());
        c.check(pGame);
    }
}

// Calls the handlers directly with hand-made argument bytes, so no script has to be compiled and
// each file can end at a chosen byte.
TEST_F(CutOffTest, EveryHandlerReportsACutCommandAsFailed) {
    // These numbers only choose the handler in the switch below; they are not passed on to it.
    enum { STAGE, ENEMY, DIALOG, CHARACTER };
    struct CASE {
        int nClass, nKind, nMember;
        // A plain literal ends at its first zero byte when it becomes a string, so arguments that
        // contain one are built with ARGS.
        std::string sBytes; // all the file holds
    };
    // A string starts with its length: "\x06" followed by "abc" promises six bytes and holds
    // three. The literals are split after the length because a hex escape would otherwise take in
    // following letters such as a, b and c as digits. An empty file makes the very first read
    // fail; the other rows stop inside an argument or before the next one.
    const CASE cases[] = {
        {STAGE, 3, 1,
         ARGS().Char(3).s + "\x06"
                            "abc"},
        {STAGE, 3, 2,
         "\x08"
         "Lay"},
        {STAGE, 3, 3, ARGS().Char(0).Short(1).Short(2).Short(3).s},
        {STAGE, 3, 4, ARGS().Char(0).Char(1).Char(2).s},
        {STAGE, 3, 5, ARGS().Char(0).s},
        {STAGE, 3, 6, ARGS().Char(0).Short(1).s},
        {STAGE, 3, 7, ""},
        {STAGE, 3, 8, ARGS().Char(1).Short(1).Short(2).Short(3).s},
        {STAGE, 3, 10,
         "\x05"
         "a"},
        {STAGE, 3, 11, ARGS().Str("a.RGB").s},
        {STAGE, 3, 12, ""},
        {STAGE, 3, 13,
         ARGS().Str("Shot.Spr").s + "\x08"
                                    "Sh"},
        {STAGE, 3, 14, ""},
        {STAGE, 3, 15, ""},
        {ENEMY, 2, 0, "\x01"},
        {ENEMY, 2, 3, "\x01\x02\x03"},
        {ENEMY, 2, 5, ""},
        {ENEMY, 2, 13,
         "\x05"
         "ab"},
        {ENEMY, 3, 1,
         ARGS().Str("Foe.Spr").s + "\x07"
                                   "Fo"},
        {ENEMY, 3, 2, ARGS().Short(1).Short(2).Short(3).s},
        {ENEMY, 3, 3, ""},
        {ENEMY, 3, 14, ARGS().Short(1).Short(2).Char(3).Short(4).s},
        {DIALOG, 3, 1,
         "\x08"
         "Fa"},
        {DIALOG, 3, 4, ""},
        {DIALOG, 3, 5,
         "\x04"
         "a"},
        {DIALOG, 3, 6, "\x01\x02"},
        {DIALOG, 3, 8, ""},
        {DIALOG, 3, 9, "\x01"},
        {DIALOG, 3, 10,
         "\x03"
         "a"},
        {DIALOG, 3, 11, ""},
        {DIALOG, 3, 12, ""},
        {DIALOG, 3, 13, ""},
        {CHARACTER, 2, 0,
         "\x04"
         "a"},
        {CHARACTER, 2, 1, ""},
        {CHARACTER, 2, 2, "\x01\x02"},
        {CHARACTER, 2, 5, "\x01"},
        {CHARACTER, 3, 1,
         ARGS().Str("Hero.Spr").s + "\x08"
                                    "He"},
        {CHARACTER, 3, 2, ARGS().Short(5).s},
    };
    // Enemy and character commands act on number 0 here, so both objects must exist. They serve
    // all the cases, as the game is not restarted in between.
    pGame->apEnemyDef[0] = new CENEMYDEF;
    pGame->apChar[0] = new CHERO;
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.nClass) + " " + std::to_string(c.nKind) + " " +
                     std::to_string(c.nMember));
        dir.Write("cut.bin", c.sBytes);
        ResetDataPathCache();
        // A new object per case, so that the read position and bEof start afresh.
        CSCRIPT script;
        // Opening has to succeed even for the empty files; the failure is expected from the
        // handler's first read.
        ASSERT_TRUE(script.Open("cut.bin", pGame->pKWI));
        headless::ClearEvents();
        // Neither of the handlers' results, so the 0 checked below must come from the call.
        int nResult = -1;
        switch (c.nClass) {
        case STAGE:
            nResult = pGame->StageCommand(&script, 0, c.nKind, c.nMember);
            break;
        case ENEMY:
            nResult = pGame->EnemyCommand(&script, 0, c.nKind, c.nMember);
            break;
        case DIALOG:
            nResult = pGame->DialogCommand(&script, 0, c.nKind, c.nMember);
            break;
        default:
            nResult = pGame->CharacterCommand(&script, 0, c.nKind, c.nMember);
            break;
        }
        EXPECT_EQ(nResult, 0);
        // Shows that the handler failed because the data ran out. A kind or member number it does
        // not know could also give 0, but without reading to the end.
        EXPECT_EQ(script.bEof, 1);
        EXPECT_TRUE(Messages().empty());
    }
}

} // namespace
