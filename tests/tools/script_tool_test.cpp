/*
 * Runs quill script build on small sources and checks the compiled files, the messages, the exit
 * codes and what is left in the folder. One test also loads the result into the engine and runs
 * its entries. The byte tests put the expected object file together with SCRIPTIMAGE, statement by
 * statement in source order, and compare it whole. The keyword table is sorted, and a method that
 * names a character stores that character's index in it, so expected indices depend on the other
 * names in the source. Error tests compare lines and columns and check that a failed build neither
 * replaces nor adds compiled files.
 */
#include "hero/hero.h"
#include "script/kwi.h"
#include "script/members.h"
#include "support/game_fixture.h"
#include "support/pack_fixture.h"
#include "support/run.h"
#include "support/script_fixture.h"
#include "tools/kwi_writer.h"
#include "tools/qs_object.h"

#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool Exists(const std::string& sPath) {
    struct stat st;
    return stat(sPath.c_str(), &st) == 0;
}

// Lists a folder as a set, so the order in which readdir returns names does not matter. A folder
// that cannot be opened gives an empty set. The entries "." and ".." are left out, but a hidden
// name such as ".tmp" is kept, so a forgotten temporary file makes a comparison fail.
std::set<std::string> FilesIn(const std::string& sDir) {
    std::set<std::string> names;
    if (DIR* d = opendir(sDir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// The records that a compiled table holds even for an empty game. They come in the order of the
// class table, so a caller adds its own records and sorts before comparing.
std::vector<KWIRECORD> ClassRecords() {
    std::vector<KWIRECORD> records;
    for (const auto& c : gaScriptClass) {
        KWIRECORD r;
        r.sName = c.pszCp949;
        r.nClass = static_cast<short>(c.nId);
        r.bTag = KWI_TAG_CLASS;
        records.push_back(r);
    }
    return records;
}

// For an entry nValue is its offset in Kipo.O and the class is 0; for a named object nValue is the
// object number.
KWIRECORD Record(const std::string& sName, short nClass, DWORD nValue, BYTE bTag) {
    KWIRECORD r;
    r.sName = sName;
    r.nClass = nClass;
    r.nValue = nValue;
    r.bTag = bTag;
    return r;
}

using ScriptBuildTest = BareGameTest;

TEST_F(ScriptBuildTest, MultiFileGameWithKoreanNamesLoadsAndRunsInTheEngine) {
    TempDir dir;
    // The sources mix both languages on purpose: 인물 and Character, 항목 and entry, 생성 and Create
    // have to mean the same. The constant 첫무대 passes a text through a name, and the includes lie
    // in subfolders.
    MakeScripts(dir, {{"main.qs", "// 시작 파일\n"
                                  "include \"data/characters.qs\";\n"
                                  "include \"stages/stage1.qs\";\n"
                                  "상수 첫무대 = \"Stage1\";\n"
                                  "entry Zanbel.주인공설정 {\n"
                                  "    잔벨.생성();\n"
                                  "    동료.Create();\n"
                                  "}\n"
                                  "entry Zanbel.시작 {\n"
                                  "    무대.스테이지(1, 첫무대);\n"
                                  "    Stage.SetStage(2, \"둘째마당\");\n"
                                  "}\n"},
                      {"data/characters.qs", "인물 잔벨 = 0;\nCharacter 동료 = 1;\n"},
                      {"stages/stage1.qs", "적 박쥐 = 3;\n"
                                           "항목 Stage1.적설정 { 박쥐.생성(); }\n"
                                           "entry Stage1.시작 {\n"
                                           "    무대.인물등장(0, 동료);\n"
                                           "    무대.인물등장(1, \"잔벨\");\n"
                                           "}\n"
                                           "entry Stage1.0 { 박쥐.출현(1300, 100, 3, 20, 0); }\n"
                                           "entry Stage1.끝0 { 무대.스테이지끝(10); }\n"},
                      {"stage2.qs", "entry 둘째마당.시작 { 대화.시작(); 대화.재생(); }\n"}});
    ASSERT_TRUE(Exists(dir / "Kipo.O"));

    // Loading looks up the four classes by name in the keyword table, so these ids also show that
    // the class records were written correctly.
    ASSERT_EQ(LoadScripts(pGame, dir), 1);
    EXPECT_EQ(pGame->nClassStage, SCRIPT_CLASS_STAGE);
    EXPECT_EQ(pGame->nClassEnemy, SCRIPT_CLASS_ENEMY);
    EXPECT_EQ(pGame->nClassDialog, SCRIPT_CLASS_DIALOG);
    EXPECT_EQ(pGame->nClassCharacter, SCRIPT_CLASS_CHARACTER);

    // Names sorted as unsigned bytes: the Korean ones after every Latin one.
    const CKWI* pKWI = pGame->pKWI;
    // The left side is a std::string, so texts are compared and not pointers, and its comparison
    // treats bytes as unsigned. Strictly less also rules out a name that appears twice.
    for (int i = 0; i + 1 < pKWI->nCount; ++i)
        EXPECT_LT(std::string(pKWI->GetItem(i)->pszName), pKWI->GetItem(i + 1)->pszName);
    EXPECT_LT(pKWI->Find("Zanbel.\xBD\xC3\xC0\xDB"), pKWI->Find(Cp949("둘째마당.시작").c_str()));
    EXPECT_EQ(pKWI->GetItem(pKWI->Find(Cp949("박쥐").c_str()))->nValue, 3u);
    EXPECT_EQ(pKWI->GetItem(pKWI->Find(Cp949("동료").c_str()))->nValue, 1u);

    // The entries run in the order the game needs: characters are created before they are placed
    // on a stage.
    EXPECT_EQ(RunEntry(pGame, dir, "Zanbel.주인공설정"), 1);
    EXPECT_EQ(RunEntry(pGame, dir, "Zanbel.시작"), 1);
    EXPECT_STREQ(pGame->aszStage[1], "Stage1");
    EXPECT_EQ(std::string(pGame->aszStage[2]), Cp949("둘째마당"));
    EXPECT_EQ(RunEntry(pGame, dir, "Stage1.적설정"), 1);
    EXPECT_EQ(RunEntry(pGame, dir, "둘째마당.시작"), 1);

    // The character named on stage is found through its keyword entry, whose value is its slot.
    for (int i = 0; i < 2; ++i)
        if (!pGame->apChar[i])
            pGame->apChar[i] = new CHERO;
    // The places are crossed: place 0 gets 동료 from slot 1, place 1 gets 잔벨 from slot 0. Taking the
    // place number for the slot would fail here. The slots were filled above, so two null pointers
    // cannot pass as equal.
    EXPECT_EQ(RunEntry(pGame, dir, "Stage1.시작"), 1);
    EXPECT_EQ(pGame->apHero[0], pGame->apChar[1]);
    EXPECT_EQ(pGame->apHero[1], pGame->apChar[0]);

    // The argument 10 has to arrive unchanged in the engine.
    EXPECT_EQ(RunEntry(pGame, dir, "Stage1.끝0"), 1);
    EXPECT_EQ(pGame->bStageEnd, 10);
}

TEST(ScriptToolTest, WordsAndArgumentsAreWrittenAsTheTableSays) {
    TempDir dir;
    MakeScripts(dir, "인물 잔벨 = 2;\n"
                     "entry E {\n"
                     "    잔벨.체력 = -2;\n"
                     "    무대.레이어그림(3, -1, 2, -1, 1);\n"
                     "    적[19].보상 = 70000;\n"
                     "    대화.말(\"가a\");\n"
                     "    무대.인물등장(1, 잔벨);\n"
                     "}\n");
    // The expected table is put together apart from the source: four classes, one entry and one
    // named character.
    std::vector<KWIRECORD> records = ClassRecords();
    records.push_back(Record("E", 0, 0, KWI_TAG_ENTRY));
    records.push_back(Record("\xC0\xDC\xBA\xA7", SCRIPT_CLASS_CHARACTER, 2, KWI_TAG_OBJECT));
    SortKwiRecords(records);
    // Searched only after sorting, because sorting moves the records. The order is E, 대화, 무대, 인물,
    // 잔벨, 적, which gives 4.
    int nHero = -1;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].sName == "\xC0\xDC\xBA\xA7") // 잔벨
            nHero = static_cast<int>(i);

    SCRIPTIMAGE img;
    img.BeginEntry("E");
    // An assignment becomes a word of kind 2, a method call a word of kind 3. The object field
    // holds the character's number 2, the last field the number of the member.
    img.Word(2, SCRIPT_CLASS_CHARACTER, 2, 4);
    img.Short(-2);
    img.Word(3, SCRIPT_CLASS_STAGE, 0, 3);
    // The member table fixes the width of each argument: here one byte, three shorts and one byte.
    // The source itself does not name any types.
    img.Char(3);
    img.Short(-1);
    img.Short(2);
    img.Short(-1);
    img.Char(1);
    img.Word(2, SCRIPT_CLASS_ENEMY, 19, 3);
    // 70000 does not fit in 16 bits, so a reward cut to a short would show.
    img.Long(70000);
    img.Word(3, SCRIPT_CLASS_DIALOG, 0, 5);
    // The literal is split because "a" is a hex digit and would join the escape before it.
    img.String("\xB0\xA1"
               "a");
    // This method stores the character's index in the keyword table, 4, in the object field, and
    // not the object number 2. The name itself follows as a text.
    img.Word(3, SCRIPT_CLASS_STAGE, nHero, 5);
    img.Char(1);
    img.String("\xC0\xDC\xBA\xA7");
    img.End();
    EXPECT_EQ(ReadFile(dir / "Kipo.O"), img.Data());
    EXPECT_EQ(ReadFile(dir / "Kipo.KWI"), KwiFileBytes(records));
}

TEST(ScriptToolTest, ConstantsExpressionsAndTextsCompileToTheirValues) {
    TempDir dir;
    // 두배 is 10 * 2 + 5 % 3 - 9 / 4 = 20 + 2 - 2 = 20: the brackets go first, and the division
    // drops its remainder.
    MakeScripts(dir, "상수 기본 = 10;\n"
                     "상수 두배 = 기본 * 2 + (7 - 2) % 3 - 9 / 4; /* 20 + 2 - 2 */\n"
                     "const Name = \"잔\" \"벨\";\n"
                     "상수 긴 = 0x7FFFFFFF;\n"
                     "인물 잔벨 = 0;\n"
                     "entry E {\n"
                     "    잔벨.체력 = -두배;\n"
                     "    잔벨.이름 = Name + \"!\";\n"
                     "    잔벨.Exp = 긴;\n"
                     "    무대.인물등장(0, Name);\n"
                     "    대화.말(\"a\\\"b\\\\c\\x41\\n\\t\\xB0\");\n"
                     "}\n");
    SCRIPTIMAGE img;
    img.BeginEntry("E");
    img.Word(2, SCRIPT_CLASS_CHARACTER, 0, 4);
    img.Short(-20);
    img.Word(2, SCRIPT_CLASS_CHARACTER, 0, 0);
    // The adjacent texts "잔" and "벨" are joined first, then + adds the exclamation mark.
    img.String("\xC0\xDC\xBA\xA7!");
    img.Word(2, SCRIPT_CLASS_CHARACTER, 0, 2);
    // The largest signed 32-bit value has to pass through a constant unchanged.
    img.Long(0x7FFFFFFF);
    // The keyword table in unsigned order: E, 대화, 무대, 인물, 잔벨, 적.
    img.Word(3, SCRIPT_CLASS_STAGE, 4, 5);
    img.Char(0);
    // A constant that holds a text can name a character, just like a text written in place.
    img.String("\xC0\xDC\xBA\xA7");
    img.Word(3, SCRIPT_CLASS_DIALOG, 0, 5);
    // \x41 becomes the letter A, while \xB0 stays a single byte although it is only half a
    // character in code page 949.
    img.String("a\"b\\cA\n\t\xB0");
    img.End();
    EXPECT_EQ(ReadFile(dir / "Kipo.O"), img.Data());
}

TEST(ScriptToolTest, NumericFormsWriteExactlyTheirBytes) {
    TempDir dir;
    // The raw forms accept signed and unsigned spellings of the same bits: char takes -128 to 255,
    // and long takes 4294967295 as well as -2147483648. The fields 1023 and 1023 are the largest
    // that object and member can hold.
    MakeScripts(dir, "entry E {\n"
                     "    word(5, 99, 1023, 1023) char 255, short -1, long 4294967295,"
                     " string \"\\x80\\xFF\";\n"
                     "    char -128; short 65535; long -2147483648; string \"\";\n"
                     "    word(1, 인물, 0, 0);\n"
                     "    word(0, Enemy, 7, 1000);\n"
                     "    적[19].생성();\n"
                     "}\n");
    SCRIPTIMAGE img;
    img.BeginEntry("E");
    img.Word(5, 99, 1023, 1023);
    img.Char(255);
    img.Short(-1);
    img.Long(0xFFFFFFFFu);
    img.String("\x80\xFF");
    img.Char(-128);
    // 65535 has the same two bytes as -1 above.
    img.Short(65535);
    img.Long(0x80000000u);
    // An empty text still takes its length byte.
    img.String("");
    // In word(...) a class may be written by its Korean or English name instead of its number.
    img.Word(1, SCRIPT_CLASS_CHARACTER, 0, 0);
    img.Word(0, SCRIPT_CLASS_ENEMY, 7, 1000);
    img.Word(3, SCRIPT_CLASS_ENEMY, 19, 0);
    img.End();
    EXPECT_EQ(ReadFile(dir / "Kipo.O"), img.Data());
}

TEST(ScriptToolTest, AnyArgumentTypeMayFollowAComma) {
    TempDir dir;
    // The values differ in width and 258 has two different bytes, so a wrong order or width
    // changes the file.
    MakeScripts(dir, "entry E { word(1, 1, 0, 0) short 258, char 7, string \"a\", long 9; }\n");
    SCRIPTIMAGE img;
    img.BeginEntry("E");
    img.Word(1, 1, 0, 0);
    img.Short(258);
    img.Char(7);
    img.String("a");
    img.Long(9);
    img.End();
    EXPECT_EQ(ReadFile(dir / "Kipo.O"), img.Data());
}

TEST(ScriptToolTest, EntriesAreStoredInSourceOrderAcrossFilesAndIncludesReadEachFileOnce) {
    TempDir dir;
    // c.qs is reached three times: twice by include and once as a source of its own. Its entry may
    // be stored only once; a second reading would give a duplicate entry error.
    MakeScripts(dir, {{"a.qs", "include \"c.qs\";\ninclude \"c.qs\";\nentry Zeta { }\n"},
                      {"b.qs", "entry Alpha { }\n"},
                      {"c.qs", "entry Mid { }\n"}});
    CKWI kwi;
    ASSERT_EQ(kwi.Load((dir / "Kipo.KWI").c_str()), 1);
    // Each empty entry: header word, name (length byte and bytes), end word.
    EXPECT_EQ(kwi.GetItem(kwi.Find("Mid"))->nValue, 0u);
    EXPECT_EQ(kwi.GetItem(kwi.Find("Zeta"))->nValue, 12u);
    EXPECT_EQ(kwi.GetItem(kwi.Find("Alpha"))->nValue, 25u);
    EXPECT_EQ(ReadFile(dir / "Kipo.O").size(), 39u);
}

// One faulty source with the message it has to give. pszMessage starts with the name of the file,
// since the build folder is known only at run time.
struct ERRORCASE {
    const char* pszWhat;
    std::string sSource;
    const char* pszMessage; // the whole line after "DIR/"
};

// Each source fails to build with exit code 1, prints its message (DIR/ standing for the build
// folder) and leaves nothing but the source behind.
template <size_t N> void ExpectErrors(const ERRORCASE (&aCase)[N]) {
    for (const auto& c : aCase) {
        TempDir dir;
        RUNRESULT r = BuildScripts(dir, c.sSource);
        std::string sMessage = dir.Path() + "/" + c.pszMessage;
        // Three characters are replaced, so the slash of "DIR/" stays and joins the path to the
        // file name. The loop is for messages that name a second place, such as that of a first
        // definition.
        for (size_t n; (n = sMessage.find("DIR/")) != std::string::npos;)
            sMessage.replace(n, 3, dir.Path());
        EXPECT_EQ(r.nExit, 1) << c.pszWhat;
        // The line break pins the end of the message, so extra words after it fail. Further errors
        // from the same source are allowed.
        EXPECT_NE(r.sErr.find(sMessage + "\n"), std::string::npos)
            << c.pszWhat << "\nexpected: " << sMessage << "\ngot: " << r.sErr;
        // An exact set also catches temporary files, which a check for Kipo.O and Kipo.KWI alone
        // would miss.
        EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"main.qs"}) << c.pszWhat;
    }
}

TEST(ScriptToolTest, EachKindOfSourceErrorGivesItsMessageAndWritesNothing) {
    // Columns count characters and not bytes: in "    잔벨.날개" the member stands at column 8,
    // although each Hangul syllable takes three bytes in UTF-8. Lengths of texts are counted in
    // code page 949 instead: 23 digits and 가 make 25 bytes.
    const ERRORCASE aCase[] = {
        {"unknown member", "인물 잔벨 = 0;\nentry E {\n    잔벨.날개 = 1;\n}\n",
         "main.qs:3:8: error: unknown member '날개' of class '인물'"},
        {"argument count", "entry E { 무대.음악(\"a\", \"b\"); }",
         "main.qs:1:14: error: '음악' takes 1 argument, 2 given"},
        {"text for a number", "entry E { 무대.페이드(\"a\"); }",
         "main.qs:1:18: error: argument 1 (코드) of '페이드' must be a number, not a text"},
        {"number for a text", "entry E { Stage.Music(3); }",
         "main.qs:1:23: error: argument 1 (파일) of '음악' must be a text, not a number"},
        {"value out of range", "entry E {\n  무대.페이드(2 + 4);\n}",
         "main.qs:2:12: error: value 6 out of range for argument 1 (코드) of '페이드' (0 to 5)"},
        {"property out of range", "인물 잔벨 = 0;\nentry E { 잔벨.레벨 = -1; }",
         "main.qs:2:19: error: value -1 out of range for '레벨' (0 to 9)"},
        {"text not encodable", "entry E { 대화.말(\"ab😀\"); }",
         "main.qs:1:19: error: text not encodable in code page 949: '😀' (U+1F600)"},
        {"text too long", "entry E { 대화.말(\"12345678901234567890123가\"); }",
         "main.qs:1:16: error: text of argument 1 (글) of '말' is 25 bytes in code page 949 "
         "(at most 24)"},
        {"duplicate entry", "entry E { }\n\nentry E { }\n",
         "main.qs:3:7: error: duplicate entry 'E' (first defined at DIR/main.qs:1:7)"},
        {"duplicate name", "인물 A = 0;\n상수 A = 1;\n",
         "main.qs:2:4: error: duplicate name 'A' (first defined at DIR/main.qs:1:4)"},
        {"entry named like an object", "적 박쥐 = 0;\nentry 박쥐 { }\n",
         "main.qs:2:7: error: duplicate name '박쥐' (first defined at DIR/main.qs:1:3)"},
        {"undefined object", "entry E { 없음.생성(); }",
         "main.qs:1:11: error: undefined name '없음'"},
        {"undefined constant", "entry E { 무대.페이드(빠름); }",
         "main.qs:1:18: error: undefined name '빠름'"},
        {"undefined character", "entry E { 무대.인물등장(0, \"누구\"); }",
         "main.qs:1:22: error: undefined name '누구': no character of that name"},
        {"not a character", "적 박쥐 = 0;\nentry E { 무대.인물등장(0, 박쥐); }",
         "main.qs:2:22: error: '박쥐' is not a character"},
        {"property called", "인물 잔벨 = 0;\nentry E { 잔벨.체력(3); }",
         "main.qs:2:14: error: '체력' is a property of class '인물': set it with '='"},
        {"method assigned", "entry E { 적[0].생성 = 1; }",
         "main.qs:1:16: error: '생성' is a method of class '적', not a property: call it with "
         "(...)"},
        {"object out of range", "적 X = 20;",
         "main.qs:1:7: error: value 20 out of range for an object of class '적' (0 to 19)"},
        {"object number out of range", "entry E { 인물[5].생성(); }",
         "main.qs:1:14: error: value 5 out of range for an object of class '인물' (0 to 4)"},
        {"class without a number", "entry E { 인물.생성(); }",
         "main.qs:1:11: error: class '인물' has 5 objects: name one, or write 인물[n]"},
        {"word field out of range", "entry E { word(8, 0, 0, 0); }",
         "main.qs:1:16: error: value 8 out of range for the kind (0 to 7)"},
        {"word object out of range", "entry E { word(1, 1, 1024, 0); }",
         "main.qs:1:22: error: value 1024 out of range for the object (0 to 1023)"},
        {"raw value out of range", "entry E { char 256; }",
         "main.qs:1:16: error: value 256 out of range for char (-128 to 255)"},
        {"division by zero", "상수 X = 1 / (2 - 2);", "main.qs:1:10: error: division by zero"},
        {"text and number added", "상수 X = \"a\" + 1;", "main.qs:1:12: error: '+' needs numbers"},
        {"raw text too long", "entry E { string \"" + std::string(256, 'a') + "\"; }",
         "main.qs:1:18: error: text is 256 bytes in code page 949 (at most 255)"},
        {"constant through itself", "상수 X = Y + 1;\n상수 Y = X;",
         "main.qs:1:4: error: constant 'X' is defined through itself"},
        {"reserved word", "상수 word = 1;", "main.qs:1:4: error: 'word' is a reserved word"},
        {"missing semicolon", "entry E {\n    무대.페이드(1)\n}\n",
         "main.qs:3:1: error: expected ';', found '}'"},
        {"entry not closed", "entry E {\n    무대.페이드(1);\n",
         "main.qs:1:7: error: entry 'E' is not closed with '}'"},
        {"include missing", "include \"nope.qs\";",
         "main.qs:1:9: error: cannot read the include file 'nope.qs'"},
        {"statement outside an entry", "무대.페이드(1);",
         "main.qs:1:1: error: statements stand inside an entry"},
        {"invalid UTF-8", "entry E { }\n\xFF", "main.qs:2:1: error: invalid UTF-8 in the source"},
    };
    ExpectErrors(aCase);
}

TEST(ScriptToolTest, ANameBothConstantAndObjectIsADuplicateWhereverItIsUsed) {
    // The clash is reported at the second declaration, whichever kind comes first, and points back
    // to the first. The columns 4 and 7 differ because "const" is three letters longer than "상수".
    const ERRORCASE aCase[] = {
        {"used as an object", "상수 X = 0;\n인물 X = 1;\nentry E { X.체력 = 3; }\n",
         "main.qs:2:4: error: duplicate name 'X' (first defined at DIR/main.qs:1:4)"},
        {"used as a character", "const X = 0;\n인물 X = 1;\nentry E { 무대.인물등장(0, X); }\n",
         "main.qs:2:4: error: duplicate name 'X' (first defined at DIR/main.qs:1:7)"},
        {"object first", "인물 X = 1;\n상수 X = 0;\nentry E { X.체력 = 3; 무대.인물등장(0, X); }\n",
         "main.qs:2:4: error: duplicate name 'X' (first defined at DIR/main.qs:1:4)"},
    };
    ExpectErrors(aCase);
}

TEST(ScriptToolTest, NestingHasABoundAndGoingPastItIsAnError) {
    // Builds the deep sources, which are far too long to write out.
    auto Repeat = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i)
            r += s;
        return r;
    };
    struct DEPTHCASE {
        const char* pszWhat;
        std::string sSource;
        const char* pszFirstLine; // after "DIR/"
    };
    std::string sConstants;
    // C0 refers to C1 and so on up to C10000, the only one with a value of its own. To know C0,
    // the whole chain has to be followed.
    for (int k = 0; k < 10000; ++k)
        sConstants += "상수 C" + std::to_string(k) + " = C" + std::to_string(k + 1) + ";\n";
    sConstants += "상수 C10000 = 1;\n";
    const DEPTHCASE aCase[] = {
        {"brackets",
         "entry E { 무대.페이드(" + Repeat("(", 30000) + "1" + Repeat(")", 30000) + "); }\n",
         "main.qs:1:274: error: expression nested too deeply (more than 256 levels)"},
        {"minus signs", "entry E { 무대.페이드(" + Repeat("-", 30000) + "1); }\n",
         "main.qs:1:273: error: expression nested too deeply (more than 256 levels)"},
        {"plus signs", "entry E { 무대.페이드(" + Repeat("+", 30000) + "1); }\n",
         "main.qs:1:273: error: expression nested too deeply (more than 256 levels)"},
        {"operators", "entry E { 무대.페이드(1" + Repeat("+1", 30000) + "); }\n",
         "main.qs:1:529: error: expression nested too deeply (more than 256 levels)"},
        {"constants", sConstants,
         "main.qs:1025:12: error: value nested too deeply through constants (more than 1024 "
         "levels)"},
    };
    for (const auto& c : aCase) {
        TempDir dir;
        RUNRESULT r = BuildScripts(dir, c.sSource);
        EXPECT_EQ(r.nExit, 1) << c.pszWhat;
        // Only the first line is fixed; what may follow it is left open.
        std::string sFirst = r.sErr.substr(0, r.sErr.find('\n'));
        EXPECT_EQ(sFirst, dir.Path() + "/" + c.pszFirstLine) << c.pszWhat;
        EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"main.qs"}) << c.pszWhat;
    }
    // Up to the bound everything compiles.
    TempDir dir;
    // One step below each limit: 255 brackets, 255 signs and 255 operators. The 254 minus signs
    // are an even number, so the value stays 1 and inside the range 0 to 5 of 페이드.
    MakeScripts(dir, "entry E {\n    무대.페이드(" + Repeat("(", 255) + "1" + Repeat(")", 255) +
                         ");\n    무대.페이드(" + Repeat("-", 254) + "+1);\n    무대.페이드(1" +
                         Repeat("+0", 255) + ");\n}\n");
}

TEST(ScriptToolTest, AChainOfIncludesHasABound) {
    TempDir dir;
    std::vector<QSFILE> files;
    for (int k = 0; k < 10000; ++k) {
        // Includes are relative to the folder of the file they stand in. Only main.qs has to write
        // "inc/1.qs"; inside inc the next name is enough.
        std::string sName = k ? "inc/" + std::to_string(k) + ".qs" : "main.qs";
        std::string sNext = (k ? "" : "inc/") + std::to_string(k + 1) + ".qs";
        files.push_back({sName, "include \"" + sNext + "\";\n"});
    }
    files.push_back({"inc/10000.qs", "entry E { }\n"});
    // Only the first file is named on the command line.
    for (const auto& f : files) {
        // mkdir fails for all but the first file in inc, because the folder is already there; that
        // result is ignored.
        size_t n = f.sName.rfind('/');
        if (n != std::string::npos)
            mkdir((dir / f.sName.substr(0, n)).c_str(), 0777);
        dir.Write(f.sName, f.sText);
    }
    RUNRESULT r = RunQuill({"script", "build", dir / "main.qs", "-o", dir.Path()});
    EXPECT_EQ(r.nExit, 1);
    // main.qs and inc/1.qs to inc/199.qs are 200 files, so the include inside 199.qs is the first
    // one refused. Column 9 is the file name behind "include ".
    EXPECT_EQ(r.sErr,
              dir / "inc/199.qs:1:9: error: includes nested too deeply (more than 200 files)\n");
    EXPECT_FALSE(Exists(dir / "Kipo.O"));
    EXPECT_FALSE(Exists(dir / "Kipo.KWI"));

    // A chain of 200 files compiles.
    dir.Write("inc/199.qs", "entry E { }\n");
    // With an entry in place of its include, inc/199.qs ends the chain at exactly 200 files.
    r = RunQuill({"script", "build", dir / "main.qs", "-o", dir.Path()});
    EXPECT_EQ(r.nExit, 0) << r.sErr;
}

TEST(ScriptToolTest, TheTwoCompiledFilesAreReplacedTogetherOrNotAtAll) {
    TempDir dir;
    MakeScripts(dir, "entry E { 무대.페이드(1); }\n");
    // Kept to prove that the object file survives, because the next build would write a different
    // argument and a second entry.
    std::string sObject = ReadFile(dir / "Kipo.O");
    // A folder in the place of the keyword table: it cannot be replaced.
    ASSERT_EQ(unlink((dir / "Kipo.KWI").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "Kipo.KWI").c_str(), 0777), 0);
    // The file inside keeps the folder from being removed with rmdir.
    dir.Write("Kipo.KWI/keep", "x");
    RUNRESULT r = BuildScripts(dir, "entry E { 무대.페이드(2); }\nentry F { }\n");
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr.rfind(dir / "Kipo.KWI: error: cannot write: ", 0), 0u) << r.sErr;
    // An object file from the new build next to an old table would have wrong offsets, so neither
    // may change when one of them cannot be written.
    EXPECT_EQ(ReadFile(dir / "Kipo.O"), sObject);
    // The earlier line table stays with the earlier script.
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::set<std::string>{"main.qs", "Kipo.O", "Kipo.KWI", "Kipo.LIN"}));

    // Without an earlier build no compiled script is left behind.
    ASSERT_EQ(unlink((dir / "Kipo.O").c_str()), 0);
    // With these gone there is no earlier state to return to, and the failed build has to remove
    // what it wrote itself.
    ASSERT_EQ(unlink((dir / "Kipo.LIN").c_str()), 0);
    r = BuildScripts(dir, "entry E { }\n");
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"main.qs", "Kipo.KWI"}));
}

TEST(ScriptToolTest, AllErrorsAreListedInSourceOrder) {
    TempDir dir;
    // Three kinds of fault in one entry: a value out of range, an unknown member and a missing
    // semicolon. The first two must not stop the compiler from finding the next.
    RUNRESULT r = BuildScripts(dir, "entry E {\n"
                                    "    무대.페이드(9);\n"
                                    "    무대.없음();\n"
                                    "    무대.페이드(1)\n"
                                    "}\n");
    EXPECT_EQ(r.nExit, 1);
    std::string p = dir / "main.qs";
    EXPECT_EQ(r.sErr, p +
                          ":2:12: error: value 9 out of range for argument 1 (코드) of '페이드' (0 "
                          "to 5)\n" +
                          p + ":3:8: error: unknown member '없음' of class '무대'\n" + p +
                          ":5:1: error: expected ';', found '}'\n");
}

TEST(ScriptToolTest, ErrorsFoundWhileSkippingABrokenStatementAreListedToo) {
    TempDir dir;
    // The statement breaks at the 2 in column 10. The bad byte in column 12 lies in the part that
    // is skipped up to the semicolon, and has to be reported all the same.
    RUNRESULT r = BuildScripts(dir, "상수 X = 1 2 \xFF;\nentry E { }\n");
    EXPECT_EQ(r.nExit, 1);
    std::string p = dir / "main.qs";
    EXPECT_EQ(r.sErr, p + ":1:10: error: expected ';', found the number 2\n" + p +
                          ":1:12: error: invalid UTF-8 in the source\n");
}

TEST(ScriptToolTest, ErrorsOfSeveralFilesFollowTheOrderOfTheFiles) {
    TempDir dir;
    RUNRESULT r = BuildScripts(dir, {{"main.qs", "\n\nentry E { 무대.없음(); }\n"},
                                     {"other.qs", "entry F { 무대.없음(); }\n"}});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr, dir / "main.qs:3:14: error: unknown member '없음' of class '무대'\n" +
                          dir / "other.qs:1:14: error: unknown member '없음' of class '무대'\n");
}

TEST(ScriptToolTest, ErrorsInAnIncludedFileNameThatFile) {
    TempDir dir;
    // The position has to be that in the included file, not that of the include statement.
    RUNRESULT r = BuildScripts(dir, {{"main.qs", "include \"sub/inc.qs\";\n"},
                                     {"sub/inc.qs", "entry E {\n    무대.페이드(7);\n}\n"}});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find(dir.Path() + "/sub/inc.qs:2:12: error: value 7 out of range"),
              std::string::npos)
        << r.sErr;
}

TEST(ScriptToolTest, FailedBuildLeavesAnEarlierBuildAsItWas) {
    TempDir dir;
    MakeScripts(dir, "entry E { 무대.페이드(1); }\n");
    std::string sObject = ReadFile(dir / "Kipo.O");
    std::string sKeywords = ReadFile(dir / "Kipo.KWI");
    std::string sLines = ReadFile(dir / "Kipo.LIN");
    // The value 10 is out of range. The second entry would change the table and the line file too,
    // so a partial write of any of the three shows.
    RUNRESULT r = BuildScripts(dir, "entry E { 무대.페이드(10); }\nentry F { }\n");
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(ReadFile(dir / "Kipo.O"), sObject);
    EXPECT_EQ(ReadFile(dir / "Kipo.KWI"), sKeywords);
    EXPECT_EQ(ReadFile(dir / "Kipo.LIN"), sLines);
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::set<std::string>{"main.qs", "Kipo.O", "Kipo.KWI", "Kipo.LIN"}));
}

TEST(ScriptToolTest, ConstantValuesReachFortyBitsEitherWay) {
    TempDir dir;
    // 1099511627775 is 2 to the power of 40, less 1. Both ends are allowed for a constant,
    // although an argument would not take them.
    MakeScripts(dir, "상수 X = 0 - 1099511627775;\n상수 Y = 1099511627775 + 0;\nentry E { }\n");
    // One step further is -1099511627776. The error points at the second minus sign in column 26,
    // where the result leaves the range.
    RUNRESULT r = BuildScripts(dir, "상수 X = 0 - 1099511627775 - 1;\nentry E { }\n");
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr, dir / "main.qs:1:26: error: value too large\n");
}

TEST(ScriptToolTest, CompiledFilesAreReadableByAllAndNotExecutable) {
    TempDir dir;
    MakeScripts(dir, "entry E { }\n");
    for (const char* psz : {"Kipo.O", "Kipo.KWI"}) {
        struct stat st;
        ASSERT_EQ(stat((dir / psz).c_str(), &st), 0) << psz;
        // The mask drops the file type and keeps the permission bits.
        EXPECT_EQ(st.st_mode & 0777, 0644u) << psz;
    }
}

TEST(ScriptToolTest, OutputFolderIsMadeWhenMissing) {
    TempDir dir;
    dir.Write("main.qs", "entry E { }\n");
    // Neither out nor out/data exists, so more than one level has to be made.
    RUNRESULT r = RunQuill({"script", "build", dir / "main.qs", "-o", dir / "out/data"});
    EXPECT_EQ(r.nExit, 0) << r.sErr;
    EXPECT_TRUE(Exists(dir / "out/data/Kipo.O"));
    EXPECT_TRUE(Exists(dir / "out/data/Kipo.KWI"));
}

TEST(ScriptToolTest, ACharacterNamedByAMethodMustBeAmongTheFirst1024Keywords) {
    // ASCII names sort before the Hangul class names, and "zz" after every "a" entry: the
    // character's index in the keyword table is the number of entries.
    auto Source = [](int nEntries) {
        // The numbers start at 10000 so that all entry names have the same length. Each of them
        // sorts before zz, and the index of zz equals nEntries.
        std::string s = "인물 zz = 0;\n";
        for (int i = 0; i < nEntries; ++i)
            s += "entry a" + std::to_string(10000 + i) + " { 무대.인물등장(0, zz); }\n";
        return s;
    };
    TempDir dir;
    // With 1023 entries zz has index 1023, the largest the object field of a word can hold. One
    // entry more pushes it to 1024.
    MakeScripts(dir, Source(1023));
    RUNRESULT r = BuildScripts(dir, Source(1024));
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr.substr(0, r.sErr.find('\n') + 1),
              dir / "main.qs:2:27: error: the keyword table is too large for '인물등장' to name "
                    "'zz' (index 1024, at most 1023)\n");
}

TEST(ScriptToolTest, ErrorsStopAtFifty) {
    std::string sSource = "entry E {\n";
    // Sixty faults, ten more than are listed, each on a line of its own.
    for (int i = 0; i < 60; ++i)
        sSource += "무대.페이드(9);\n";
    TempDir dir;
    RUNRESULT r = BuildScripts(dir, sSource + "}\n");
    EXPECT_EQ(r.nExit, 1);
    std::string sWant;
    for (int nLine = 2; nLine <= 51; ++nLine)
        sWant += dir / "main.qs:" + std::to_string(nLine) +
                 ":8: error: value 9 out of range for argument 1 (코드) of '페이드' (0 to 5)\n";
    EXPECT_EQ(r.sErr, sWant + "too many errors; stopped\n");
}

TEST(ScriptToolTest, AnOutputFolderThatCannotBeMadeIsNamed) {
    TempDir dir;
    dir.Write("main.qs", "entry E { }\n");
    // main.qs is a file, so no folder can be made below it. The message names the folder that was
    // asked for.
    RUNRESULT r = RunQuill({"script", "build", dir / "main.qs", "-o", dir / "main.qs/data"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr, dir / "main.qs/data: error: cannot make the folder\n");
}

TEST(ScriptToolTest, DisasmIntoAMissingFolderFailsNamingTheFile) {
    TempDir dir;
    MakeScripts(dir, "entry E { }\n");
    // Unlike build, disasm does not make a missing output folder.
    RUNRESULT r = RunQuill({"script", "disasm", dir.Path(), "-o", dir / "missing/out.qs"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr.rfind(dir / "missing/out.qs: error: cannot write: ", 0), 0u) << r.sErr;
    EXPECT_FALSE(Exists(dir / "missing"));
}

TEST(ScriptToolTest, CommandLineMistakesExitWithTwo) {
    TempDir dir;
    dir.Write("main.qs", "entry E { }\n");
    // Exit code 2 is for a command line that cannot be understood: no action, no source, no -o, -o
    // without a folder, or an unknown action.
    EXPECT_EQ(RunQuill({"script"}).nExit, 2);
    EXPECT_EQ(RunQuill({"script", "build"}).nExit, 2);
    EXPECT_EQ(RunQuill({"script", "build", dir / "main.qs"}).nExit, 2);
    EXPECT_EQ(RunQuill({"script", "build", "-o"}).nExit, 2);
    EXPECT_EQ(RunQuill({"script", "disasm"}).nExit, 2);
    EXPECT_EQ(RunQuill({"script", "frob"}).nExit, 2);
    // This command line is well formed and only the file is missing, so the code is 1, as for
    // errors in a source.
    RUNRESULT r = RunQuill({"script", "build", dir / "missing.qs", "-o", dir.Path()});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find(dir / "missing.qs: error: cannot read the file"), std::string::npos);
}

} // namespace
