/*
 * Compiles script sources with quill, prints the result with script disasm and compiles the print
 * again; both builds have to give the same Kipo.O and Kipo.KWI byte for byte. RoundTrip does this
 * and returns the printed text, in which tests look for names, numeric words and directives. Call
 * and EveryMember generate sources from the member table, so a member added there is covered
 * without a change here. Other tests spell out the expected bytes by hand, or give disasm damaged
 * files and expect a message and no output.
 */
#include "script/members.h"
#include "support/pack_fixture.h"
#include "support/run.h"
#include "support/script_fixture.h"
#include "tools/kwi_writer.h"
#include "tools/qs_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Values at both ends of a member's ranges, so that every encoding is printed back at its limits.
std::string Call(const MEMBERSPEC& m, bool bHigh) {
    const CLASSSPEC* pClass = FindScriptClass(m.nClass);
    // A class with one object is named bare, the others need a number in brackets. With 20 enemies
    // the low form is 적[0] and the high form 적[19].
    std::string s = pClass->nObjects == 1
                        ? std::string(pClass->pszKorean)
                        : std::string(pClass->pszKorean) + "[" +
                              std::to_string(bHigh ? pClass->nObjects - 1 : 0) + "]";
    // The low form uses the Korean member name and the high form the English one, so both
    // spellings are compiled.
    s += std::string(".") + (bHigh ? m.pszEnglish : m.pszKorean);
    std::vector<std::string> args;
    for (int i = 0; i < m.nArgs; ++i) {
        const ARGSPEC& a = m.aArg[i];
        // A character can be given by its bare name or as a text; each form is used once.
        // EveryMember has to declare both names.
        if (a.bCharacter)
            args.push_back(bHigh ? "\"둘째\"" : "첫째");
        else if (a.bType == ARG_STRING)
            args.push_back(bHigh ? "\"" + std::string(a.nMax, 'z') + "\"" : "\"\\x81가\\\"\"");
        else
            args.push_back(std::to_string(bHigh ? a.nMax : a.nMin));
    }
    // A property is assigned and takes its single value from the first argument.
    if (m.bProperty)
        return s + " = " + args[0] + ";";
    s += "(";
    for (size_t i = 0; i < args.size(); ++i)
        s += (i ? ", " : "") + args[i];
    return s + ");";
}

std::string EveryMember() {
    // Slots 0 and 4 are the first and the last character, so objects are also tried at both ends.
    std::string s = "인물 첫째 = 0;\n인물 둘째 = 4;\n";
    for (int i = 0; i < gnScriptMembers; ++i) {
        // The number in the name lets a test find the entry of one member in the printed text. The
        // space in it forces the quoted form.
        s += "entry \"M " + std::to_string(i) + "\" {\n";
        s += "    " + Call(gaScriptMember[i], false) + "\n";
        s += "    " + Call(gaScriptMember[i], true) + "\n}\n";
    }
    return s;
}

// The two folders are members so that a test can still read the compiled files after RoundTrip
// returns.
class RoundTripTest : public ::testing::Test {
  protected:
    // Builds, prints back, builds the print again and compares the files byte for byte.
    std::string RoundTrip(const std::vector<QSFILE>& files) {
        MakeScripts(first, files);
        RUNRESULT r = RunQuill({"script", "disasm", first.Path()});
        EXPECT_EQ(r.nExit, 0) << r.sErr;
        // The print is one source, even when the first build had several files. Includes and
        // constants are gone from it, yet the compiled bytes have to be the same.
        MakeScripts(second, r.sOut);
        EXPECT_EQ(ReadFile(second / "Kipo.O"), ReadFile(first / "Kipo.O"));
        EXPECT_EQ(ReadFile(second / "Kipo.KWI"), ReadFile(first / "Kipo.KWI"));
        // Printing the second build gives the same text apart from the folder named at its top.
        RUNRESULT again = RunQuill({"script", "disasm", second.Path()});
        // Both texts are compared from their first line break on, since the line before it names
        // the folder. Output without a line break makes substr throw and fails the test.
        EXPECT_EQ(again.sOut.substr(again.sOut.find('\n')), r.sOut.substr(r.sOut.find('\n')));
        return r.sOut;
    }

    TempDir first;
    TempDir second;
};

TEST_F(RoundTripTest, MultiFileGameComesBackByteForByte) {
    std::string sOut = RoundTrip(
        {{"main.qs",
          "include \"objects.qs\";\n"
          "상수 빠르게 = 2 * 3;\n"
          "entry Zanbel.주인공설정 {\n"
          "    잔벨.생성();\n"
          "    잔벨.이름 = \"잔벨 \\\"용사\\\"\\n\";\n"
          "    잔벨.속도 = 빠르게;\n"
          "    잔벨.그림(\"Zanbel.Tdp\", \"ZanbelAni.Tdp\");\n"
          "}\n"
          "entry Zanbel.시작 { 무대.스테이지(1, \"Stage1\"); 무대.스테이지(2, \"숲\"); }\n"},
         {"objects.qs", "인물 잔벨 = 0;\n적 박쥐 = 3;\n적 Bat = 3;\n적 슬라임 = 4;\n"},
         {"stage1.qs",
          "entry \"Stage 1.시작\" { 무대.인물등장(0, 잔벨); }\n"
          "entry Stage1.적설정 {\n"
          "    박쥐.생성();\n"
          "    적[3].이동목록(0);\n"
          "    슬라임.이동(6, 100);\n"
          "    슬라임.Name = \"A\\xB0\";\n"
          "}\n"
          "entry Stage1.0 { 적[3].출현(1300, 1100, 3, 20, 0); }\n"
          "entry Stage1.끝0 {\n"
          "    word(5, 적, 0, 6) char 2, short 100;\n"
          "    word(3, 무대, 7, 1) char 1, string \"S\";\n"
          "    word(2, 무대, 0, 1);\n"
          "    word(0, 대화, 0, 5) string \"x\";\n"
          "    word(1, 0, 0, 0);\n"
          "    word(3, 무대, 3, 5) char 0, string \"잔벨\";\n"
          "    char 9;\n"
          "}\n"
          // The arguments behind a word of no known class come back as the words
          // their bytes make.
          "entry Stage1.끝1 { word(3, 99, 0, 7) char 1, short 2; 무대.페이드(1); }\n"}});
    // Names that stand for one object alone are printed; a number with two names is not.
    EXPECT_NE(sOut.find("잔벨.생성();"), std::string::npos) << sOut;
    // 박쥐 and Bat both stand for enemy 3, so the print cannot tell which was meant and uses the
    // number.
    EXPECT_NE(sOut.find("적[3].생성();"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("슬라임.이동(6, 100);"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("entry \"Stage 1.시작\" {"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("entry Stage1.끝0 {"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("무대.인물등장(0, 잔벨);"), std::string::npos) << sOut;
    // Class 99 is unknown, so nothing tells disasm the types of the bytes behind the word; it
    // prints the word bare and goes on with whatever words those bytes make.
    EXPECT_NE(sOut.find("word(3, 99, 0, 7);"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("word(5, 적, 0, 6) char 2, short 100;"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("word(3, 무대, 7, 1) char 1, string \"S\";"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("word(0, 대화, 0, 5) string \"x\";"), std::string::npos) << sOut;
    // The source says Name; the print uses the Korean name of the member. The lone byte B0 is no
    // complete character in code page 949 and stays an escape.
    EXPECT_NE(sOut.find("슬라임.이름 = \"A\\xB0\";"), std::string::npos) << sOut;
}

TEST_F(RoundTripTest, EveryMemberIsPrintedByNameAtBothEndsOfItsRanges) {
    std::string sOut = RoundTrip({{"members.qs", EveryMember()}});
    // A numeric word in the print would mean that disasm did not recognise some call as a member.
    EXPECT_EQ(sOut.find("word("), std::string::npos) << sOut;
    for (int i = 0; i < gnScriptMembers; ++i) {
        const MEMBERSPEC& m = gaScriptMember[i];
        // Both calls have to appear under the Korean name, although the second was written in
        // English.
        std::string sName = std::string(".") + m.pszKorean + (m.bProperty ? " = " : "(");
        size_t n = sOut.find("entry \"M " + std::to_string(i) + "\" {");
        ASSERT_NE(n, std::string::npos) << m.pszEnglish;
        size_t nFirst = sOut.find(sName, n);
        ASSERT_NE(nFirst, std::string::npos) << m.pszEnglish;
        // Starting one past the first hit finds the second call of the member.
        EXPECT_NE(sOut.find(sName, nFirst + 1), std::string::npos) << m.pszEnglish;
    }
}

TEST_F(RoundTripTest, APoolOfItsOwnOpenEntriesAndAnEmptyNameComeBackByteForByte) {
    std::string sOut = RoundTrip(
        {{"forms.qs",
          "pool(\"\\x00대화\\x00무대\\x00인물\\x00적\\x00E\\x00F\\x00Q\\x00Q\\x00\" \"spare\");\n"
          "trailer(\"end\");\n"
          "name(\"Q\", 0, 0, 7, 0, \"\", \"\", 25, 0, 24);\n"
          "entry \"\" noend { 무대.페이드(1); }\n"
          "entry E noend { }\n"
          "entry F { 무대.페이드(2); }\n"}});
    // The hand-written record has to come back with all ten of its values in place, unusual
    // numbers included.
    EXPECT_NE(sOut.find("name(\"Q\", 0, 0, 7, 0, \"\", \"\", 25, 0, 24);\n"), std::string::npos)
        << sOut;
    EXPECT_NE(sOut.find("\ntrailer(\"end\");\n"), std::string::npos) << sOut;
    // The empty name needs its quotes, and noend has to be printed again, or the second build
    // would add an end word and the bytes would differ.
    EXPECT_NE(sOut.find("\nentry \"\" noend {\n    무대.페이드(1);\n}\n\nentry E noend {\n}\n"),
              std::string::npos)
        << sOut;
}

TEST_F(RoundTripTest, AnEntryNameOf255BytesIsTheLongestAndComesBack) {
    // The length of a name is stored in one byte, so 255 is the largest that fits.
    const std::string sName(255, 'n');
    RoundTrip({{"long.qs", "entry " + sName + " { }\n"}});
    // The header word 0, the length FF, the name and the end word 1 make 4 + 1 + 255 + 4 = 264
    // bytes.
    EXPECT_EQ(ReadFile(first / "Kipo.O"),
              std::string(4, '\0') + "\xFF" + sName + "\x01" + std::string(3, '\0'));
    TempDir longer;
    // One more letter gives 256 bytes. Column 7 is where the name starts, after "entry ".
    RUNRESULT r = BuildScripts(longer, "entry " + sName + "n { }\n");
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr,
              longer /
                  "main.qs:1:7: error: entry name is 256 bytes in code page 949 (at most 255)\n");
}

// One 23-byte keyword record, little-endian: name, two auxiliary strings (pool offsets), tag,
// class id, value, extra word.
std::string Record(DWORD nName, BYTE bTag, WORD nClass, DWORD nValue) {
    std::string s;
    // Writes the lowest byte first: put(3, 2) gives 03 00.
    auto put = [&](DWORD n, int nBytes) {
        for (int i = 0; i < nBytes; ++i)
            s += static_cast<char>((n >> (8 * i)) & 0xFF);
    };
    put(nName, 4);
    put(0, 4); // both auxiliary strings are the pool's first byte, an empty string
    put(0, 4);
    // In the tables below, tag 1 marks a class, 2 a named object and 3 an entry.
    put(bTag, 1);
    put(nClass, 2);
    put(nValue, 4);
    put(0, 4);
    return s;
}

TEST_F(RoundTripTest, EmptyGameHasTheClassNamesAlone) {
    RoundTrip({{"empty.qs", "// nothing yet\n"}});
    EXPECT_EQ(ReadFile(first / "Kipo.O"), "");
    // The pool: an empty string, then 대화, 무대, 인물, 적 in code page 949, in the order of
    // their bytes: B4 EB C8 AD, B9 AB B4 EB, C0 CE B9 B0, C0 FB.
    const std::string sPool("\0"
                            "\xB4\xEB\xC8\xAD\0"
                            "\xB9\xAB\xB4\xEB\0"
                            "\xC0\xCE\xB9\xB0\0"
                            "\xC0\xFB\0",
                            19);
    // The file starts with the number of records and the size of the pool, here 4 and 0x13 = 19.
    // Three names of 4 bytes and a zero follow the empty string, so the names stand at 1, 6, 11
    // and 16.
    const std::string sExpected = std::string("\x04\0\0\0\x13\0\0\0", 8) + sPool +
                                  Record(1, 1, 3, 0) + Record(6, 1, 1, 0) + Record(11, 1, 4, 0) +
                                  Record(16, 1, 2, 0);
    EXPECT_EQ(ReadFile(first / "Kipo.KWI"), sExpected);
}

TEST_F(RoundTripTest, NamedObjectsAndEntriesHaveTheirKeywordRecords) {
    // The second entry uses a name and the first a number for the same enemy, and both compile to
    // object 3. A word is kind + class * 8 + object * 4096 + member * 4194304: 3 + 16 + 12288 =
    // 0x3013 for member 0.
    RoundTrip({{"bat.qs", "적 박쥐 = 3;\nentry E { 적[3].생성(); }\nentry F { 박쥐.보스(); }\n"}});
    // Entry E at offset 0: header word, name, the word of method 0 (kind 3, class 2, object 3:
    // 0x3013), end word; F follows at 14 with method 17 (kind 3, class 2, object 3, member 17:
    // 0x04403013).
    const std::string sObject("\0\0\0\0\x01"
                              "E\x13\x30\0\0\x01\0\0\0"
                              "\0\0\0\0\x01"
                              "F\x13\x30\x40\x04\x01\0\0\0",
                              28);
    // Each entry takes 4 + 1 + 1 + 4 + 4 = 14 bytes. The literal is split after \x01 because E and
    // F are hex digits and would be read as part of the escape.
    EXPECT_EQ(ReadFile(first / "Kipo.O"), sObject);
    // Sorted as unsigned bytes: E, F, 대화, 무대, 박쥐 (B9 DA C1 E3), 인물, 적.
    const std::string sPool("\0"
                            "E\0"
                            "F\0"
                            "\xB4\xEB\xC8\xAD\0"
                            "\xB9\xAB\xB4\xEB\0"
                            "\xB9\xDA\xC1\xE3\0"
                            "\xC0\xCE\xB9\xB0\0"
                            "\xC0\xFB\0",
                            28);
    // The value of an entry record is its offset in Kipo.O, 0 for E and 14 for F. For 박쥐 it is the
    // object number 3, with class 2.
    const std::string sExpected = std::string("\x07\0\0\0\x1C\0\0\0", 8) + sPool +
                                  Record(1, 3, 0, 0) + Record(3, 3, 0, 14) + Record(5, 1, 3, 0) +
                                  Record(10, 1, 1, 0) + Record(15, 2, 2, 3) + Record(20, 1, 4, 0) +
                                  Record(25, 1, 2, 0);
    EXPECT_EQ(ReadFile(first / "Kipo.KWI"), sExpected);
}

// One damaged pair of files. The other file of the pair is good, so only the named one can be
// blamed.
struct FOREIGN {
    const char* pszWhat;
    std::string sKeywords;
    std::string sObject;
    const char* pszFile; // the file the message names
};

// A tag quill does not write, an auxiliary string and bytes outside every entry are valid and
// print back (disasm_foreign_test.cpp); these are not.
TEST(DisasmTest, FilesTheGameCannotUseAreRefusedWithAMessage) {
    std::vector<KWIRECORD> classes;
    for (const auto& c : gaScriptClass) {
        KWIRECORD r;
        r.sName = c.pszCp949;
        r.nClass = static_cast<short>(c.nId);
        r.bTag = KWI_TAG_CLASS;
        classes.push_back(r);
    }
    // Adds records to the class names, which disasm requires. Without sorting, E stays behind the
    // Hangul names and the table is out of order.
    auto with = [&](std::vector<KWIRECORD> extra, bool bSort = true) {
        std::vector<KWIRECORD> r = classes;
        r.insert(r.end(), extra.begin(), extra.end());
        if (bSort)
            SortKwiRecords(r);
        return KwiFileBytes(r);
    };
    auto entry = [](const char* psz, DWORD nValue) {
        KWIRECORD r;
        r.sName = psz;
        r.nValue = nValue;
        r.bTag = KWI_TAG_ENTRY;
        return r;
    };
    // A valid object file with one empty entry, for the cases in which the keyword table is at
    // fault.
    SCRIPTIMAGE good;
    good.BeginEntry("E");
    good.End();
    SCRIPTIMAGE badHeader;
    // An entry normally starts with a word of kind 0; this one has kind 2.
    badHeader.BeginEntry("E", ScriptWord(2, 0, 0, 0));
    badHeader.End();
    SCRIPTIMAGE noEnd;
    noEnd.BeginEntry("E");
    noEnd.Word(3, 1, 0, 9);

    // The string for the damaged table ends at its first zero byte, so that file holds the single
    // byte 05.
    const FOREIGN aCase[] = {
        {"no class names", KwiFileBytes({entry("E", 0)}), good.Data(), "Kipo.KWI"},
        {"names out of order", with({entry("E", 0)}, false), good.Data(), "Kipo.KWI"},
        {"damaged table", "\x05\0\0\0", good.Data(), "Kipo.KWI"},
        {"header of another kind", with({entry("E", 0)}), badHeader.Data(), "Kipo.O"},
        {"no end word", with({entry("E", 0)}), noEnd.Data(), "Kipo.O"},
    };
    for (const auto& c : aCase) {
        TempDir dir;
        dir.Write("Kipo.KWI", c.sKeywords);
        dir.Write("Kipo.O", c.sObject);
        RUNRESULT r = RunQuill({"script", "disasm", dir.Path()});
        EXPECT_EQ(r.nExit, 1) << c.pszWhat;
        // Nothing may be printed before the fault is found, or half a source could pass for a
        // whole one.
        EXPECT_EQ(r.sOut, "") << c.pszWhat;
        EXPECT_EQ(r.sErr.find(dir / c.pszFile + ": error: "), 0u) << c.pszWhat << ": " << r.sErr;
    }
    // With both files missing, the keyword table is the one named.
    TempDir none;
    RUNRESULT r = RunQuill({"script", "disasm", none.Path()});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr.find(none / "Kipo.KWI: error: "), 0u) << r.sErr;
}

TEST(DisasmTest, OutputFileIsWrittenWhole) {
    TempDir dir;
    MakeScripts(dir, "entry E { 무대.페이드(3); }\n");
    RUNRESULT r = RunQuill({"script", "disasm", dir.Path(), "-o", dir / "back.qs"});
    EXPECT_EQ(r.nExit, 0) << r.sErr;
    // With -o the text goes to the file alone.
    EXPECT_EQ(r.sOut, "");
    EXPECT_NE(ReadFile(dir / "back.qs").find("\nentry E {\n    무대.페이드(3);\n}\n"),
              std::string::npos);
}

} // namespace
