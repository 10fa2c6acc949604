// Compiled pairs that quill did not write: a table and a script file made here byte by byte, with
// class ids other than quill's, tag bytes, auxiliary strings, extra words, string pools of any
// layout, bytes behind the records, odd header and end words, entries that overlap or have no name
// and bytes outside every entry. They print as source that rebuilds the same bytes; files the game
// cannot use are refused with the first fault.
#include "support/game_fixture.h"
#include "support/pack_fixture.h"
#include "support/run.h"
#include "support/script_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// The class names in code page 949.
const std::string kDialog = "\xB4\xEB\xC8\xAD";    // 대화
const std::string kStage = "\xB9\xAB\xB4\xEB";     // 무대
const std::string kCharacter = "\xC0\xCE\xB9\xB0"; // 인물
const std::string kEnemy = "\xC0\xFB";             // 적

std::string Le(uint32_t n, int nBytes) {
    std::string s;
    for (int i = 0; i < nBytes; ++i)
        s += static_cast<char>((n >> (8 * i)) & 0xFF);
    return s;
}

// One record of the table: the fields in the order the file holds them.
struct REC {
    std::string sName, sAux1, sAux2;
    uint8_t bTag;
    uint16_t nClass;
    uint32_t nValue, nExtra;
};

// A record whose strings are given as offsets into a pool written by hand.
struct LAID {
    uint32_t nName, nAux1, nAux2;
    uint8_t bTag;
    uint16_t nClass;
    uint32_t nValue, nExtra;
};

// A keyword table of the pool and the records as given, and any bytes behind the records.
std::string Laid(const std::string& sPool, const std::vector<LAID>& recs,
                 const std::string& sTrailer = "") {
    std::string sRecs;
    for (const LAID& r : recs)
        sRecs += Le(r.nName, 4) + Le(r.nAux1, 4) + Le(r.nAux2, 4) + Le(r.bTag, 1) +
                 Le(r.nClass, 2) + Le(r.nValue, 4) + Le(r.nExtra, 4);
    return Le(static_cast<uint32_t>(recs.size()), 4) + Le(static_cast<uint32_t>(sPool.size()), 4) +
           sPool + sRecs + sTrailer;
}

// A keyword table written here, records in the order given. The pool begins with an empty
// string and holds each other string once, where it is first used (name, then the two
// auxiliary strings of each record in turn).
std::string Table(const std::vector<REC>& recs) {
    std::string sPool(1, '\0');
    std::map<std::string, uint32_t> at{{"", 0}};
    auto put = [&](const std::string& s) {
        auto it = at.find(s);
        if (it != at.end())
            return it->second;
        uint32_t n = static_cast<uint32_t>(sPool.size());
        sPool += s + '\0';
        at[s] = n;
        return n;
    };
    std::vector<LAID> laid;
    for (const REC& r : recs) {
        uint32_t nName = put(r.sName), nAux1 = put(r.sAux1), nAux2 = put(r.sAux2);
        laid.push_back({nName, nAux1, nAux2, r.bTag, r.nClass, r.nValue, r.nExtra});
    }
    return Laid(sPool, laid);
}

// The four class names as quill gives them: tag 1, ids 1 to 4.
std::vector<REC> Classes() {
    return {{kDialog, "", "", 1, 3, 0, 0},
            {kStage, "", "", 1, 1, 0, 0},
            {kCharacter, "", "", 1, 4, 0, 0},
            {kEnemy, "", "", 1, 2, 0, 0}};
}

std::vector<REC> With(std::vector<REC> front) {
    for (const REC& r : Classes())
        front.push_back(r);
    return front;
}

// A header word, the stored name, the body and the end word 1.
std::string EntryBytes(const std::string& sName, const std::string& sBody, uint32_t dwHeader = 0) {
    return Le(dwHeader, 4) + Le(static_cast<uint32_t>(sName.size()), 1) + sName + sBody + Le(1, 4);
}

struct PAIR {
    std::string sKeywords, sObject;
};

// Class ids 7 (stage), 0 (enemy), 300 (dialogue) and 511 (character); every field set somewhere.
PAIR Foreign() {
    PAIR p;
    // Kipo.O, offsets in brackets.
    p.sObject = Le(0x11223344, 4) + Le(5, 1);    // [0] 5 bytes before the first entry
    p.sObject += Le(0x12345678, 4) + "\x04S.go"; // [5] header of kind 0: class 207, object 837,
                                                 //     member 72
    p.sObject += Le(0x0300003B, 4) + Le(2, 1);   // [14] kind 3, class 7, member 12: fade 2
    p.sObject += Le(0x00003002, 4) + Le(500, 2); // [19] kind 2, class 0, object 3: hit points 500
    p.sObject += Le(0x01400963, 4) + "\x02hi";   // [25] kind 3, class 300, member 5: a line "hi"
    p.sObject += Le(0x00401FFA, 4) + Le(3, 1);   // [32] kind 2, class 511, object 1, member 1:
                                                 //      level 3
    p.sObject += Le(0x0300000B, 4);              // [37] class 1 is no class here: no arguments
    p.sObject += Le(0x02400001, 4);              // [41] end word of kind 1, member 9
    p.sObject += "\xAA\xBB";                     // [45] 2 bytes between the entries
    // [47] entry Z: stage method 5 with the object 1, the index of "Hero" in the table, slot 0
    p.sObject += EntryBytes("Z", Le(0x0140103B, 4) + Le(0, 1) + "\x04Hero");
    p.sObject += Le(1, 4) + Le(9, 1); // [67] 5 bytes behind the last entry
    p.sKeywords = Table({
        {"Bat", "", "", 2, 0, 3, 0},
        {"Hero", "", "", 2, 511, 1, 0},
        {"Odd", "one", "two", 7, 1000, 77, 0xDEADBEEF},
        {"S.go", "one", "", 9, 12, 5, 5},
        {"Z", "", "", 3, 0, 47, 0},
        {kDialog, "", "", 1, 300, 0, 0},
        {kStage, "", "", 1, 7, 0, 0},
        {kCharacter, "", "", 0, 511, 0, 0},
        {kEnemy, "", "", 1, 0, 0, 0},
    });
    return p;
}

RUNRESULT Disasm(const TempDir& dir, const PAIR& p) {
    dir.Write("Kipo.KWI", p.sKeywords);
    dir.Write("Kipo.O", p.sObject);
    return RunQuill({"script", "disasm", dir.Path()});
}

// Prints, builds the print in a second folder and compares both files byte for byte.
std::string RebuildsTheSame(const PAIR& p) {
    TempDir dir, again;
    RUNRESULT r = Disasm(dir, p);
    EXPECT_EQ(r.nExit, 0) << r.sErr;
    MakeScripts(again, r.sOut);
    EXPECT_EQ(ReadFile(again / "Kipo.KWI"), p.sKeywords) << r.sOut;
    EXPECT_EQ(ReadFile(again / "Kipo.O"), p.sObject) << r.sOut;
    return r.sOut;
}

TEST(DisasmForeignTest, AnyClassIdsTagsAuxiliaryStringsAndBytesBetweenEntriesRebuildTheSame) {
    std::string sOut = RebuildsTheSame(Foreign());
    const char* const apszLine[] = {
        "name(\"Odd\", 7, 1000, 77, 3735928559, \"one\", \"two\");\n",
        "name(\"S.go\", 9, 12, 5, 5, \"one\", \"\");\n",
        "name(\"대화\", 1, 300, 0, 0, \"\", \"\");\n",
        "name(\"무대\", 1, 7, 0, 0, \"\", \"\");\n",
        "name(\"인물\", 0, 511, 0, 0, \"\", \"\");\n",
        "name(\"적\", 1, 0, 0, 0, \"\", \"\");\n",
        "적 Bat = 3;\n",
        "인물 Hero = 1;\n",
        "\nlong 287454020;\nchar 5;\n",
        "\nentry S.go word(0, 207, 837, 72) {\n"
        "    무대.페이드(2);\n"
        "    Bat.최대체력 = 500;\n"
        "    대화.말(\"hi\");\n"
        "    Hero.레벨 = 3;\n"
        "    word(3, 1, 0, 12);\n"
        "    word(1, 적, 0, 9);\n"
        "}\n",
        "\nchar 170;\nchar 187;\n",
        "\nentry Z {\n    무대.인물등장(0, Hero);\n}\n",
        "\nlong 1;\nchar 9;\n",
    };
    for (const char* psz : apszLine)
        EXPECT_NE(sOut.find(psz), std::string::npos) << psz << "\nin:\n" << sOut;
    // Only the records that differ from what the declarations give are printed as name(...).
    EXPECT_EQ(sOut.find("name(\"Bat\""), std::string::npos) << sOut;
    EXPECT_EQ(sOut.find("name(\"Z\""), std::string::npos) << sOut;
}

TEST(DisasmForeignTest, PairsQuillWouldNotWriteRebuildTheSame) {
    const struct {
        const char* pszWhat;
        PAIR pair;
    } aCase[] = {
        // A name no stage asks for, an object name that is a reserved word, a name that is a
        // number, a record whose value points nowhere.
        {"names of any form",
         {Table(With({{"1+1", "", "", 3, 0, 0, 0},
                      {"Lonely", "", "", 0, 0, 99999, 0},
                      {"word", "", "", 2, 2, 1, 0}})),
          EntryBytes("1+1", "")}},
        {"an entry of a tag quill does not write",
         {Table(With({{"E", "", "", 9, 0, 0, 0}})), EntryBytes("E", "")}},
        {"an auxiliary string on an entry",
         {Table(With({{"E", "aux", "", 3, 0, 0, 0}})), EntryBytes("E", "")}},
        {"a byte before the first entry",
         {Table(With({{"E", "", "", 3, 0, 1, 0}})), "\x07" + EntryBytes("E", "")}},
        {"bytes and no entry", {Table(Classes()), EntryBytes("E", "")}},
        // Method 1 of the stage is read with its char and string; the end word is behind them.
        {"arguments that look like an end word",
         {Table(With({{"E", "", "", 3, 0, 0, 0}})),
          EntryBytes("E", Le(0x0040000B, 4) + Le(1, 1) + std::string("\x04\x01\0\0\0", 5))}},
        {"an object number no class has",
         {Table(With({{"E", "", "", 3, 0, 0, 0}})),
          EntryBytes("E", Le(0x01BFF013, 4) + Le(0, 1) + Le(0, 2))}},
    };
    for (const auto& c : aCase) {
        SCOPED_TRACE(c.pszWhat);
        RebuildsTheSame(c.pair);
    }
}

const std::string kNul(1, '\0');

// E sets stage 1 and runs on into Fxy, which sets stage 2 and ends both: Fxy's header word 0 is
// of class 0, which no class has, and the four bytes of its name make a word of class 192.
const std::string kRunOn = Le(0, 4) +
                           "\x01"
                           "E" +
                           Le(0x0040000B, 4) +
                           "\x01"
                           "\x03"
                           "One" +
                           EntryBytes("Fxy", Le(0x0040000B, 4) + "\x02"
                                                                 "\x03"
                                                                 "Two");

TEST(DisasmForeignTest, AnyPoolLayoutAndEntriesThatOverlapOrHaveNoNameRebuildTheSame) {
    // Gaps before the first string and after the last NUL, the class names in another order,
    // "at" the tail of "Bat", and the empty string at the first NUL; Bat's second auxiliary
    // string is the empty string at the NUL behind 인물, not the first one, so its offsets are
    // printed.
    const std::string sGapped = "##" + kEnemy + kNul + kCharacter + kNul + kStage + kNul + kDialog +
                                kNul + "Bat" + kNul + "tail";
    const std::string sTwice = kNul + "E" + kNul + "E" + kNul + kDialog + kNul + kStage + kNul +
                               kCharacter + kNul + kEnemy + kNul;
    const struct {
        const char* pszWhat;
        PAIR pair;
        std::vector<std::string> lines; // the print holds each
    } aCase[] = {
        {"a pool in another order, shared and with gaps",
         {Laid(sGapped, {{20, 21, 9, 2, 2, 3, 0},
                         {21, 4, 4, 2, 2, 4, 0},
                         {15, 4, 4, 1, 3, 0, 0},
                         {10, 4, 4, 1, 1, 0, 0},
                         {5, 4, 4, 1, 4, 0, 0},
                         {2, 4, 4, 1, 2, 0, 0}}),
          ""},
         {"\npool(\n    \"##적\\x00\"\n    \"인물\\x00\"\n", "    \"Bat\\x00\"\n    \"tail\");\n",
          "name(\"Bat\", 2, 2, 3, 0, \"at\", \"\", 20, 21, 9);\n", "\n적 at = 4;\n"}},
        {"a string held twice, the second copy used",
         {Laid(sTwice, {{3, 0, 0, 3, 0, 0, 0},
                        {5, 0, 0, 1, 3, 0, 0},
                        {10, 0, 0, 1, 1, 0, 0},
                        {15, 0, 0, 1, 4, 0, 0},
                        {20, 0, 0, 1, 2, 0, 0}}),
          EntryBytes("E", "")},
         {"name(\"E\", 3, 0, 0, 0, \"\", \"\", 3, 0, 0);\n", "\nentry E {\n}\n"}},
        {"bytes behind the records",
         {Table(Classes()) + "\x01\x02\x03", ""},
         {"\ntrailer(\"\\x01\\x02\\x03\");\n"}},
        {"an entry of an empty name",
         {Table(With({{"", "", "", 3, 0, 0, 0}})), EntryBytes("", Le(0x0300000B, 4) + "\x02")},
         {"\nentry \"\" {\n    무대.페이드(2);\n}\n"}},
        {"an entry running on into the next",
         {Table(With({{"E", "", "", 3, 0, 0, 0}, {"Fxy", "", "", 3, 0, 15, 0}})), kRunOn},
         {"\nentry E noend {\n    무대.스테이지(1, \"One\");\n}\n\nentry Fxy {\n"
          "    무대.스테이지(2, \"Two\");\n}\n"}},
        // E's stage name is 14 bytes: "ab", the whole of F, "cd"; E's end word follows them.
        {"an entry inside another's text",
         {Table(With({{"E", "", "", 3, 0, 0, 0}, {"F", "", "", 3, 0, 14, 0}})),
          Le(0, 4) +
              "\x01"
              "E" +
              Le(0x0040000B, 4) +
              "\x03"
              "\x0E"
              "ab" +
              EntryBytes("F", "") + "cd" + Le(1, 4)},
         {"\nentry E noend {\n    long 4194315;\n    long 1650527747;\n}\n\nentry F {\n}\n"
          "\nlong 91235;\nchar 0;\nchar 0;\n"}},
        // Fn's header word "Head" (kind 0, class 169, object 534, member 401), its length and its
        // name are the last seven bytes of the other entry's name, which begins at 8; both end at
        // the one end word.
        {"an entry beginning inside another's name",
         {Table(With({{"Fn", "", "", 3, 0, 14, 0},
                      {"xHead\x02"
                       "Fn",
                       "", "", 3, 0, 8, 0}})),
          Le(7, 4) + Le(8, 4) + Le(0, 4) +
              "\x08"
              "xHead\x02"
              "Fn" +
              Le(1, 4)},
         {"name(\"xHead\\x02Fn\", 3, 0, 8, 0, \"\", \"\");\n",
          "\nlong 7;\nlong 8;\nlong 0;\nchar 8;\nchar 120;\n\nentry Fn word(0, 169, 534, 401) "
          "{\n}\n"}},
        // An object record of a class that has one object only has no declaration.
        {"an object of the stage",
         {Table(With({{"Scenery", "", "", 2, 1, 0, 0}})), ""},
         {"name(\"Scenery\", 2, 1, 0, 0, \"\", \"\");\n"}},
        // G points at its name behind a word of kind 2, H at its name with no end word behind;
        // neither is tagged as an entry, so both are records of their own.
        {"records that point at their names but are no entries",
         {Table(With({{"G", "", "", 0, 0, 0, 0}, {"H", "", "", 0, 0, 10, 0}})),
          EntryBytes("G", "", 0x1A) + Le(0, 4) +
              "\x01"
              "H"},
         {"name(\"G\", 0, 0, 0, 0, \"\", \"\");\nname(\"H\", 0, 0, 10, 0, \"\", \"\");\n"}},
    };
    for (const auto& c : aCase) {
        SCOPED_TRACE(c.pszWhat);
        std::string sOut = RebuildsTheSame(c.pair);
        for (const auto& sLine : c.lines)
            EXPECT_NE(sOut.find(sLine), std::string::npos) << sLine << "\nin:\n" << sOut;
    }
}

TEST(DisasmForeignTest, SourceFormsForForeignFilesWriteExactlyTheirBytes) {
    TempDir dir;
    MakeScripts(dir, "name(\"무대\", 1, 7, 0, 0, \"\", \"\");\n"
                     "long 0x01020304;\n"
                     "entry E word(0, 무대, 1, 2) { 무대.페이드(2); word(1, 0, 0, 9); }\n"
                     "char 5;\n"
                     "name(\"Q\", 255, -1, 4294967295, -2147483648, \"a\", \"b\");\n");
    // 4 bytes, then E at 4: header kind 0, class 7, object 1, member 2 (0x00801038); the fade of
    // class 7 (0x0300003B) with code 2; the end word of member 9 (0x02400001); one byte behind.
    EXPECT_EQ(ReadFile(dir / "Kipo.O"), Le(0x01020304, 4) + Le(0x00801038, 4) +
                                            "\x01"
                                            "E" +
                                            Le(0x0300003B, 4) + "\x02" + Le(0x02400001, 4) +
                                            "\x05");
    EXPECT_EQ(ReadFile(dir / "Kipo.KWI"),
              Table({{"E", "", "", 3, 0, 4, 0},
                     {"Q", "a", "b", 255, 0xFFFF, 0xFFFFFFFF, 0x80000000},
                     {kDialog, "", "", 1, 3, 0, 0},
                     {kStage, "", "", 1, 7, 0, 0},
                     {kCharacter, "", "", 1, 4, 0, 0},
                     {kEnemy, "", "", 1, 2, 0, 0}}));
}

TEST(DisasmForeignTest, PoolTrailerAndOpenEntriesWriteExactlyTheirBytes) {
    TempDir dir;
    MakeScripts(dir, "pool(\"X\\x00Q\\x00대화\\x00무대\\x00인물\\x00적\\x00Q\\x00!!\");\n"
                     "trailer(\"\\x07\");\n"
                     "name(\"Q\", 5, 0, 9, 0, \"Q\", \"\", 22, 2, 1);\n"
                     "entry \"\" noend { 무대.페이드(2); }\n"
                     "long 1;\n");
    // The entry of no name at 0, with no end word: the top-level long 1 ends it.
    EXPECT_EQ(ReadFile(dir / "Kipo.O"), Le(0, 4) + kNul + Le(0x0300000B, 4) + "\x02" + Le(1, 4));
    // The pool as written (26 bytes): X at 0, Q at 2, 대화 at 4, 무대 at 9, 인물 at 14, 적 at 19,
    // Q again at 22, "!!" at 24. Strings no offsets are given for stand where the pool first
    // holds them: the empty string at 1, behind X. Q's are given: 22, 2, 1.
    const std::string sPool = "X" + kNul + "Q" + kNul + kDialog + kNul + kStage + kNul +
                              kCharacter + kNul + kEnemy + kNul + "Q" + kNul + "!!";
    EXPECT_EQ(ReadFile(dir / "Kipo.KWI"), Laid(sPool,
                                               {{1, 1, 1, 3, 0, 0, 0},
                                                {22, 2, 1, 5, 0, 9, 0},
                                                {4, 1, 1, 1, 3, 0, 0},
                                                {9, 1, 1, 1, 1, 0, 0},
                                                {14, 1, 1, 1, 4, 0, 0},
                                                {19, 1, 1, 1, 2, 0, 0}},
                                               "\x07"));
}

TEST(DisasmForeignTest, SourceFormsForForeignFilesCheckTheirFields) {
    const struct {
        const char* pszWhat;
        const char* pszSource;
        std::string sMessage; // after the folder
    } aCase[] = {
        {"header of another kind", "entry E word(2, 0, 0, 0) { }",
         "main.qs:1:9: error: the header word of an entry must have kind 0, not 2"},
        {"entry value not its offset", "long 0;\nname(\"E\", 3, 0, 5, 0, \"\", \"\");\nentry E { }",
         "main.qs:2:1: error: the value of entry 'E' is its offset 4, not 5"},
        {"a record twice",
         "name(\"A\", 0, 0, 0, 0, \"\", \"\");\nname(\"A\", 1, 0, 0, 0, \"\", \"\");",
         "main.qs:2:1: error: duplicate name 'A' (first defined at DIR/main.qs:1:1)"},
        {"a record of an object's name", "적 A = 0;\nname(\"A\", 0, 0, 0, 0, \"\", \"\");",
         "main.qs:2:1: error: duplicate name 'A' (first defined at DIR/main.qs:1:3)"},
        {"a class id no word holds",
         "name(\"무대\", 1, 600, 0, 0, \"\", \"\");\nentry E { 무대.페이드(1); }",
         "main.qs:2:11: error: class '무대' has the id 600, which no instruction word can hold (0 "
         "to 511)"},
        {"tag out of range", "name(\"A\", 256, 0, 0, 0, \"\", \"\");",
         "main.qs:1:11: error: value 256 out of range for the tag (0 to 255)"},
        {"NUL in an auxiliary string", "name(\"A\", 0, 0, 0, 0, \"\\x00\", \"\");",
         "main.qs:1:23: error: the first auxiliary string holds a NUL byte"},
        {"string offsets and no pool", "name(\"A\", 0, 0, 0, 0, \"\", \"\", 0, 0, 0);",
         "main.qs:1:1: error: string offsets in name(...) need a pool(...) statement"},
        {"a pool without a record's string",
         "pool(\"\\x00대화\\x00무대\\x00인물\\x00적\\x00\");\nname(\"A\", 0, 0, 0, 0, \"\", \"\");",
         "main.qs:1:1: error: the pool does not hold the name of 'A'"},
        {"a pool without a string at its offset",
         "pool(\"\\x00A\\x00대화\\x00무대\\x00인물\\x00적\\x00\");\n"
         "name(\"A\", 0, 0, 0, 0, \"\", \"\", 1, 0, 3);",
         "main.qs:2:1: error: the pool does not hold the second auxiliary string of 'A' at offset "
         "3"},
        {"a second pool", "pool(\"\\x00대화\\x00무대\\x00인물\\x00적\\x00\");\npool(\"\");",
         "main.qs:2:1: error: a second pool(...) (the first is at DIR/main.qs:1:1)"},
    };
    for (const auto& c : aCase) {
        SCOPED_TRACE(c.pszWhat);
        TempDir dir;
        RUNRESULT r = BuildScripts(dir, c.pszSource);
        EXPECT_EQ(r.nExit, 1);
        std::string sExpected = dir / c.sMessage + "\n";
        size_t n = sExpected.find("DIR/");
        if (n != std::string::npos)
            sExpected.replace(n, 4, dir.Path() + "/");
        EXPECT_EQ(r.sErr, sExpected);
        EXPECT_FALSE(std::ifstream(dir / "Kipo.O").good());
    }
}

TEST(DisasmForeignTest, FilesTheGameCannotUseAreRefusedNamingTheFirstFault) {
    TempDir dir;
    const std::string sKwi = dir / "Kipo.KWI", sO = dir / "Kipo.O";
    // E's fade reads F's first byte as its code; E goes on through F's bytes, reading F's end
    // word as part of two words of no class, and finds no end word before the end of the file.
    std::string sTwo = EntryBytes("E", Le(0x0300000B, 4)).substr(0, 10) + EntryBytes("F", "");
    const struct {
        const char* pszWhat;
        PAIR pair;
        std::string sMessage;
    } aCase[] = {
        {"names out of order",
         {Table(With({{"B", "", "", 3, 0, 0, 0}, {"A", "", "", 3, 0, 0, 0}})), EntryBytes("A", "")},
         sKwi + ": error: names out of order at 'A' (record 1)"},
        {"a name twice",
         {Table(With({{"A", "", "", 3, 0, 0, 0}, {"A", "", "", 3, 0, 0, 0}})), EntryBytes("A", "")},
         sKwi + ": error: names out of order at 'A' (record 1)"},
        {"an entry offset outside the file",
         {Table(With({{"E", "", "", 3, 0, 100, 0}})), EntryBytes("E", "")},
         sKwi + ": error: entry 'E' has the offset 100, outside " + sO + " (10 bytes)"},
        {"an entry whose name is not at its offset",
         {Table(With({{"E", "", "", 3, 0, 0, 0}})), EntryBytes("F", "")},
         sKwi + ": error: entry 'E' has the offset 0, where " + sO + " does not hold its name"},
        {"an entry header of another kind",
         {Table(With({{"E", "", "", 3, 0, 0, 0}})), EntryBytes("E", "", 0x1A)},
         sO + ": error: entry 'E' at offset 0 has a header word of kind 2, not 0"},
        {"no end word before the end of the file",
         {Table(With({{"E", "", "", 3, 0, 0, 0}})),
          EntryBytes("E", Le(0x0300000B, 4)).substr(0, 10)},
         sO + ": error: entry 'E' at offset 0 runs into the end of the file at offset 10 before "
              "its end word"},
        {"a text cut by the end of the file",
         {Table(With({{"E", "", "", 3, 0, 0, 0}})), Le(0, 4) +
                                                        "\x01"
                                                        "E" +
                                                        Le(0x0280000B, 4) +
                                                        "\x05"
                                                        "ab"},
         sO + ": error: entry 'E' at offset 0 runs into the end of the file at offset 13 before "
              "its end word"},
        {"an entry running through the next into the end of the file",
         {Table(With({{"E", "", "", 3, 0, 0, 0}, {"F", "", "", 3, 0, 10, 0}})), sTwo},
         sO + ": error: entry 'E' at offset 0 runs into the end of the file at offset 20 before "
              "its end word"},
        {"a class name missing",
         {Table({{kDialog, "", "", 1, 3, 0, 0},
                 {kStage, "", "", 1, 1, 0, 0},
                 {kCharacter, "", "", 1, 4, 0, 0}}),
          ""},
         sKwi + ": error: the class name '적' is missing; the game cannot start without it"},
    };
    for (const auto& c : aCase) {
        SCOPED_TRACE(c.pszWhat);
        dir.Clear();
        RUNRESULT r = Disasm(dir, c.pair);
        EXPECT_EQ(r.nExit, 1);
        EXPECT_EQ(r.sOut, "");
        EXPECT_EQ(r.sErr, c.sMessage + "\n");
    }
}

} // namespace

namespace {

class DisasmForeignRunTest : public BareGameTest {};

TEST_F(DisasmForeignRunTest, ThePrintedSourceBuildsAPairTheGameRunsAsItRanTheForeignOne) {
    // The stage is class 300 here; class 1 is none of the four, so its word is skipped and
    // its member 1 takes no arguments.
    PAIR p;
    p.sObject = EntryBytes("E", Le(0x00400963, 4) + Le(3, 1) + "\x05Third" + Le(0x0040000B, 4) +
                                    Le(0x00400963, 4) + Le(2, 1) + "\x03Two");
    p.sKeywords = Table({{"E", "", "", 3, 0, 0, 0},
                         {kDialog, "", "", 1, 0, 0, 0},
                         {kStage, "", "", 1, 300, 0, 0},
                         {kCharacter, "", "", 1, 511, 0, 0},
                         {kEnemy, "", "", 1, 7, 0, 0}});
    TempDir foreign, again;
    RUNRESULT r = Disasm(foreign, p);
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    EXPECT_NE(r.sOut.find("    무대.스테이지(3, \"Third\");\n    word(3, 1, 0, 1);\n"
                          "    무대.스테이지(2, \"Two\");\n"),
              std::string::npos)
        << r.sOut;
    MakeScripts(again, r.sOut);
    ASSERT_EQ(LoadScripts(pGame, again), 1);
    EXPECT_EQ(pGame->nClassStage, 300);
    EXPECT_EQ(RunEntry(pGame, again, "E"), 1);
    EXPECT_STREQ(pGame->aszStage[3], "Third");
    EXPECT_STREQ(pGame->aszStage[2], "Two");
}

TEST_F(DisasmForeignRunTest, AnEntryPrintedWithNoEndRunsOnIntoTheNextAfterTheRebuild) {
    PAIR p{Table(With({{"E", "", "", 3, 0, 0, 0}, {"Fxy", "", "", 3, 0, 15, 0}})), kRunOn};
    TempDir foreign, again;
    RUNRESULT r = Disasm(foreign, p);
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    MakeScripts(again, r.sOut);
    ASSERT_EQ(LoadScripts(pGame, again), 1);
    EXPECT_EQ(RunEntry(pGame, again, "Fxy"), 1);
    EXPECT_STREQ(pGame->aszStage[1], "");
    EXPECT_STREQ(pGame->aszStage[2], "Two");
    pGame->aszStage[2][0] = 0;
    EXPECT_EQ(RunEntry(pGame, again, "E"), 1);
    EXPECT_STREQ(pGame->aszStage[1], "One");
    EXPECT_STREQ(pGame->aszStage[2], "Two");
}

} // namespace
