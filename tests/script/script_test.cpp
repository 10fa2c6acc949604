/*
 * Tests the script reader on small files built value by value, without the compiler. A test fills
 * an image, the fixture writes it to disk with a keyword table of entry names and offsets, and the
 * reader then opens the file with that table. Seek takes the offset from the table, checks the
 * header and the stored name found there, and leaves the reader on the first command; the read
 * calls go on from that place. The table has to be loaded before a Seek can succeed, while plain
 * reads start at the beginning of the file.
 */
#include "script/kwi.h"
#include "script/script.h"
#include "support/game_fixture.h"
#include "support/run.h"
#include "tools/kwi_writer.h"
#include "tools/qs_object.h"

#include <string>
#include <vector>

namespace {

class ScriptReaderTest : public HeadlessTest {
  protected:
    // Writes the script file and a keyword table naming each (name, offset).
    void WriteFiles(const std::string& sObject,
                    const std::vector<std::pair<std::string, DWORD>>& entries) {
        dir.Write("Kipo.O", sObject);
        std::vector<KWIRECORD> records;
        for (const auto& e : entries) {
            KWIRECORD r;
            r.sName = e.first;
            r.nValue = e.second;
            records.push_back(r);
        }
        // Sorted here, so that a test may list its names in any order.
        SortKwiRecords(records);
        dir.Write("Kipo.KWI", KwiFileBytes(records));
        ASSERT_EQ(kwi.Load((dir / "Kipo.KWI").c_str()), 1);
    }
    int OpenScript() { return script.Open((dir / "Kipo.O").c_str(), &kwi); }

    TempDir dir;
    CKWI kwi;
    CSCRIPT script;
};

// The last byte is there to prove that the string took exactly its own bytes. Having read up to
// the end does not yet set the end mark: bEof stays 0 until a read asks for more.
TEST_F(ScriptReaderTest, ReadsLittleEndianSignedValuesAndUnsignedWords) {
    SCRIPTIMAGE img;
    img.Char(-1);
    img.Char(127);
    img.Short(-32768);
    img.Short(0x1234);
    img.Long(0xFFFFFFFEu);
    img.Long(0xFFFFFFFBu);
    img.String("abc");
    img.Char(-128);
    WriteFiles(img.Data(), {});
    ASSERT_EQ(OpenScript(), 1);
    EXPECT_EQ(script.ReadChar(), -1);
    EXPECT_EQ(script.ReadChar(), 127);
    EXPECT_EQ(script.ReadShort(), -32768);
    EXPECT_EQ(script.ReadShort(), 0x1234);
    EXPECT_EQ(script.ReadLong(), -2);
    EXPECT_EQ(script.ReadWord(), 0xFFFFFFFBu);
    EXPECT_STREQ(script.ReadString(), "abc");
    EXPECT_EQ(script.ReadChar(), -128);
    EXPECT_EQ(script.bEof, 0);
}

TEST_F(ScriptReaderTest, StringsOfEveryLengthUpTo255BytesAreReadWhole) {
    std::string s255;
    // None of these bytes is zero and all have the high bit set: even places run from 0xA1 to
    // 0xAF, odd ones from 0xB1 to 0xBF. The length byte is 255, which would turn negative if taken
    // as a signed char.
    for (int i = 0; i < 255; ++i)
        s255 += static_cast<char>(i % 2 ? 0xB0 + i % 16 : 0xA1 + i % 16);
    SCRIPTIMAGE img;
    img.String("");
    img.String(s255);
    img.Char(42);
    WriteFiles(img.Data(), {});
    ASSERT_EQ(OpenScript(), 1);
    EXPECT_STREQ(script.ReadString(), "");
    char* psz = script.ReadString();
    // The text lies in the reader's own buffer, so a caller who needs it beyond the next
    // ReadString has to copy it.
    EXPECT_EQ(psz, script.szText);
    EXPECT_EQ(std::string(psz), s255);
    EXPECT_EQ(script.ReadChar(), 42);
}

TEST_F(ScriptReaderTest, SeekStopsOnTheEntrysFirstCommand) {
    SCRIPTIMAGE img;
    img.BeginEntry("Other");
    img.Word(3, 1, 0, 9);
    img.End();
    // BeginEntry returns the offset of the entry's header, which is what the keyword table has to
    // hold.
    DWORD nEntry = img.BeginEntry("Stage1.\xBD\xC3\xC0\xDB"); // Stage1.시작
    img.Word(3, 1, 0, 12);
    img.End();
    WriteFiles(img.Data(), {{"Other", 0}, {"Stage1.\xBD\xC3\xC0\xDB", nEntry}});
    ASSERT_EQ(OpenScript(), 1);
    ASSERT_EQ(script.Seek("Stage1.\xBD\xC3\xC0\xDB"), 1);
    EXPECT_EQ(script.ReadWord(), ScriptWord(3, 1, 0, 12));
    // Goes back to offset 0, so Seek must not depend on the present position.
    ASSERT_EQ(script.Seek("Other"), 1);
    EXPECT_EQ(script.ReadWord(), ScriptWord(3, 1, 0, 9));
}

// sStored is the name written into the entry, sAsked the one in the table and in the call. The
// table points at the entry in each case, so a failure comes from the check made at that place.
struct SEEKCASE {
    const char* pszWhat;
    DWORD dwHeader;
    std::string sStored;
    std::string sAsked;
    int nResult;
};

TEST_F(ScriptReaderTest, SeekNeedsAHeaderOfKindZeroAndTheExactStoredName) {
    // The kind is the low three bits: 0xFFFFFFF8 leaves them clear and passes, while 1 is the end
    // word and fails.
    const SEEKCASE aCase[] = {
        {"plain header", 0, "Stage1.3", "Stage1.3", 1},
        {"header bits beyond the kind are not looked at", 0xFFFFFFF8u, "Stage1.3", "Stage1.3", 1},
        {"end word as header", 1, "Stage1.3", "Stage1.3", 0},
        {"property word as header", ScriptWord(2, 1, 0, 0), "Stage1.3", "Stage1.3", 0},
        {"method word as header", ScriptWord(7, 0, 0, 0), "Stage1.3", "Stage1.3", 0},
        {"stored name one byte off", 0, "Stage1.4", "Stage1.3", 0},
        {"stored name a prefix", 0, "Stage1", "Stage1.3", 0},
        {"asked name a prefix", 0, "Stage1.30", "Stage1.3", 0},
        {"double-byte name one byte off", 0, "S.\xBD\xC3\xC0\xDC", "S.\xBD\xC3\xC0\xDB", 0},
    };
    for (const auto& c : aCase) {
        SCRIPTIMAGE img;
        img.BeginEntry(c.sStored, c.dwHeader);
        img.Word(3, 1, 0, 5);
        img.End();
        WriteFiles(img.Data(), {{c.sAsked, 0}});
        ASSERT_EQ(OpenScript(), 1);
        EXPECT_EQ(script.Seek(c.sAsked.c_str()), c.nResult) << c.pszWhat;
        script.Close();
    }
}

TEST_F(ScriptReaderTest, SeekFailsForNamesTheTableLacksAndOffsetsPastTheFile) {
    SCRIPTIMAGE img;
    img.BeginEntry("A");
    img.End();
    // As a signed 32-bit number 0xFFFFFFF0 is -16, so both directions out of the file are tried.
    // The last Seek shows that failures leave the reader usable.
    WriteFiles(img.Data(), {{"A", 0}, {"Far", 100000}, {"Huge", 0xFFFFFFF0u}});
    ASSERT_EQ(OpenScript(), 1);
    EXPECT_EQ(script.Seek("B"), 0);
    EXPECT_EQ(script.Seek("Far"), 0);
    EXPECT_EQ(script.Seek("Huge"), 0);
    EXPECT_EQ(script.Seek("A"), 1);
}

// The stored length is one byte. A comparison that stopped at the end of the stored name would
// accept the 256-byte one, as its first 255 bytes agree.
TEST_F(ScriptReaderTest, NamesOf255BytesAreTheLongestAnEntryCanCarry) {
    std::string s255(255, 'n');
    std::string s256 = s255 + "n";
    SCRIPTIMAGE img;
    img.BeginEntry(s255);
    img.Word(3, 1, 0, 5);
    img.End();
    // The 256-byte name points at an entry whose stored name can only be its first 255 bytes.
    WriteFiles(img.Data(), {{s255, 0}, {s256, 0}});
    ASSERT_EQ(OpenScript(), 1);
    ASSERT_EQ(script.Seek(s255.c_str()), 1);
    EXPECT_EQ(script.ReadWord(), ScriptWord(3, 1, 0, 5));
    EXPECT_EQ(script.Seek(s256.c_str()), 0);
}

// ReadLong wants four bytes and finds two, so 34 12 00 00 gives 0x1234. The string claims 10 bytes
// and has 3; it comes back as what was there. Its literal is split after \x0A because a, b and c
// are hex digits and would extend the escape.
TEST_F(ScriptReaderTest, ReadsPastTheEndMarkTheReaderAndGiveZeroBytes) {
    WriteFiles(std::string("\x34\x12", 2), {});
    ASSERT_EQ(OpenScript(), 1);
    EXPECT_EQ(script.ReadLong(), 0x1234);
    EXPECT_EQ(script.bEof, 1);
    EXPECT_EQ(script.ReadChar(), 0);
    EXPECT_EQ(script.ReadWord(), 0u);

    WriteFiles(std::string("\x0A"
                           "abc",
                           4),
               {});
    // Opened again without Close: Open itself has to clear the end mark left by the previous file.
    ASSERT_EQ(OpenScript(), 1);
    EXPECT_EQ(script.bEof, 0);
    EXPECT_STREQ(script.ReadString(), "abc");
    EXPECT_EQ(script.bEof, 1);
}

// No table is loaded here either, and Close has to cope with a reader that never opened.
TEST_F(ScriptReaderTest, MissingFileDoesNotOpenAndNothingCanBeSought) {
    EXPECT_EQ(script.Open((dir / "missing.O").c_str(), &kwi), 0);
    EXPECT_EQ(script.Seek("A"), 0);
    script.Close();
}

} // namespace
