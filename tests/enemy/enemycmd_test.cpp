/*
 * Feeds enemy commands their argument bytes and checks what they leave in the definition slots,
 * the move programmes and the enemies on the field. Most tests write the bytes to a file, open it
 * as a script and call EnemyCommand directly, with kind 2 for a property and kind 3 for a method;
 * the last one compiles source text and runs it. A refused command still returns 1 so that the
 * script goes on, while a pack that cannot be read returns 0. Several tests also check how far the
 * script was read, since the next command starts where the last argument ended.
 */
#include "enemy_fixture.h"

#include "platform/headless/headless.h"
#include "script/kwi.h"
#include "support/script_args.h"

#include <cstring>

namespace {

// After a create the slot holds a new object, so tests look it up with Def() and set the fixture's
// pDef anew where it is needed again.
class EnemyCommandTest : public EnemyTest {
  protected:
    // Runs one enemy command on the argument bytes (followed by bytes no member reads).
    int Run(int nKind, int nMember, const ARGS& args, long* pnRead = nullptr, int nObject = 0) {
        // The spare bytes let a read that goes too far succeed and show up in the position,
        // instead of stopping at the end of the file.
        pDir->Write("args.bin", args.s + std::string(8, '\x7F'));
        ResetDataPathCache();
        CSCRIPT script;
        EXPECT_TRUE(script.Open("args.bin", pGame->pKWI));
        int nResult = pGame->EnemyCommand(&script, nObject, nKind, nMember);
        // A seek by 0 from the current position moves nothing and returns the offset, which is the
        // number of bytes read. It has to come before Close gives up the handle.
        if (pnRead)
            *pnRead = _llseek(script.hFile, 0, FILE_CURRENT);
        script.Close();
        return nResult;
    }
    int Method(int nMember, const ARGS& args = ARGS(), int nObject = 0) {
        return Run(3, nMember, args, nullptr, nObject);
    }
    int Messages() {
        int n = 0;
        for (const auto& e : headless::Events())
            n += e.find("\"messagebox\"") != std::string::npos;
        return n;
    }
    CENEMYDEF* Def(int n = 0) { return pGame->apEnemyDef[n]; }
};

TEST_F(EnemyCommandTest, CreatePutsAFreshDefinitionInTheSlot) {
    ASSERT_EQ(Method(0, ARGS(), 3), 1);
    CENEMYDEF* p = Def(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nLeft, -100);
    EXPECT_EQ(p->nTop, -100);
    EXPECT_EQ(p->nBound3, 1024);
    EXPECT_EQ(p->nBottom, 300);
    // A length of -1 marks a programme that was not begun; one begun but still empty has length 0.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(p->GetListLen(i), -1);
        EXPECT_EQ(p->GetShotType(i)->bUsed, 0);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p->anAniDir[i], -1);
    EXPECT_EQ(p->szEnemyName[0], 0);
    EXPECT_EQ(p->pHitTable, nullptr);
    EXPECT_EQ(p->apAni[0], nullptr);
    // Every other field starts at 0.
    const int anZero[] = {p->nHpMax,   p->nAttack,  p->nDefence, p->nReward, p->nCentreX,
                          p->nCentreY, p->nSpawned, p->nKilled,  p->bBoss,   p->bFaceMove,
                          p->nAniWait, p->nAniMove, p->nAniFire, p->nAniHit, p->nAniDie};
    for (size_t i = 0; i < std::size(anZero); ++i)
        EXPECT_EQ(anZero[i], 0) << "field " << i;
}

TEST_F(EnemyCommandTest, CreateOverALiveDefinitionRemovesItsEnemiesFirst) {
    Programme({{kEntryStand, 0, 0, 0}});
    CENEMY* p = SpawnAt(50, 50);
    Enemy(1)->pDef = pDef; // an enemy removed earlier still points at it
    // The create replaces the object that both enemies point at. Active or not, each must lose its
    // pointer, or it would refer to a definition that is gone.
    ASSERT_EQ(Method(0), 1);
    EXPECT_EQ(Def()->nHpMax, 0) << "a new definition";
    pDef = nullptr;
    EXPECT_EQ(p->bActive, 0);
    EXPECT_EQ(p->pDef, nullptr);
    EXPECT_EQ(Enemy(1)->pDef, nullptr);
    EXPECT_EQ(Step(p), STEP_NONE);
}

TEST_F(EnemyCommandTest, PropertiesSetTheirFields) {
    struct CASE {
        int nMember;
        ARGS args;
        int CENEMYDEF::*pInt;
        short CENEMYDEF::*pShort;
        signed char CENEMYDEF::*pChar;
        int nValue;
    };
    // Each row sets the one member pointer that matches its field's type. The width read from the
    // script is checked too: 2 bytes for a Short, 4 for a Long, 1 for a Char.
    const CASE cases[] = {
        {0, ARGS().Short(345), nullptr, &CENEMYDEF::nHpMax, nullptr, 345},
        {1, ARGS().Short(-7), nullptr, &CENEMYDEF::nAttack, nullptr, -7},
        {2, ARGS().Short(12), nullptr, &CENEMYDEF::nDefence, nullptr, 12},
        {3, ARGS().Long(100000), &CENEMYDEF::nReward, nullptr, nullptr, 100000},
        {4, ARGS().Char(3), nullptr, nullptr, &CENEMYDEF::nAniWait, 3},
        {5, ARGS().Char(4), nullptr, nullptr, &CENEMYDEF::nAniMove, 4},
        {6, ARGS().Char(5), nullptr, nullptr, &CENEMYDEF::nAniFire, 5},
        {7, ARGS().Char(6), nullptr, nullptr, &CENEMYDEF::nAniHit, 6},
        {8, ARGS().Char(7), nullptr, nullptr, &CENEMYDEF::nAniDie, 7},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.nMember);
        long nRead = 0;
        ASSERT_EQ(Run(2, c.nMember, c.args, &nRead), 1);
        EXPECT_EQ(nRead, static_cast<long>(c.args.s.size()));
        if (c.pInt) {
            EXPECT_EQ(Def()->*c.pInt, c.nValue);
        }
        if (c.pShort) {
            EXPECT_EQ(Def()->*c.pShort, c.nValue);
        }
        if (c.pChar) {
            EXPECT_EQ(Def()->*c.pChar, c.nValue);
        }
    }
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Run(2, 9 + i, ARGS().Char(10 + i)), 1);
        EXPECT_EQ(Def()->anAniDir[i], 10 + i);
    }
}

TEST_F(EnemyCommandTest, NameKeepsNineteenBytes) {
    ASSERT_EQ(Run(2, 13, ARGS().Str("abcdefghijklmnopqrstuvwxy")), 1);
    EXPECT_STREQ(Def()->szEnemyName, "abcdefghijklmnopqrs");
    // Position 5 held the f of the longer name; a plain string copy of ab would end at position 2
    // and leave it there.
    ASSERT_EQ(Run(2, 13, ARGS().Str("ab")), 1);
    EXPECT_STREQ(Def()->szEnemyName, "ab");
    EXPECT_EQ(Def()->szEnemyName[5], 0) << "the old name is cleared";
}

TEST_F(EnemyCommandTest, UnknownMembersAndMissingSlotsReadWhatTheyShould) {
    struct CASE {
        const char* pszName;
        int nKind, nMember, nObject;
        ARGS args;
        long nRead;
    };
    // An unknown member reads nothing. A known member on a missing slot still reads its arguments,
    // so that the script stays in step: two Shorts, a Char, a Short and a Char make 8 bytes, and x
    // and y with their closing zeros make 4.
    const CASE cases[] = {
        {"property 14", 2, 14, 0, ARGS().Short(5), 0},
        {"method 20", 3, 20, 0, ARGS().Short(5), 0},
        {"object 20", 2, 0, 20, ARGS().Short(5), 2},
        {"empty slot", 3, 14, 5, ARGS().Short(1).Short(1).Char(1).Short(0).Char(0), 8},
        {"empty slot, packs", 3, 1, 5, ARGS().Str("x").Str("y"), 4},
        {"negative object", 3, 2, -1, ARGS().Short(1).Short(2).Short(3).Short(4), 8},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszName);
        long nRead = -1;
        EXPECT_EQ(Run(c.nKind, c.nMember, c.args, &nRead, c.nObject), 1);
        EXPECT_EQ(nRead, c.nRead);
    }
    EXPECT_EQ(Def(5), nullptr);
    EXPECT_EQ(Def()->nHpMax, 100);
    EXPECT_EQ(Enemy()->bActive, 0);
}

TEST_F(EnemyCommandTest, ProgrammeEntriesFromTheirMethods) {
    struct CASE {
        int nMember;
        ARGS args;
        MOVEENTRY e;
    };
    // Move directions follow the digits of a numeric keypad, with y growing downward: 7 is up and
    // left, 3 down and right, while 0, 5, 10 and -3 stand still. A goto takes x, y and radius but
    // stores the radius first. 1100 and 1003 are stored undrawn, because goto and switch draw
    // while they run.
    const CASE cases[] = {
        {5, ARGS().Char(12), {ENTRY_SPEED, 12, 0, 0}},
        {6, ARGS().Char(9).Short(30), {ENTRY_MOVE, 30, 1, -1}},
        {6, ARGS().Char(1).Short(4), {ENTRY_MOVE, 4, -1, 1}},
        {6, ARGS().Char(2).Short(4), {ENTRY_MOVE, 4, 0, 1}},
        {6, ARGS().Char(3).Short(4), {ENTRY_MOVE, 4, 1, 1}},
        {6, ARGS().Char(4).Short(4), {ENTRY_MOVE, 4, -1, 0}},
        {6, ARGS().Char(6).Short(4), {ENTRY_MOVE, 4, 1, 0}},
        {6, ARGS().Char(7).Short(4), {ENTRY_MOVE, 4, -1, -1}},
        {6, ARGS().Char(8).Short(4), {ENTRY_MOVE, 4, 0, -1}},
        {6, ARGS().Char(10).Short(8), {ENTRY_MOVE, 8, 0, 0}},
        {6, ARGS().Char(5).Short(8), {ENTRY_MOVE, 8, 0, 0}},
        {6, ARGS().Char(0).Short(8), {ENTRY_MOVE, 8, 0, 0}},
        {6, ARGS().Char(-3).Short(8), {ENTRY_MOVE, 8, 0, 0}},
        {7, ARGS().Short(200).Short(1100).Char(6), {ENTRY_GOTO, 6, 200, 1100}},
        {8, ARGS().Short(-20).Short(5), {ENTRY_CHASE, 0, -20, 5}},
        {9, ARGS().Char(1), {ENTRY_DASH, 1, 0, 0}},
        {10, ARGS().Short(1000), {ENTRY_WAIT, 1000, 0, 0}},
        {11, ARGS().Char(2).Short(150), {ENTRY_CLOSE_ATTACK, 2, 0, 150}},
        {12, ARGS().Char(3).Char(2).Short(80), {ENTRY_FIRE, 3, 2, 80}},
        {13, ARGS(), {ENTRY_RESTART, 0, 0, 0}},
        {18, ARGS().Short(1003), {ENTRY_SWITCH, 1003, 0, 0}},
    };
    // Entries go to the programme begun last, so row i becomes entry i of programme 4.
    ASSERT_EQ(Method(3, ARGS().Char(4)), 1);
    for (const CASE& c : cases)
        ASSERT_EQ(Method(c.nMember, c.args), 1);
    ASSERT_EQ(Def()->GetListLen(4), static_cast<int>(std::size(cases)));
    const MOVEENTRY* pList = Def()->GetList(4);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pList[i].bType, cases[i].e.bType);
        EXPECT_EQ(pList[i].nArg1, cases[i].e.nArg1);
        EXPECT_EQ(pList[i].nArg2, cases[i].e.nArg2);
        EXPECT_EQ(pList[i].nArg3, cases[i].e.nArg3);
    }
    EXPECT_EQ(pList[std::size(cases)].bType, ENTRY_END) << "the rest reads as end entries";
}

// 1500 asks for a draw modulo 500: 68 % 500 = 68. The result is stored in the entry, so repeated
// runs wait equally long, and 6151 as the next draw shows that 1000 took none.
TEST_F(EnemyCommandTest, RandomWaitIsDrawnOnceWhenBuilt) {
    ASSERT_EQ(Method(3, ARGS().Char(0)), 1);
    // Seed 9 draws 68, then 6151.
    GameSrand(9);
    ASSERT_EQ(Method(10, ARGS().Short(1500)), 1);
    ASSERT_EQ(Method(10, ARGS().Short(1000)), 1);
    EXPECT_EQ(Def()->GetList(0)[0].nArg1, 68);
    EXPECT_EQ(Def()->GetList(0)[1].nArg1, 1000) << "1000 itself is a plain wait";
    EXPECT_EQ(GameRand(), 6151);
}

TEST_F(EnemyCommandTest, EntriesWithoutABegunProgrammeAreDropped) {
    ASSERT_EQ(Method(0), 1);
    pDef = Def();
    ASSERT_EQ(Method(5, ARGS().Char(3)), 1);
    EXPECT_EQ(Def()->GetListLen(0), -1);
    // Both numbers lie outside 0 to 9, so no programme is open and the speed entry that follows
    // has nowhere to go.
    Def()->BeginList(10);
    Def()->BeginList(-1);
    EXPECT_EQ(Def()->nCurList, -1) << "a refused number leaves no programme open";
    ASSERT_EQ(Method(5, ARGS().Char(3)), 1);
    EXPECT_EQ(Def()->GetList(0), nullptr);
}

// Beginning programme 2 again sets its length to 0 and turns the old speed entry back into an end
// entry, so nothing of the earlier programme can run.
TEST_F(EnemyCommandTest, BeginListAgainStartsTheProgrammeOver) {
    ASSERT_EQ(Method(3, ARGS().Char(2)), 1);
    ASSERT_EQ(Method(5, ARGS().Char(3)), 1);
    ASSERT_EQ(Method(3, ARGS().Char(2)), 1);
    EXPECT_EQ(Def()->GetListLen(2), 0);
    EXPECT_EQ(Def()->GetList(2)[0].bType, ENTRY_END);
}

TEST_F(EnemyCommandTest, DefinitionMethodsSetTheirFields) {
    ASSERT_EQ(Method(2, ARGS().Short(-5).Short(-6).Short(700).Short(250)), 1);
    EXPECT_EQ(Def()->nLeft, -5);
    EXPECT_EQ(Def()->nTop, -6);
    EXPECT_EQ(Def()->nBound3, 700);
    EXPECT_EQ(Def()->nBottom, 250);
    ASSERT_EQ(Method(15, ARGS().Char(9).Char(3).Char(10).Short(45)), 1);
    const SHOTTYPE* t = Def()->GetShotType(9);
    EXPECT_EQ(t->bUsed, 1);
    EXPECT_EQ(t->nAni, 3);
    EXPECT_EQ(t->nPattern, 10);
    EXPECT_EQ(t->nSpeed, 45);
    long nRead = 0;
    // The last shot type is 9. The 1 + 1 + 1 + 2 = 5 bytes are read before the refusal, which
    // keeps the next command aligned.
    ASSERT_EQ(Run(3, 15, ARGS().Char(10).Char(3).Char(1).Short(45), &nRead), 1);
    EXPECT_EQ(nRead, 5) << "shot type 10 is refused after its arguments";
    EXPECT_EQ(Def()->GetShotType(10), nullptr);
    ASSERT_EQ(Method(16, ARGS().Short(4).Short(-9)), 1);
    EXPECT_EQ(Def()->nCentreX, 4);
    EXPECT_EQ(Def()->nCentreY, -9);
    ASSERT_EQ(Method(17), 1);
    EXPECT_EQ(Def()->bBoss, 1);
    ASSERT_EQ(Method(19), 1);
    EXPECT_EQ(Def()->bFaceMove, 1);
}

TEST_F(EnemyCommandTest, PacksThatCannotBeReadStopTheRunWithTheirMessage) {
    struct CASE {
        const char *pszSpr, *pszAni;
        long nRead;
        const char* pszMessage; // UTF-8
    };
    // Each pack is tried before the next name is read: a bad first name stops the script after 9
    // bytes, eight characters and a zero, and a bad second name after 8 + 9 = 17.
    const CASE cases[] = {
        {"None.Spr", "Foe.Ani", 9, "None.Spr 스프라이트 파일을 읽을 수가 없습니다"},
        {"Foe.Spr", "None.Ani", 17, "None.Ani 애니메이션 파일을 읽을 수가 없습니다"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszSpr);
        int nBoxes = Messages();
        long nRead = 0;
        EXPECT_EQ(Run(3, 1, ARGS().Str(c.pszSpr).Str(c.pszAni), &nRead), 0);
        EXPECT_EQ(nRead, c.nRead);
        EXPECT_EQ(Messages(), nBoxes + 1);
        EXPECT_NE(headless::Events().back().find(c.pszMessage), std::string::npos)
            << headless::Events().back();
    }
    ASSERT_EQ(Method(0), 1);
    ASSERT_EQ(Method(1, ARGS().Str("Foe.Spr").Str("Foe.Ani")), 1);
    ASSERT_NE(Def()->apAni[kAniRight], nullptr);
    EXPECT_EQ(Def()->apAni[kAniRight + 1], nullptr);
    ASSERT_NE(Def()->pHitTable, nullptr);
    EXPECT_EQ(Def()->pHitTable->nCount, 2);
    pDef = Def();
}

// The arguments are x, y, the group's size, the spacing of the waits and the programme. Waits go
// by member, not by slot: slots 0, 2 and 3 get 0, 20 and 40 although slot 1 is passed over.
TEST_F(EnemyCommandTest, GroupSpawnFillsFreeSlotsWithWaitsSpacedApart) {
    Programme({{kEntryStand, 0, 0, 0}});
    Programme({{kEntryStand, 0, 0, 0}}, 3);
    ASSERT_EQ(Enemy(1)->Spawn(0, 0, pDef, 0, 0), 1); // slot 1 is taken
    ASSERT_EQ(Method(14, ARGS().Short(40).Short(60).Char(3).Short(20).Char(3)), 1);
    const int anSlot[] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) {
        CENEMY* p = Enemy(anSlot[i]);
        SCOPED_TRACE(i);
        EXPECT_EQ(p->bActive, 1);
        EXPECT_EQ(p->nX10, 400);
        EXPECT_EQ(p->nY10, 600);
        EXPECT_EQ(p->nWait, 20 * i);
        EXPECT_EQ(p->pList, pDef->GetList(3));
    }
    EXPECT_EQ(Enemy(4)->bActive, 0);
    EXPECT_EQ(pDef->nSpawned, 4);
}

// The first member draws both coordinates: 1300 gives 48, and 1100 gives 96 - 11 = 85. Neither is
// above 1000 any more, so the second member takes them as they are.
TEST_F(EnemyCommandTest, GroupSpawnDrawsARandomPlaceOnceForTheGroup) {
    Programme({{kEntryStand, 0, 0, 0}});
    // Seed 3 draws 48, 7196, 9294, 9091, then 7031, 23577, 17702, 23503, 27217, 12168, 5409,
    // 28233 for the first member's eight animations and 2023, 17152, 21578, 2399, 23863, ... for
    // the second's: x = 48 % 300; y = 7196 % 100 = 96, and 9294 is even, so 9091 % 20 = 11 is
    // taken off.
    GameSrand(3);
    ASSERT_EQ(Method(14, ARGS().Short(1300).Short(1100).Char(2).Short(5).Char(0)), 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Enemy(i)->nX10, 480);
        EXPECT_EQ(Enemy(i)->nY10, 850);
    }
    // Each animation starts at its draw modulo its cycle, in the order of the slots: firing
    // 12 ticks, attack 2, hit 4, dying 2.
    const int anTick[2][4] = {{9, 0, 3, 1}, {4, 0, 3, 1}};
    // A member's second draw goes to the firing animation: 23577 % 12 = 9 for the first and 17152
    // % 12 = 4 for the second. The ticks thus also show how many draws the place took, since one
    // more would shift them.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Enemy(i)->apAni[kAniFire]->nTick, anTick[i][0]);
        EXPECT_EQ(Enemy(i)->apAni[kAniAttack]->nTick, anTick[i][1]);
        EXPECT_EQ(Enemy(i)->apAni[kAniHit]->nTick, anTick[i][2]);
        EXPECT_EQ(Enemy(i)->apAni[kAniDie]->nTick, anTick[i][3]);
    }
}

// 58 + 19 = 77 gives 770 tenths. The firing animation takes the second of the clones' draws, 5206
// % 12 = 10.
TEST_F(EnemyCommandTest, GroupSpawnShiftsDownwardWhenTheSideIsOdd) {
    Programme({{kEntryStand, 0, 0, 0}});
    // Seed 6 draws 58, 6673, 30119, 15745, 5206: y = 58 % 100, and 6673 is odd, so
    // 30119 % 20 = 19 is added; x stays as given. The clones go on with 15745 and 5206.
    GameSrand(6);
    ASSERT_EQ(Method(14, ARGS().Short(40).Short(1100).Char(1).Short(0).Char(0)), 1);
    EXPECT_EQ(Enemy(0)->nX10, 400);
    EXPECT_EQ(Enemy(0)->nY10, 770);
    EXPECT_EQ(Enemy(0)->apAni[kAniFire]->nTick, 10);
}

// A refused slot leaves the drawn value as the new coordinate: 32767 became 3304, so the next draw
// is taken modulo 3304 - 1000 = 2304. 1309 is above 1000 too but is used as it stands, because
// slot 1 accepts and the group of one is complete.
TEST_F(EnemyCommandTest, GroupSpawnDrawsAgainForEachSlotWhileThePlaceStaysAboveAThousand) {
    Programme({{kEntryStand, 0, 0, 0}});
    ASSERT_EQ(Enemy(0)->Spawn(0, 0, pDef, 0, 0), 1); // slot 0 is taken
    // Seed 1000 draws 3304, 8221, 26849, 14038: slot 0 is offered x = 3304 % 31767 and
    // refuses; x is still above 1000, so slot 1 is offered 8221 % 2304 = 1309. Its clones
    // draw 26849 and 14038.
    GameSrand(1000);
    ASSERT_EQ(Method(14, ARGS().Short(32767).Short(60).Char(1).Short(0).Char(0)), 1);
    EXPECT_EQ(Enemy(1)->nX10, 13090);
    EXPECT_EQ(Enemy(1)->nY10, 600);
    EXPECT_EQ(Enemy(1)->apAni[kAniFire]->nTick, 10);
}

// A count of 0, a programme 6 that does not exist and a programme -1 put nothing on the field, yet
// the command returns 1 and the script goes on.
TEST_F(EnemyCommandTest, GroupSpawnRefusals) {
    Programme({{kEntryStand, 0, 0, 0}});
    EXPECT_EQ(Method(14, ARGS().Short(1).Short(1).Char(0).Short(0).Char(0)), 1);
    EXPECT_EQ(Method(14, ARGS().Short(1).Short(1).Char(2).Short(0).Char(6)), 1);
    EXPECT_EQ(Method(14, ARGS().Short(1).Short(1).Char(2).Short(0).Char(-1)), 1);
    EXPECT_EQ(Enemy()->bActive, 0);
    EXPECT_EQ(pDef->nSpawned, 0);
    // The direct spawns take the whole field, and the count of 50 afterwards shows that none of
    // the three got a slot.
    for (CENEMY* p : pGame->apEnemy)
        ASSERT_EQ(p->Spawn(0, 0, pDef, 0, 0), 1);
    EXPECT_EQ(Method(14, ARGS().Short(1).Short(1).Char(3).Short(0).Char(0)), 1)
        << "a full field drops the group";
    EXPECT_EQ(pDef->nSpawned, 50);
}

// The create has to come first in the script, because the later commands would have no effect on
// an empty slot. The two spawned enemies take slots 0 and 1, with waits of 0 and 10.
TEST_F(EnemyCommandTest, CompiledEnemyScriptDefinesAndSpawns) {
    TempDir dir;
    MakeScripts(dir, "entry 적설정 {\n"
                     "    적[2].생성();\n"
                     "    적[2].그림(\"Foe.Spr\", \"Foe.Ani\");\n"
                     "    적[2].최대체력 = 30;\n"
                     "    적[2].이름 = \"박쥐\";\n"
                     "    적[2].이동목록(1);\n"
                     "    적[2].속도(20);\n"
                     "    적[2].이동(6, 3);\n"
                     "    적[2].출현(50, 60, 2, 10, 1);\n"
                     "}\n");
    ASSERT_EQ(LoadScripts(pGame, dir), 1);
    ASSERT_EQ(RunEntry(pGame, dir, "적설정"), 1);
    CENEMYDEF* p = Def(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nHpMax, 30);
    // The name is held in code page 949, so the expected text is converted before the comparison.
    EXPECT_EQ(std::string(p->szEnemyName), Cp949("박쥐"));
    EXPECT_EQ(p->GetListLen(1), 2);
    EXPECT_EQ(Enemy(0)->pDef, p);
    EXPECT_EQ(Enemy(1)->nWait, 10);
    EXPECT_EQ(Enemy(0)->nHp, 30);
    // Slot 0 has no wait and acts at once: the first step sets speed 20 and the second moves right
    // by it, 500 + 20 = 520.
    EXPECT_EQ(Step(), STEP_NORMAL);
    EXPECT_EQ(Step(), STEP_NORMAL);
    EXPECT_EQ(Enemy()->nX10, 520);
}

} // namespace
