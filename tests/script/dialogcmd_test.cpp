/*
 * Runs dialogue commands as compiled scripts and checks the list they leave in the game object;
 * playback is touched in one test, with a single step. Run() compiles the statements into one
 * entry, loads the result and runs it, returning 1 for a finished run and 0 for one that a command
 * stopped. A list is begun, filled and closed by separate commands, with nDlgCount as the write
 * position and -1 meaning that no list is begun. Some tests write commands as raw words, to get
 * past the compiler's own checks or to send members the dialogue class does not know.
 */
#include "script/dialog.h"
#include "support/folder_fixture.h"
#include "support/game_fixture.h"
#include "support/pack_fixture.h"
#include "support/script_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class DialogCommandTest : public FolderTest<BareGameTest> {
  protected:
    void SetUp() override {
        FolderTest::SetUp();
        // The picture is 4 by 4 pixels, 16 bytes of index 9, and becomes the only sprite of the
        // pack.
        WriteIndexedPicture(dir / "face.png", 4, 4, std::vector<BYTE>(16, 9));
        MakePack(dir, "Face.Tdp", "pack sprites\nsprite face.png\n");
    }
    // Compiles the statements as the body of one entry and runs it.
    int Run(const std::string& sBody) {
        MakeScripts(dir, "entry 이야기 {\n" + sBody + "\n}\n");
        // This is EXPECT because the ASSERT macros return without a value and cannot be used in a
        // function that returns int. The events are cleared after loading, so what is recorded
        // afterwards comes from the run.
        EXPECT_EQ(LoadScripts(pGame, dir), 1);
        headless::ClearEvents();
        return RunEntry(pGame, dir, "이야기");
    }
    const DLGITEM& Item(int n) { return pGame->pDlgItem[n]; }
};

TEST_F(DialogCommandTest, CommandsAppendTheirItemsInOrderAndPlayClosesTheList) {
    // Values that no command sets, so that -100 and 320 at the end prove that the commands put
    // speaker and panel back to their start.
    pGame->nFaceX = 7;
    pGame->nPanelX = 8;
    ASSERT_EQ(Run("대화.얼굴팩(\"Face.Tdp\");\n대화.시작();\n대화.얼굴(2);\n"
                  "대화.말(\"가나다\");\n대화.글자속도(3);\n대화.퇴장();\n대화.장면(5);\n"
                  "대화.장면(-1);\n대화.음악(\"Song.Mid\");\n대화.음악(\".\");\n대화.흔들기(4);\n"
                  "대화.스테이지끝(10);\n대화.페이드(1);\n대화.재생();"),
              1);
    EXPECT_TRUE(Messages().empty());
    // The speed command has no row here, since it sets nTypeDelay and appends nothing, while the
    // face command has two. Face 2 is stored as given although the pack holds a single sprite.
    struct {
        int nKind, nArg;
        std::string sText;
    } const aWant[] = {
        {DLG_FACE, 2, ""},          {DLG_SLIDE_IN, 0, ""}, {DLG_TEXT, 0, Cp949("가나다")},
        {DLG_SLIDE_OUT, 0, ""},     {DLG_SCENE, 5, ""},    {DLG_SCENE, -1, ""},
        {DLG_MUSIC, 0, "Song.Mid"}, {DLG_MUSIC, 0, "."},   {DLG_SHAKE, 4, ""},
        {DLG_STAGE_END, 10, ""},    {DLG_FADE, 1, ""},     {DLG_END, 0, ""}};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Item(i).bKind, aWant[i].nKind);
        // The argument of the end item is left open on purpose: no value is promised for it.
        if (aWant[i].nKind != DLG_END) {
            EXPECT_EQ(Item(i).nArg, aWant[i].nArg);
        }
        if (aWant[i].nKind == DLG_TEXT || aWant[i].nKind == DLG_MUSIC) {
            EXPECT_EQ(std::string(Item(i).achText), aWant[i].sText);
        }
        if (aWant[i].nKind == DLG_SCENE || aWant[i].nKind == DLG_FADE) {
            EXPECT_EQ(Item(i).achText[0], 0) << "step counter";
        }
    }
    EXPECT_EQ(pGame->nDlgCount, 11) << "the end item does not advance the write position";
    EXPECT_EQ(pGame->nDlgPos, 0);
    EXPECT_EQ(pGame->nFaceX, -100);
    EXPECT_EQ(pGame->nPanelX, 320);
    EXPECT_EQ(pGame->nTypeDelay, 3);
}

TEST_F(DialogCommandTest, APackThatDoesNotOpenStopsTheRunWithItsNameAndStaysInPlace) {
    for (const char* pszMember : {"얼굴팩", "장면팩"}) {
        SCOPED_TRACE(pszMember);
        // The speed command behind the failing one would change this 1 to 9, so an unchanged value
        // shows that the run ended at the pack.
        pGame->nTypeDelay = 1;
        ASSERT_EQ(Run(std::string("대화.") + pszMember + "(\"Missing.Tdp\");\n대화.글자속도(9);"),
                  0);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Missing.Tdp 파일을 열수가 없습니다."});
        EXPECT_EQ(pGame->nTypeDelay, 1) << "the run went on";
        CTDPL* pPack = std::string(pszMember) == "얼굴팩" ? pGame->pFacePack : pGame->pScenePack;
        ASSERT_NE(pPack, nullptr);
        EXPECT_EQ(pPack->GetTDN(), 0);
    }
}

// The face command fails before it appends anything, so the begun list stays at 0 items and the
// text behind it is not reached.
TEST_F(DialogCommandTest, AFaceWithoutASpeakerPackStopsTheRunSilently) {
    ASSERT_EQ(Run("대화.시작();\n대화.얼굴(0);\n대화.말(\"x\");"), 0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(pGame->nDlgCount, 0);
}

TEST_F(DialogCommandTest, TextLinesKeepWholeCharactersOfAtMost24Bytes) {
    struct {
        std::string sSource; // a raw string argument, so the compiler's own limit is not asked
        // The limit counts bytes, and a Hangul character takes two. Twelve of them make 24 and
        // fit; with an "a" in front they make 25, so the last one is dropped whole and 23 bytes
        // remain.
        std::string sWant;
    } const aCase[] = {
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwx"},
        {"가나다라마바사아자차카타", Cp949("가나다라마바사아자차카타")},
        {"a가나다라마바사아자차카타", Cp949("a가나다라마바사아자차카")},
        {"짧다", Cp949("짧다")},
        {"", ""},
    };
    std::string sBody = "대화.시작();\n";
    for (const auto& c : aCase)
        sBody += "word(3, 대화, 0, 5) string \"" + c.sSource + "\";\n";
    ASSERT_EQ(Run(sBody), 1);
    // Each raw word appends one item, so case i is found at index i.
    for (size_t i = 0; i < std::size(aCase); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Item(i).bKind, DLG_TEXT);
        EXPECT_EQ(std::string(Item(i).achText), aCase[i].sWant);
    }
}

TEST_F(DialogCommandTest, MusicNamesMustLeaveRoomForTheirTerminator) {
    // With ".Mid" the names are 27 and 28 bytes long. The first fits together with its terminator;
    // the second is refused with a message, and the shake behind it is not run.
    std::string s27(23, 'm'), s28(24, 'm');
    ASSERT_EQ(Run("대화.시작();\nword(3, 대화, 0, 10) string \"" + s27 +
                  ".Mid\";\nword(3, 대화, 0, 10) string \"" + s28 + ".Mid\";\n대화.흔들기(1);"),
              0);
    EXPECT_EQ(std::string(Item(0).achText), s27 + ".Mid");
    EXPECT_EQ(pGame->nDlgCount, 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{s28 + ".Mid 파일 이름이 너무 깁니다."});
}

TEST_F(DialogCommandTest, AFullListKeepsItsLastSlotForTheEndItem) {
    std::string sBody = "대화.시작();\n";
    for (int i = 0; i < 600; ++i)
        sBody += "대화.흔들기(" + std::to_string(i % 100) + ");\n";
    sBody += "대화.재생();";
    ASSERT_EQ(Run(sBody), 1);
    // The list has 500 slots. The shakes fill 0 to 498, the last of them with 498 % 100 = 98, and
    // the other 101 are dropped without failing the run. Slot 499 stays free so that a full list
    // can still be ended.
    EXPECT_EQ(pGame->nDlgCount, 499);
    EXPECT_EQ(Item(498).bKind, DLG_SHAKE);
    EXPECT_EQ(Item(498).nArg, 98);
    EXPECT_EQ(Item(499).bKind, DLG_END);
}

// Items given before a list is begun are dropped, yet the run still counts as done. Closing
// without a begun list writes the end item into slot 0, and a single step of playback then resets
// position and count to -1.
TEST_F(DialogCommandTest, ItemsWithoutABegunListAreDroppedAndAnEmptyListPlaysItsEnd) {
    ASSERT_EQ(Run("대화.흔들기(3);\n대화.말(\"x\");"), 1);
    EXPECT_EQ(pGame->nDlgCount, -1);
    EXPECT_EQ(Item(0).bKind, 0); // still zeroed
    EXPECT_EQ(Item(0).nArg, 0);
    ASSERT_EQ(Run("대화.재생();"), 1);
    EXPECT_EQ(Item(0).bKind, DLG_END);
    EXPECT_EQ(pGame->nDlgPos, 0);
    pGame->PlayDialog();
    EXPECT_EQ(pGame->nDlgPos, -1);
    EXPECT_EQ(pGame->nDlgCount, -1);
}

TEST_F(DialogCommandTest, PropertiesAndUnknownMethodsReadNothing) {
    // None of the three raw words is a command of the dialogue class. If one of them took bytes as
    // arguments, the shake behind them would be read out of step and would not land in slot 0 with
    // its 6.
    ASSERT_EQ(Run("대화.시작();\nword(2, 대화, 0, 5);\nword(3, 대화, 0, 14);\n"
                  "word(3, 대화, 0, 0);\n대화.흔들기(6);"),
              1);
    EXPECT_EQ(pGame->nDlgCount, 1);
    EXPECT_EQ(Item(0).bKind, DLG_SHAKE);
    EXPECT_EQ(Item(0).nArg, 6);
}

} // namespace
