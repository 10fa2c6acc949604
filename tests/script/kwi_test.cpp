/*
 * Feeds keyword files to CKWI and checks which names it finds, which it denies and which files it
 * refuses. A file holds two counts, a string pool and fixed-size records whose names are offsets
 * into that pool; Find answers an index that GetItem turns into an entry. Records have to be
 * sorted before they are written, since the search relies on unsigned byte order. Le32 and Record
 * build files byte by byte, to check the layout without the writer. A refused load leaves the
 * earlier table usable.
 */
#include "script/kwi.h"
#include "support/game_fixture.h"
#include "support/run.h"
#include "tools/kwi_writer.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

KWIRECORD Rec(const std::string& sName, short nClass = 0, DWORD nValue = 0) {
    KWIRECORD r;
    r.sName = sName;
    r.nClass = nClass;
    r.nValue = nValue;
    return r;
}

std::vector<KWIRECORD> Sorted(std::vector<KWIRECORD> records) {
    SortKwiRecords(records);
    return records;
}

// Little-endian bytes for tables written by hand, independent of the writer.
std::string Le32(DWORD n) {
    // The low byte goes first: 0x12345678 becomes 78 56 34 12.
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((n >> (8 * i)) & 0xFF);
    return s;
}

// One record takes 3 x 4 + 1 + 2 + 2 x 4 = 23 bytes, without padding. The first three numbers are
// offsets into the pool, and a class of 0xFFFE is written as FE FF.
std::string Record(DWORD nName, DWORD nAux1, DWORD nAux2, BYTE bTag, WORD nClass, DWORD nValue,
                   DWORD nExtra) {
    return Le32(nName) + Le32(nAux1) + Le32(nAux2) + std::string(1, static_cast<char>(bTag)) +
           static_cast<char>(nClass & 0xFF) + static_cast<char>(nClass >> 8) + Le32(nValue) +
           Le32(nExtra);
}

class KwiTest : public HeadlessTest {
  protected:
    std::string Write(const std::string& sBytes, const std::string& sName = "Kipo.KWI") {
        dir.Write(sName, sBytes);
        return dir / sName;
    }
    std::string WriteTable(const std::vector<KWIRECORD>& records,
                           const std::string& sName = "Kipo.KWI") {
        return Write(KwiFileBytes(records), sName);
    }

    TempDir dir;
    CKWI kwi;
};

TEST_F(KwiTest, EmptyTableAnswersMinusOneToEveryName) {
    EXPECT_EQ(kwi.nCount, 0);
    EXPECT_EQ(kwi.Find(""), -1);
    EXPECT_EQ(kwi.Find("Zanbel"), -1);
    EXPECT_EQ(kwi.GetItem(0), nullptr);

    // A table without records counts as loaded, not as refused, and leaves both pointers null.
    ASSERT_EQ(kwi.Load(WriteTable({}).c_str()), 1);
    EXPECT_EQ(kwi.nCount, 0);
    EXPECT_EQ(kwi.pEntry, nullptr);
    EXPECT_EQ(kwi.pPool, nullptr);
    EXPECT_EQ(kwi.Find(""), -1);
    EXPECT_EQ(kwi.Find("Zanbel"), -1);
}

TEST_F(KwiTest, SingleEntryIsFoundAndNamesBeforeOrAfterItAreNot) {
    ASSERT_EQ(kwi.Load(WriteTable({Rec("M", 3, 77)}).c_str()), 1);
    EXPECT_EQ(kwi.Find("M"), 0);
    EXPECT_EQ(kwi.GetItem(0)->nValue, 77u);
    // These lie before M, after it, extend it, differ from it in case or start with a high byte.
    for (const char* psz : {"", "A", "Z", "MM", "m", "\xC0\xFB"})
        EXPECT_EQ(kwi.Find(psz), -1) << psz;
}

TEST_F(KwiTest, NamesDifferingOnlyInATrailingByteAreDifferentNames) {
    // Each name starts with Stage1, so a comparison that stopped at the end of the shorter name
    // would mix them up. The values identify the entries, whatever index the sorting gives them.
    std::vector<KWIRECORD> records =
        Sorted({Rec("Stage1", 0, 1), Rec("Stage10", 0, 2), Rec("Stage1.3", 0, 3),
                Rec("Stage1.\xB3\xA1"
                    "0",
                    0, 4)}); // Stage1.끝0
    ASSERT_EQ(kwi.Load(WriteTable(records).c_str()), 1);
    for (const auto& r : records) {
        int n = kwi.Find(r.sName.c_str());
        ASSERT_GE(n, 0) << r.sName;
        EXPECT_EQ(kwi.GetItem(n)->nValue, r.nValue) << r.sName;
    }
    for (const char* psz : {"Stage", "Stage100", "Stage1.", "Stage1.30", "Stage1.\xB3\xA1"})
        EXPECT_EQ(kwi.Find(psz), -1) << psz;
}

TEST_F(KwiTest, HighBytesSortAfterAsciiAndTheSearchNeedsThatOrder) {
    // Unsigned order puts "Aa" (0x61) before "A\xC0"; signed order puts it after.
    std::vector<KWIRECORD> records = Sorted({Rec("Aa", 0, 1), Rec("A\xC0", 0, 2), Rec("A", 0, 3)});
    EXPECT_EQ(records[0].sName, "A");
    EXPECT_EQ(records[1].sName, "Aa");
    EXPECT_EQ(records[2].sName, "A\xC0");
    ASSERT_EQ(kwi.Load(WriteTable(records).c_str()), 1);
    EXPECT_EQ(kwi.Find("A"), 0);
    EXPECT_EQ(kwi.Find("Aa"), 1);
    EXPECT_EQ(kwi.Find("A\xC0"), 2);

    // The same names in signed order load, but the search misses one of them.
    std::vector<KWIRECORD> signedOrder = {records[0], records[2], records[1]};
    ASSERT_EQ(kwi.Load(WriteTable(signedOrder, "signed.KWI").c_str()), 1);
    // In this file A with 0xC0 stands in the middle. It is greater than Aa, so the search turns to
    // the front and misses Aa at index 2.
    EXPECT_EQ(kwi.Find("Aa"), -1);
}

TEST_F(KwiTest, RecordFieldsLandInTheirEntryFields) {
    // The NULs inside the literal make the explicit length of 14 necessary. The strings start at
    // 1, 5 and 9, the offsets that the record uses.
    std::string sPool = std::string("\0one\0two\0Name\0", 14);
    std::string sFile = Le32(1) + Le32(static_cast<DWORD>(sPool.size())) + sPool +
                        Record(9, 1, 5, 0xA5, 0xFFFE, 0x12345678u, 0xCAFEBABEu);
    ASSERT_EQ(kwi.Load(Write(sFile).c_str()), 1);
    ASSERT_EQ(kwi.nCount, 1);
    const KWIENTRY* p = kwi.GetItem(0);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->pszName, "Name");
    EXPECT_STREQ(p->pszAux1, "one");
    EXPECT_STREQ(p->pszAux2, "two");
    EXPECT_EQ(p->bTag, 0xA5);
    EXPECT_EQ(p->nClass, -2); // signed 16-bit
    EXPECT_EQ(p->nValue, 0x12345678u);
    EXPECT_EQ(p->nExtra, 0xCAFEBABEu);
    EXPECT_EQ(kwi.Find("Name"), 0);
}

TEST_F(KwiTest, SecondLoadReplacesTheFirstCompletely) {
    ASSERT_EQ(kwi.Load(WriteTable(Sorted({Rec("x", 1), Rec("y", 2), Rec("z", 3)})).c_str()), 1);
    ASSERT_EQ(kwi.Load(WriteTable({Rec("w", 9, 5)}, "second.KWI").c_str()), 1);
    EXPECT_EQ(kwi.nCount, 1);
    EXPECT_EQ(kwi.Find("x"), -1);
    EXPECT_EQ(kwi.Find("y"), -1);
    EXPECT_EQ(kwi.Find("w"), 0);
    // Index 1 was valid in the first table, which had three entries.
    EXPECT_EQ(kwi.GetItem(1), nullptr);
}

TEST_F(KwiTest, GetItemAnswersOnlyInsideTheTable) {
    ASSERT_EQ(kwi.Load(WriteTable(Sorted({Rec("a"), Rec("b")})).c_str()), 1);
    EXPECT_EQ(kwi.GetItem(-1), nullptr);
    EXPECT_NE(kwi.GetItem(0), nullptr);
    EXPECT_NE(kwi.GetItem(1), nullptr);
    EXPECT_EQ(kwi.GetItem(2), nullptr);
    EXPECT_EQ(kwi.GetItem(0x7FFFFFFF), nullptr);
}

struct BADFILE {
    const char* pszWhat;
    std::string sBytes;
};

TEST_F(KwiTest, ShortOrInconsistentFilesAreRefusedAndTheTableKeepsWhatItHad) {
    ASSERT_EQ(kwi.Load(WriteTable(Sorted({Rec("keep", 4, 40), Rec("also", 5, 50)})).c_str()), 1);
    // In this pool of 5 bytes, offset 0 is the empty string and offset 1 is abc. Behind a header
    // of 1 and 5, pool and record make a valid file, and the cases below spoil some part of it.
    std::string sPool("\0abc\0", 5);
    std::string sOne = Record(1, 0, 0, 0, 0, 0, 0);
    // A count of 2 needs 46 record bytes where 23 follow. Offset 5 is one past the pool's last
    // byte. In the 4-byte pool abc reaches the end without a NUL, so reading it would run on into
    // the record.
    const BADFILE aCase[] = {
        {"empty file", ""},
        {"header cut", std::string("\1\0\0\0\5\0\0", 7)},
        {"negative count", Le32(0xFFFFFFFFu) + Le32(5) + sPool + sOne},
        {"negative pool size", Le32(1) + Le32(0xFFFFFFFBu) + sPool + sOne},
        {"count beyond the file", Le32(2) + Le32(5) + sPool + sOne},
        {"huge count", Le32(0x7FFFFFFFu) + Le32(5) + sPool + sOne},
        {"pool cut", Le32(0) + Le32(100) + sPool},
        {"record cut", Le32(1) + Le32(5) + sPool + sOne.substr(0, 22)},
        {"name offset at the pool's end", Le32(1) + Le32(5) + sPool + Record(5, 0, 0, 0, 0, 0, 0)},
        {"name offset far outside",
         Le32(1) + Le32(5) + sPool + Record(0xFFFFFFF0u, 0, 0, 0, 0, 0, 0)},
        {"name without a NUL in the pool",
         Le32(1) + Le32(4) + std::string("\0abc", 4) + Record(1, 0, 0, 0, 0, 0, 0)},
        {"records with an empty pool", Le32(1) + Le32(0) + sOne},
        {"first auxiliary string outside", Le32(1) + Le32(5) + sPool + Record(1, 9, 0, 0, 0, 0, 0)},
        {"second auxiliary string outside",
         Le32(1) + Le32(5) + sPool + Record(1, 0, 0x80000000u, 0, 0, 0, 0)},
    };
    for (const auto& c : aCase) {
        EXPECT_EQ(kwi.Load(Write(c.sBytes, "bad.KWI").c_str()), 0) << c.pszWhat;
        EXPECT_EQ(kwi.nCount, 2) << c.pszWhat;
        int n = kwi.Find("keep");
        ASSERT_GE(n, 0) << c.pszWhat;
        EXPECT_EQ(kwi.GetItem(n)->nValue, 40u) << c.pszWhat;
    }
    EXPECT_EQ(kwi.Load((dir / "missing.KWI").c_str()), 0);
    EXPECT_EQ(kwi.Find("also"), 0);
}

TEST_F(KwiTest, LargeTableFindsEveryNameAndNothingElse) {
    // Names of every length class, Latin and double-byte, at both ends of the order.
    std::mt19937 rng(7);
    std::vector<KWIRECORD> records;
    std::vector<std::string> names;
    for (int i = 0; i < 700; ++i) {
        std::string s;
        int nLen = 1 + static_cast<int>(rng() % 12);
        // Each byte lies in 0xB0 to 0xEF or in A to h, so 0x01 and 0xFF do not occur. That makes
        // the lengthened names and the last two searches certain misses.
        for (int k = 0; k < nLen; ++k)
            s += static_cast<char>(rng() % 3 == 0 ? 0xB0 + rng() % 0x40 : 'A' + rng() % 40);
        names.push_back(s);
    }
    std::sort(names.begin(), names.end());
    // Duplicates must go, because a repeated name could be found at either index and the
    // comparison with i could fail.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (size_t i = 0; i < names.size(); ++i)
        records.push_back(Rec(names[i], 0, static_cast<DWORD>(i)));
    SortKwiRecords(records);
    ASSERT_EQ(kwi.Load(WriteTable(records).c_str()), 1);
    for (int i = 0; i < kwi.nCount; ++i) {
        ASSERT_EQ(kwi.Find(records[i].sName.c_str()), i) << i;
        std::string sLonger = records[i].sName + "\x01";
        std::string sShorter = records[i].sName.substr(0, records[i].sName.size() - 1);
        // Cutting off a byte can yield another name of the table, such as A from AB, and then
        // there is no miss to expect.
        bool bShorterThere = std::binary_search(names.begin(), names.end(), sShorter);
        EXPECT_EQ(kwi.Find(sLonger.c_str()), -1) << i;
        if (!bShorterThere) {
            EXPECT_EQ(kwi.Find(sShorter.c_str()), -1) << i;
        }
    }
    EXPECT_EQ(kwi.Find("\x01"), -1);
    EXPECT_EQ(kwi.Find("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"), -1);
}

} // namespace
