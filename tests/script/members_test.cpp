/*
 * Checks the table of script members against its own rules, its lookup functions, the
 * documentation and, last, the code that consumes it. The harness turns each table row into a
 * source statement, compiles the lot into one script, and then runs each entry word by word: the
 * word is split, handed to the game's dispatcher or to a plain reader driven by the table, and the
 * file position tells how much was read. A marker word behind each statement shows whether the
 * reading ended in the right place. The table tests guard what the harness assumes, such as one
 * argument for a property.
 */
#include "script/kwi.h"
#include "script/members.h"
#include "script/script.h"
#include "support/game_fixture.h"
#include "support/run.h"
#include "support/script_fixture.h"
#include "tools/qs_compiler.h"
#include "tools/qs_disasm.h"
#include "tools/qs_object.h"
#include "tools/qs_text.h"

#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

namespace {

// Classes whose handler is the game's real one. When a class's handler lands, add its id here:
// the harness below then runs every member of that class through CGAME::Dispatch instead of
// the table's own reader.
constexpr int kanLanded[] = {SCRIPT_CLASS_STAGE, SCRIPT_CLASS_DIALOG, SCRIPT_CLASS_ENEMY,
                             SCRIPT_CLASS_CHARACTER};

// Decides which path the harness takes. A class that is not listed still gets its members run, but
// through ReadByTable, which only proves that the compiled bytes agree with the table.
bool IsLanded(int nClass) {
    for (int n : kanLanded)
        if (n == nClass)
            return true;
    return false;
}

// A property and a method of one class may share a number, since the key holds bProperty as well;
// two methods may not. ASSERT stands where a later step would index or dereference the value, so
// the test ends there instead of crashing.
TEST(MemberTableTest, EveryMemberIsWellFormed) {
    std::set<std::tuple<int, int, int>> numbers;
    for (int i = 0; i < gnScriptMembers; ++i) {
        const MEMBERSPEC& m = gaScriptMember[i];
        SCOPED_TRACE(m.pszEnglish);
        const CLASSSPEC* pClass = FindScriptClass(m.nClass);
        ASSERT_NE(pClass, nullptr);
        EXPECT_TRUE(numbers.insert({m.nClass, m.bProperty, m.nNumber}).second);
        EXPECT_GE(m.nNumber, 0);
        EXPECT_LE(m.nNumber, 1023);
        ASSERT_GE(m.nArgs, 0);
        ASSERT_LE(m.nArgs, 5);
        // An assignment carries a single value, and Statement relies on this when it takes args[0]
        // for a property.
        if (m.bProperty) {
            EXPECT_EQ(m.nArgs, 1);
            EXPECT_NE(m.nClass, SCRIPT_CLASS_STAGE);
            EXPECT_NE(m.nClass, SCRIPT_CLASS_DIALOG);
        }
        // Walks the whole array of five, not just nArgs, so that a count lower than the filled
        // slots shows up as a leftover name.
        for (int a = 0; a < 5; ++a) {
            const ARGSPEC& x = m.aArg[a];
            if (a >= m.nArgs) {
                EXPECT_EQ(x.pszName, nullptr);
                continue;
            }
            ASSERT_NE(x.pszName, nullptr);
            EXPECT_LE(x.nMin, x.nMax);
            static const LONG anLow[] = {-128, -32768, INT32_MIN, 0};
            static const LONG anHigh[] = {127, 32767, INT32_MAX, 255};
            // Both limit arrays are indexed by bType, in the order char, short, long, string, so
            // the type has to be checked first. For a string, 255 is the most that its one-byte
            // length can tell.
            ASSERT_LE(x.bType, ARG_STRING);
            EXPECT_GE(x.nMin, anLow[x.bType]);
            EXPECT_LE(x.nMax, anHigh[x.bType]);
            if (x.bCharacter) {
                EXPECT_EQ(x.bType, ARG_STRING);
                EXPECT_EQ(m.nClass, SCRIPT_CLASS_STAGE);
            }
        }
        for (const char* psz : {m.pszKorean, m.pszEnglish}) {
            std::string s(psz);
            EXPECT_FALSE(IsQsReserved(s)) << s;
            // Steps by whole UTF-8 characters: a Hangul syllable advances k by 3, a Latin letter
            // by 1. The assertion on n also keeps the loop from standing still on a malformed
            // sequence.
            for (size_t k = 0; k < s.size();) {
                int n = Utf8CharLength(s, k);
                ASSERT_GT(n, 0) << s;
                std::string c = s.substr(k, n);
                EXPECT_TRUE(k == 0 ? IsNameStart(c) : IsNameChar(c)) << s;
                k += n;
            }
        }
    }
}

// Both names go into one set, so a Korean name may not equal another member's English one either.
// Names may repeat between classes, because the set starts afresh for each class. The lookups are
// compared by address: they must return this very row, not an equal one.
TEST(MemberTableTest, NamesAndAliasesAreUniqueWithinEachClass) {
    for (const auto& c : gaScriptClass) {
        std::set<std::string> names;
        for (int i = 0; i < gnScriptMembers; ++i) {
            const MEMBERSPEC& m = gaScriptMember[i];
            if (m.nClass != c.nId)
                continue;
            EXPECT_TRUE(names.insert(m.pszKorean).second) << m.pszKorean;
            EXPECT_TRUE(names.insert(m.pszEnglish).second) << m.pszEnglish;
            EXPECT_EQ(FindScriptMemberByName(c.nId, m.pszKorean), &m);
            EXPECT_EQ(FindScriptMemberByName(c.nId, m.pszEnglish), &m);
            EXPECT_EQ(FindScriptMember(c.nId, m.bProperty, m.nNumber), &m);
        }
    }
}

// pszCp949 must be the CP949 encoding of pszKorean; the two literals are kept separately and could
// drift apart. Ids stay within 1 to 511, so that they fit the class field of a command word.
TEST(MemberTableTest, ClassNamesAreTheKeywordTableBytesOfTheirSourceNames) {
    std::set<int> ids;
    for (const auto& c : gaScriptClass) {
        std::string s;
        ASSERT_TRUE(EncodeCp949(c.pszKorean, s));
        EXPECT_EQ(s, c.pszCp949);
        EXPECT_TRUE(ids.insert(c.nId).second);
        EXPECT_GT(c.nId, 0);
        EXPECT_LE(c.nId, 511);
        EXPECT_EQ(FindScriptClassByName(c.pszKorean), &c);
        EXPECT_EQ(FindScriptClassByName(c.pszEnglish), &c);
    }
    EXPECT_EQ(FindScriptClass(SCRIPT_CLASS_CHARACTER)->nObjects, 5);
    EXPECT_EQ(FindScriptClass(SCRIPT_CLASS_ENEMY)->nObjects, 20);
}

// Looks for the generated text as one unbroken piece, so a change to a single table cell or to the
// spacing fails until the document is renewed.
TEST(MemberTableTest, DocumentationHoldsTheTableAsQuillPrintsIt) {
    std::string sDoc = ReadFile(std::string(QUILL_SOURCE_DIR) + "/docs/script.md");
    ASSERT_FALSE(sDoc.empty());
    EXPECT_NE(sDoc.find(ScriptMembersMarkdown()), std::string::npos)
        << "docs/script.md is out of date: paste the output of 'quill script members'";
}

// ---- The harness: every member's arguments against what its reader takes ------------------

constexpr DWORD kdwSentinel = ScriptWord(7, 511, 1023, 1023);
// SampleBytes measures this constant and Statement puts it in quotes, so the expected size follows
// the source text.
const char kszSampleText[] = "abc";

// A value inside the member's range, away from 0 where the range allows.
long SampleNumber(const ARGSPEC& a) {
    // A range of 0 to 255 gives 1, 5 to 10 gives 5, and -10 to 0 gives 0, since 1 would be out of
    // range there.
    return a.nMin > 1 ? a.nMin : a.nMax < 1 ? a.nMax : 1;
}

// A character argument is written as the name 견본, two syllables of two bytes each in CP949, hence
// 4.
int SampleBytes(const ARGSPEC& a) {
    return ScriptArgBytes(a.bType, a.bCharacter ? 4 : static_cast<int>(strlen(kszSampleText)));
}

// Writes source that the compiler accepts for this row, such as Class.method(1, "abc"); or
// Class[0].property = 1; with the index only where the class has several objects.
std::string Statement(const MEMBERSPEC& m) {
    const CLASSSPEC* pClass = FindScriptClass(m.nClass);
    std::string s = pClass->nObjects == 1 ? std::string(pClass->pszKorean)
                                          : std::string(pClass->pszKorean) + "[0]";
    s += std::string(".") + m.pszKorean;
    std::vector<std::string> args;
    for (int i = 0; i < m.nArgs; ++i) {
        const ARGSPEC& a = m.aArg[i];
        if (a.bCharacter)
            args.push_back("견본");
        else if (a.bType == ARG_STRING)
            args.push_back(std::string("\"") + kszSampleText + "\"");
        else
            args.push_back(std::to_string(SampleNumber(a)));
    }
    if (m.bProperty)
        return s + " = " + args[0] + ";";
    s += "(";
    for (size_t i = 0; i < args.size(); ++i)
        s += (i ? ", " : "") + args[i];
    return s + ");";
}

// What a handler must do with a member: read its arguments, in order, with the reader.
int ReadByTable(CSCRIPT* pScript, const MEMBERSPEC* pMember) {
    // The null test sits in the loop condition, so an unknown member reads nothing and still
    // returns 1.
    for (int i = 0; pMember && i < pMember->nArgs; ++i)
        switch (pMember->aArg[i].bType) {
        case ARG_CHAR:
            pScript->ReadChar();
            break;
        case ARG_SHORT:
            pScript->ReadShort();
            break;
        case ARG_LONG:
            pScript->ReadLong();
            break;
        default:
            pScript->ReadString();
        }
    return 1;
}

// The harness does not clear the events between members, so it compares the count before and after
// a call.
int MessageBoxCount() {
    int n = 0;
    for (const auto& e : headless::Events())
        n += e.find("\"messagebox\"") != std::string::npos;
    return n;
}

using MemberHarnessTest = BareGameTest;

// Success means that the word after the member is the marker. A handler that reads one byte too
// few or too many shifts the next word, which then no longer matches.
TEST_F(MemberHarnessTest, EveryMemberReadsExactlyTheArgumentsOfTheTable) {
    TempDir dir;
    std::string sSource = "인물 견본 = 0;\n";
    for (int i = 0; i < gnScriptMembers; ++i) {
        const MEMBERSPEC& m = gaScriptMember[i];
        sSource += "entry M" + std::to_string(i) + " {\n";
        // Members of a class with several objects get a creation call first, so that object 0
        // exists when they run. Method 0 is that creation call itself and goes without one.
        if (FindScriptClass(m.nClass)->nObjects > 1 && (m.bProperty || m.nNumber != 0))
            sSource += std::string("    ") + FindScriptClass(m.nClass)->pszKorean + "[0].생성();\n";
        sSource += "    " + Statement(m) + "\n    word(7, 511, 1023, 1023);\n}\n";
    }
    MakeScripts(dir, sSource);
    ASSERT_EQ(LoadScripts(pGame, dir), 1);

    std::map<int, int> succeeded;
    for (int i = 0; i < gnScriptMembers; ++i) {
        const MEMBERSPEC& m = gaScriptMember[i];
        bool bLanded = IsLanded(m.nClass);
        SCOPED_TRACE(std::string(m.pszEnglish) +
                     (bLanded ? " through the game's handler" : " through the table's reader"));
        CSCRIPT script;
        // A fresh reader for each member, so that a failed one cannot leave its position or end
        // mark to the next.
        ASSERT_EQ(script.Open((dir / "Kipo.O").c_str(), pGame->pKWI), 1);
        std::string sEntry = "M" + std::to_string(i);
        ASSERT_EQ(script.Seek(sEntry.c_str()), 1);
        for (;;) {
            DWORD dw = script.ReadWord();
            ASSERT_NE(dw, kdwSentinel) << "the member's word is missing";
            WORDFIELDS f = SplitWord(dw);
            const MEMBERSPEC* pWord =
                FindScriptMember(f.nClass, f.nKind == SCRIPT_KIND_PROPERTY, f.nMember);
            ASSERT_NE(pWord, nullptr);
            // Moving by 0 from the current position only reports it. It is taken after the command
            // word was read, so the difference covers the arguments alone.
            LONG nStart = _llseek(script.hFile, 0, FILE_CURRENT);
            int nBoxes = MessageBoxCount();
            int nResult = bLanded
                              ? pGame->Dispatch(&script, f.nClass, f.nObject, f.nKind, f.nMember)
                              : ReadByTable(&script, pWord);
            LONG nRead = _llseek(script.hFile, 0, FILE_CURRENT) - nStart;
            if (nResult) {
                if (pWord != &m)
                    continue; // the object's creation ahead of the member
                EXPECT_EQ(script.ReadWord(), kdwSentinel) << "read " << nRead << " bytes";
                ++succeeded[m.nClass];
                break;
            }
            // A failing member stops after whole arguments and says why (one dialogue method
            // stops without a word).
            std::set<LONG> boundaries{0};
            // For a short followed by the sample string the allowed stops are 0, 2 and 6: two
            // bytes, then a length byte and three characters.
            LONG nSum = 0;
            for (int a = 0; a < pWord->nArgs; ++a)
                boundaries.insert(nSum += SampleBytes(pWord->aArg[a]));
            EXPECT_TRUE(boundaries.count(nRead)) << "stopped inside an argument: " << nRead;
            bool bSilent = pWord->nClass == SCRIPT_CLASS_DIALOG && pWord->nNumber == 4;
            if (!bSilent) {
                EXPECT_EQ(MessageBoxCount(), nBoxes + 1) << "failed without a message";
            }
            break;
        }
    }
    // The map's operator[] gives 0 for a class that was never entered, so a class whose members
    // all failed is caught here.
    for (const auto& c : gaScriptClass)
        EXPECT_GT(succeeded[c.nId], 0) << c.pszEnglish << ": no member read its arguments";
}

} // namespace
