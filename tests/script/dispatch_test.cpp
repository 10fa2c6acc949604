/*
 * Tests how a compiled script is found, read and handed to its class handlers. The keyword table
 * supplies the ids of the four classes and the offset of each entry; RunScript seeks the entry,
 * checks its header and passes word after word to Dispatch until the end word or a failure. Some
 * tests compile source text, while others build the file by hand to get headers, names and endings
 * that are wrong. The stage-list command serves as the probe, because its effect can be read
 * straight from aszStage. Keywords must be loaded before an entry can be run.
 */
#include "script/kwi.h"
#include "script/members.h"
#include "script/script.h"
#include "support/game_fixture.h"
#include "support/run.h"
#include "support/script_fixture.h"
#include "tools/kwi_writer.h"
#include "tools/qs_object.h"

#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

// The names are spelled as CP949 bytes, the form in which the keyword table stores them, so they
// do not depend on the encoding of this source.
const char kszCharacter[] = "\xC0\xCE\xB9\xB0"; // 인물
const char kszStage[] = "\xB9\xAB\xB4\xEB";     // 무대
const char kszDialog[] = "\xB4\xEB\xC8\xAD";    // 대화
const char kszEnemy[] = "\xC0\xFB";             // 적

// Class records carry their id in nClass and leave nValue at 0. Entry records are the other way
// round: class 0, with the entry's offset in the script file as nValue.
KWIRECORD Rec(const std::string& sName, short nClass, DWORD nValue = 0) {
    KWIRECORD r;
    r.sName = sName;
    r.nClass = nClass;
    r.nValue = nValue;
    return r;
}

int OpenFiles() {
    int n = 0;
    // The count includes "." and ".." and the descriptor of the listing itself, so the number
    // alone means little. Two calls can be compared, since these extras are the same in both.
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

std::vector<std::string> MessageBoxes() {
    std::vector<std::string> a;
    for (const auto& e : headless::Events())
        if (e.find("\"messagebox\"") != std::string::npos)
            a.push_back(e);
    return a;
}

class DispatchTest : public BareGameTest {
  protected:
    // Takes its own copy and sorts it before writing, so tests may list the records in any order.
    void WriteKeywords(std::vector<KWIRECORD> records) {
        SortKwiRecords(records);
        dir.Write("Kipo.KWI", KwiFileBytes(records));
    }
    // The four classes with the compiler's ids, and the entries of a hand-made script file.
    void WriteScript(const SCRIPTIMAGE& img,
                     const std::vector<std::pair<std::string, DWORD>>& entries) {
        std::vector<KWIRECORD> records = {
            Rec(kszStage, SCRIPT_CLASS_STAGE), Rec(kszEnemy, SCRIPT_CLASS_ENEMY),
            Rec(kszDialog, SCRIPT_CLASS_DIALOG), Rec(kszCharacter, SCRIPT_CLASS_CHARACTER)};
        for (const auto& e : entries)
            records.push_back(Rec(e.first, 0, e.second));
        WriteKeywords(records);
        dir.Write("Kipo.O", img.Data());
        // In a helper, a failed ASSERT returns from the helper alone. The test goes on afterwards,
        // and its own checks then run against scripts that did not load.
        ASSERT_EQ(LoadScripts(pGame, dir), 1);
    }
    int Run(const std::string& sEntry) {
        return pGame->RunScript((dir / "Kipo.O").c_str(), sEntry.c_str());
    }
    void Compile(const std::string& sSource) {
        MakeScripts(dir, sSource);
        ASSERT_EQ(LoadScripts(pGame, dir), 1);
    }
    // A stage-list command, whose effect shows in the game object.
    static void SetStage(SCRIPTIMAGE& img, int n, const std::string& sName) {
        // The command word comes first, then its arguments in the order the handler reads them:
        // the list index as one byte, then the stage name.
        img.Word(3, SCRIPT_CLASS_STAGE, 0, 1);
        img.Char(n);
        img.String(sName);
    }

    TempDir dir;
};

TEST_F(DispatchTest, LoadKeywordsTakesTheClassIdsOfTheFourNames) {
    // The ids are taken as they stand: 300 is more than a byte holds, and -3 and 0 are accepted
    // like any other. The fifth record is no class name the game looks for and has no effect.
    WriteKeywords({Rec(kszCharacter, 7), Rec(kszStage, 300), Rec(kszDialog, -3), Rec(kszEnemy, 0),
                   Rec("Zanbel", 9)});
    ASSERT_EQ(LoadScripts(pGame, dir), 1);
    EXPECT_EQ(pGame->nClassCharacter, 7);
    EXPECT_EQ(pGame->nClassStage, 300);
    EXPECT_EQ(pGame->nClassDialog, -3);
    EXPECT_EQ(pGame->nClassEnemy, 0);
}

TEST_F(DispatchTest, LoadKeywordsStopsAtTheFirstMissingClassName) {
    // 인물 and 무대 are looked up before 대화, so they are set; 적 after it is not.
    WriteKeywords({Rec(kszCharacter, 7), Rec(kszStage, 8), Rec(kszEnemy, 9)});
    EXPECT_EQ(LoadScripts(pGame, dir), 0);
    EXPECT_EQ(pGame->nClassCharacter, 7);
    EXPECT_EQ(pGame->nClassStage, 8);
    EXPECT_EQ(pGame->nClassDialog, -1);
    EXPECT_EQ(pGame->nClassEnemy, -1);
    // A file that is not there gives the same quiet 0 as a missing name; the caller learns of both
    // from the return value, with no message box.
    EXPECT_EQ(pGame->LoadKeywords((dir / "missing.KWI").c_str()), 0);
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(DispatchTest, LoadKeywordsWithoutAKeywordTableFails) {
    WriteKeywords({Rec(kszCharacter, 7), Rec(kszStage, 8), Rec(kszDialog, 9), Rec(kszEnemy, 10)});
    // The pointer is cleared after the delete, so LoadKeywords meets a null table, and the ids
    // keep their unset value of -1.
    delete pGame->pKWI;
    pGame->pKWI = nullptr;
    EXPECT_EQ(pGame->LoadKeywords((dir / "Kipo.KWI").c_str()), 0);
    EXPECT_EQ(pGame->nClassCharacter, -1);
    pGame->pKWI = new CKWI; // the game object frees it with the rest
}

TEST_F(DispatchTest, DispatchAnswersOneToGoOnWhetherOrNotAClassMatches) {
    SCRIPTIMAGE img;
    // The image holds just the arguments, with no header or command word, because Dispatch is
    // called directly after the word would have been read.
    img.Char(3);
    img.String("Third");
    WriteScript(img, {});
    CSCRIPT script;
    ASSERT_EQ(script.Open((dir / "Kipo.O").c_str(), pGame->pKWI), 1);
    // No class has id 99, so nothing may be read: the position stays at 0. The stage call below
    // depends on that, as it reads its arguments from the same place.
    EXPECT_EQ(pGame->Dispatch(&script, 99, 0, SCRIPT_KIND_METHOD, 1), 1);
    EXPECT_EQ(script.Tell(), 0);
    EXPECT_EQ(pGame->Dispatch(&script, SCRIPT_CLASS_STAGE, 0, SCRIPT_KIND_METHOD, 1), 1);
    EXPECT_STREQ(pGame->aszStage[3], "Third");
}

TEST_F(DispatchTest, EntryOfOnlyHeaderNameAndEndWordRunsAndChangesNothing) {
    // The second entry holds a command that would fill slot 1, so a run that strayed beyond the
    // end word and into it would show in the list.
    Compile("entry Stage1.빈 { }\nentry Other { 무대.스테이지(1, \"X\"); }\n");
    headless::ClearEvents();
    EXPECT_EQ(RunEntry(pGame, dir, "Stage1.빈"), 1);
    for (const auto& sz : pGame->aszStage)
        EXPECT_EQ(sz[0], 0);
    EXPECT_EQ(pGame->bStageEnd, END_NONE);
    EXPECT_EQ(pGame->nDlgCount, -1);
    EXPECT_TRUE(headless::Events().empty());
}

TEST_F(DispatchTest, WrongHeaderKindOrStoredNameStopsTheRunBeforeAnyCommand) {
    SCRIPTIMAGE img;
    // Each entry has one fault: the first has kind 2 in its header word, the second a stored name
    // that differs from its keyword in the last letter. Both are otherwise complete, with a stage
    // command that would leave a trace if it ran.
    DWORD nBadHeader = img.BeginEntry("Bad.header", ScriptWord(2, 0, 0, 0));
    SetStage(img, 1, "One");
    img.End();
    DWORD nBadName = img.BeginEntry("Bad.namf");
    SetStage(img, 2, "Two");
    img.End();
    WriteScript(img, {{"Bad.header", nBadHeader}, {"Bad.name", nBadName}});
    EXPECT_EQ(Run("Bad.header"), 0);
    EXPECT_EQ(Run("Bad.name"), 0);
    // An unknown entry and a missing script file fail in the same way as the two bad headers: 0,
    // and no message.
    EXPECT_EQ(Run("Not.there"), 0);
    EXPECT_EQ(pGame->RunScript((dir / "missing.O").c_str(), "Bad.name"), 0);
    EXPECT_EQ(pGame->aszStage[1][0], 0);
    EXPECT_EQ(pGame->aszStage[2][0], 0);
    EXPECT_TRUE(MessageBoxes().empty());
}

// The skipped words cover an unknown class, an unknown member of a known class, and other kinds.
// The last one has the class and member of the real stage command and differs in its kind alone,
// so the kind must be matched too.
TEST_F(DispatchTest, WordsOfUnknownClassesAndMembersAreSkippedWithoutReadingArguments) {
    // Were any of the skipped words to take bytes, the stage command behind them would be
    // read out of step and could not set the list.
    Compile("entry E {\n"
            "    word(3, 99, 0, 1);\n"
            "    word(2, 0, 5, 13);\n"
            "    word(7, 511, 1023, 1023);\n"
            "    word(3, 무대, 0, 16);\n"
            "    word(0, 무대, 0, 0);\n"
            "    word(2, 무대, 0, 1);\n"
            "    무대.스테이지(3, \"Third\");\n"
            "}\n");
    EXPECT_EQ(RunEntry(pGame, dir, "E"), 1);
    EXPECT_STREQ(pGame->aszStage[3], "Third");
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(DispatchTest, HandlerFailureStopsTheRunAndKeepsTheCommandsBeforeIt) {
    // Stage entry 20 does not exist: the stage handler reports it and returns 0.
    Compile("entry E {\n"
            "    무대.스테이지(1, \"First\");\n"
            "    word(3, 무대, 0, 1) char 20, string \"Bad\";\n"
            "    무대.스테이지(2, \"Second\");\n"
            "}\n");
    EXPECT_EQ(RunEntry(pGame, dir, "E"), 0);
    EXPECT_STREQ(pGame->aszStage[1], "First");
    EXPECT_EQ(pGame->aszStage[2][0], 0);
    EXPECT_EQ(MessageBoxes().size(), 1u);

    // The next run of the entry starts from its beginning again.
    pGame->aszStage[1][0] = 0;
    // Slot 1 was emptied beforehand, so finding the name there again proves that the first command
    // ran a second time.
    EXPECT_EQ(RunEntry(pGame, dir, "E"), 0);
    EXPECT_STREQ(pGame->aszStage[1], "First");
    EXPECT_EQ(pGame->aszStage[2][0], 0);
}

TEST_F(DispatchTest, EndOfFileBeforeTheEndWordIsAFailedRun) {
    SCRIPTIMAGE img;
    img.BeginEntry("Cut");
    SetStage(img, 4, "Four");
    // The entry is the first thing in the image, hence offset 0. Its stage command is whole and
    // takes effect, but without an end word the run still counts as failed.
    WriteScript(img, {{"Cut", 0}});
    EXPECT_EQ(Run("Cut"), 0);
    EXPECT_STREQ(pGame->aszStage[4], "Four");

    // A command whose arguments run past the end does not count as done either.
    SCRIPTIMAGE cut;
    cut.BeginEntry("Cut");
    cut.Word(3, SCRIPT_CLASS_STAGE, 0, 1);
    // The index byte is there but the name that should follow it is not, so the file ends in the
    // middle of the arguments.
    cut.Char(5);
    WriteScript(cut, {{"Cut", 0}});
    EXPECT_EQ(Run("Cut"), 0);
}

TEST_F(DispatchTest, EveryRunClosesItsFile) {
    Compile("entry Good { 무대.스테이지(1, \"A\"); }\n"
            "entry Bad { word(3, 무대, 0, 1) char 30, string \"B\"; }\n");
    SCRIPTIMAGE img;
    img.BeginEntry("Cut");
    dir.Write("Cut.O", img.Data());
    // Counted after the files are written, so the difference comes from the runs alone.
    int nBefore = OpenFiles();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(RunEntry(pGame, dir, "Good"), 1);
        EXPECT_EQ(RunEntry(pGame, dir, "Bad"), 0);
        EXPECT_EQ(RunEntry(pGame, dir, "Missing"), 0);
        // Looks up "Good" in the table made for Kipo.O but reads Cut.O, which has no such entry.
        // The four runs of a round thus cover one success and three failures, and five rounds let
        // even one leaked descriptor per round add up.
        EXPECT_EQ(pGame->RunScript((dir / "Cut.O").c_str(), "Good"), 0);
    }
    EXPECT_EQ(OpenFiles(), nBefore);
}

TEST_F(DispatchTest, ScriptErrorShowsTheFormattedTextUnderItsCaption) {
    pGame->ScriptError("%s \xC6\xC4\xC0\xCF %d", "Bat.Tdp", 7); // "%s 파일 %d"
    auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The text goes in as CP949 bytes and is found in the event as UTF-8, so the expected strings
    // can be written plainly.
    EXPECT_NE(boxes[0].find("\"caption\":\"스크립트 에러\""), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("\"text\":\"Bat.Tdp 파일 7\""), std::string::npos) << boxes[0];
}

TEST_F(DispatchTest, ScriptErrorCutsLongTextsToItsBufferBetweenCharacters) {
    // The text would be 301 bytes with its "!", and 255 of them are shown, which leaves one byte
    // of a 256-byte buffer for the terminator.
    pGame->ScriptError("%s!", std::string(300, 'a').c_str());
    std::string s;
    for (int i = 0; i < 200; ++i)
        s += "\xB0\xA1"; // 가
    pGame->ScriptError("x%s", s.c_str());
    auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("\"text\":\"" + std::string(255, 'a') + "\""), std::string::npos);
    // 1 + 2 x 127 = 255 bytes; the 128th character would not fit whole.
    std::string sExpected = "x";
    for (int i = 0; i < 127; ++i)
        sExpected += "가";
    EXPECT_NE(boxes[1].find("\"text\":\"" + sExpected + "\""), std::string::npos) << boxes[1];
}

TEST_F(DispatchTest, EntryNamesJoinTheStageNameWithATextOrANumber) {
    strcpy(pGame->aszStage[1], "Stage1");
    // The current stage is a pointer into the list, and both name functions put its text and a dot
    // in front of what they are given.
    pGame->pszStage = pGame->aszStage[1];
    char* psz = pGame->EntryName("\xB9\xDD\xBA\xB9"); // 반복
    // The result is the game object's own buffer, not a new string. The next call overwrites it,
    // so a caller that needs a name for longer must copy it.
    EXPECT_EQ(psz, pGame->szScriptName);
    EXPECT_STREQ(psz, "Stage1.\xB9\xDD\xBA\xB9");
    EXPECT_STREQ(pGame->EntryNameNum(3), "Stage1.3");
    EXPECT_STREQ(pGame->szScriptName, "Stage1.3");
    EXPECT_STREQ(pGame->EntryNameNum(10), "Stage1.10");
    EXPECT_STREQ(pGame->EntryNameNum(-1), "Stage1.-1");
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the "0" would become part of \xA1.
    EXPECT_STREQ(pGame->EntryName("\xB3\xA1"
                                  "0"),
                 "Stage1.\xB3\xA1"
                 "0"); // 끝0
}

} // namespace
