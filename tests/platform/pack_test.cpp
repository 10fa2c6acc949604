// The pack reader on packs built by quill: entries, sprites and raw reads through the handle, and
// packs cut short or damaged in every way the reader must survive.
#include "platform/core/backend.h"
#include "platform/files.h"
#include "platform/pack.h"
#include "platform/core/sprite.h"
#include "support/game_fixture.h"
#include "support/pack_fixture.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lets a test hold what LoadSpr returns without a release on each path. A unique_ptr never calls
// its deleter for a null pointer, so wrapping the null of a refused sprite is fine too.
struct SPRITEDELETER {
    void operator()(tagSSPR* p) const { ReleaseSpr(p); }
};
using SPRITEPTR = std::unique_ptr<tagSSPR, SPRITEDELETER>;

// Four pixels by three, stored row by row as palette indices, so the pixel at x, y is at y * 4 +
// x. Index 5 is therefore x 1, y 1, one of the 9s.
const std::vector<BYTE> kaStand = {0, 7, 7, 0, //
                                   7, 9, 9, 7, //
                                   0, 7, 7, 0};
// Three pixels by two, with index 3 in the first and last corner. The pack script names 3 as the
// transparent index, which leaves 0 as an ordinary colour that has to be drawn.
const std::vector<BYTE> kaSwing = {3, 0, 0, 0, 0, 3};
// The length is given because a string built from the bare literal would end at the inner zero
// byte: 3 + 1 + 5 + 1 = 10.
const std::string kRawBytes = std::string("raw\0bytes\xff", 10);

// Overwrites four bytes in place, lowest byte first, so 1000 (0x3E8) becomes E8 03 00 00. The
// string is not grown; at + 4 must lie within it.
void PutU32(std::string& s, size_t at, DWORD n) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(n >> (8 * i));
}

DWORD GetU32(const std::string& s, size_t at) {
    DWORD n = 0;
    // Goes from the top byte down, shifting as it goes. The cast to BYTE keeps a char such as 0xE8
    // from being sign-extended and filling the upper bits with ones.
    for (int i = 3; i >= 0; --i)
        n = n << 8 | static_cast<BYTE>(s[at + i]);
    return n;
}

// The directory iterator holds a descriptor of its own while it runs and is counted as well. That
// extra one is in every result, so only the difference between two calls means anything.
size_t OpenFileCount() {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)e;
        ++n;
    }
    return n;
}

// Reads through the pack's own handle and moves its file position. Both steps are checked, so a
// short read shows up here and not as a puzzling mismatch in the caller.
std::string ReadAt(HFILE h, long nAddr, size_t n) {
    std::string s(n, '\0');
    EXPECT_EQ(_llseek(h, nAddr, FILE_BEGIN), nAddr);
    EXPECT_EQ(_lread(h, &s[0], static_cast<UINT>(n)), n);
    return s;
}

class PackTest : public HeadlessTest {
  protected:
    // The script's order fixes the indices the tests use: 0 is the sprite stand, 1 the raw blob, 2
    // the sprite swing. sBytes keeps the intact pack in memory, and each damaged pack starts as a
    // copy of it.
    void SetUp() override {
        HeadlessTest::SetUp();
        WriteIndexedPicture(dir / "stand.png", 4, 3, kaStand);
        WriteIndexedPicture(dir / "swing.png", 3, 2, kaSwing);
        dir.Write("blob.bin", kRawBytes);
        sPack = MakePack(dir, "hero.tdp",
                         "sprite stand stand.png\n"
                         "raw blob blob.bin\n"
                         "sprite swing swing.png transparent=3\n");
        sBytes = ReadFile(sPack);
        ResetDataPathCache();
    }
    // Writes damaged bytes as a pack and opens it with a reader that held a good pack before.
    int OpenDamaged(CTDPL& pack, const std::string& sData) {
        EXPECT_TRUE(pack.Open(sPack.c_str()));
        dir.Write("bad.tdp", sData);
        return pack.Open((dir / "bad.tdp").c_str());
    }
    // What a reader must look like after a refused open: no count, no handle, no entry. The loop
    // runs from -1 to 3, which takes in the three indices that were valid in the good pack and one
    // on either side.
    static void ExpectEmpty(CTDPL& pack) {
        EXPECT_EQ(pack.GetTDN(), 0);
        EXPECT_EQ(pack.GetHandle(), HFILE_ERROR);
        for (int k = -1; k < 4; ++k) {
            EXPECT_EQ(pack.GetAddr(k), 0) << k;
            EXPECT_EQ(SPRITEPTR(pack.LoadSpr(k)), nullptr) << k;
        }
    }

    TempDir dir;
    std::string sPack;
    std::string sBytes;
};

TEST_F(PackTest, SpritesLoadBackWithTheirPixels) {
    CTDPL pack;
    ASSERT_TRUE(pack.Open(sPack.c_str()));
    ASSERT_EQ(pack.GetTDN(), 3);
    SPRITEPTR stand(pack.LoadSpr(0));
    ASSERT_TRUE(stand);
    EXPECT_EQ(stand->nW, 4);
    EXPECT_EQ(stand->nH, 3);
    std::vector<BYTE> px;
    // With 0 as the fill, see-through pixels come out as index 0, which is what the picture holds
    // there, so the whole picture can be compared at once.
    ASSERT_TRUE(DecodeSprite(stand.get(), 0, px));
    EXPECT_EQ(px, kaStand);
    // Index 0 is see-through in stand: decoding with another fill shows which pixels draw.
    ASSERT_TRUE(DecodeSprite(stand.get(), 200, px));
    EXPECT_EQ(px[0], 200);
    EXPECT_EQ(px[5], 9);

    SPRITEPTR swing(pack.LoadSpr(2));
    ASSERT_TRUE(swing);
    ASSERT_TRUE(DecodeSprite(swing.get(), 200, px));
    // The two pixels of index 3 take the fill value 200, while the zeros are drawn. In stand it
    // was index 0 that stayed see-through, so the transparent index belongs to each sprite.
    EXPECT_EQ(px, (std::vector<BYTE>{200, 0, 0, 0, 0, 200}));
}

TEST_F(PackTest, AddressAndHandleReadTheEntryHeaderAndData) {
    CTDPL pack;
    ASSERT_TRUE(pack.Open(sPack.c_str()));
    long nAddr = pack.GetAddr(1);
    ASSERT_GT(nAddr, 0);
    // An entry is a length byte, the name, a kind byte, a 32-bit size and the data. For "blob" the
    // kind is at 1 + 4 = 5, the size at 6 and the data at 10.
    std::string s = ReadAt(pack.GetHandle(), nAddr, 1 + 4 + 5 + kRawBytes.size());
    EXPECT_EQ(s[0], 4);
    EXPECT_EQ(s.substr(1, 4), "blob");
    EXPECT_EQ(s[5], PACK_RAW);
    EXPECT_EQ(GetU32(s, 6), kRawBytes.size());
    EXPECT_EQ(s.substr(10), kRawBytes);

    // A sprite entry's data start with the sprite's 16-bit width and height.
    nAddr = pack.GetAddr(2);
    s = ReadAt(pack.GetHandle(), nAddr, 1 + 5 + 5 + 4);
    EXPECT_EQ(s.substr(1, 5), "swing");
    EXPECT_EQ(s[6], PACK_SPRITE);
    // Width 3 and height 2, each as a 16-bit number with the low byte first. The length of 4 is
    // needed because of the zero bytes.
    EXPECT_EQ(s.substr(11, 4), std::string("\x03\x00\x02\x00", 4));
}

TEST_F(PackTest, MissingEntriesGiveNullAndZero) {
    CTDPL pack;
    ASSERT_TRUE(pack.Open(sPack.c_str()));
    // The pack holds indices 0 to 2, so 3 is the first one past the end. The negative values catch
    // a check that only compares against the count.
    for (int k : {-1, 3, 1000, INT32_MIN}) {
        EXPECT_EQ(pack.GetAddr(k), 0) << k;
        EXPECT_EQ(SPRITEPTR(pack.LoadSpr(k)), nullptr) << k;
    }
    // A raw entry is there, but it is not a sprite.
    EXPECT_NE(pack.GetAddr(1), 0);
    EXPECT_EQ(SPRITEPTR(pack.LoadSpr(1)), nullptr);
}

TEST_F(PackTest, DataNamesWithBackslashesCaseAndKoreanOpen) {
    ASSERT_EQ(mkdir((dir / "Sprites").c_str(), 0755), 0);
    std::string sKorean = "\xEC\x98\x81\xEC\x9B\x85.Tdp"; // 영웅.Tdp
    // On disk the folder is "Sprites" and the extension ".Tdp", with the Korean part in UTF-8. The
    // open below differs in all three, so it works only if the name is converted and matched
    // without regard to case.
    dir.Write("Sprites/" + sKorean, sBytes);
    ResetDataPathCache();
    CTDPL pack;
    // 영웅 in code page 949, a different letter case, and a '\' folder.
    std::string sName = dir.Path() + "\\sprites\\\xBF\xB5\xBF\xF5.TDP";
    ASSERT_TRUE(pack.Open(sName.c_str()));
    EXPECT_EQ(pack.GetTDN(), 3);
    EXPECT_TRUE(SPRITEPTR(pack.LoadSpr(0)));
}

TEST_F(PackTest, SecondOpenReplacesTheFirst) {
    WriteIndexedPicture(dir / "one.png", 1, 1, {5});
    std::string sOther = MakePack(dir, "other.tdp", "sprite one one.png\n");
    // Counted after MakePack and before the first open, so one open pack accounts for exactly one
    // more descriptor, however many packs the reader has been through.
    size_t nFiles = OpenFileCount();
    CTDPL pack;
    ASSERT_TRUE(pack.Open(sPack.c_str()));
    ASSERT_TRUE(pack.Open(sOther.c_str()));
    EXPECT_EQ(OpenFileCount(), nFiles + 1) << "the first pack's file stays open";
    EXPECT_EQ(pack.GetTDN(), 1);
    // Index 1 was the blob of the first pack. A zero here shows that the old directory went away
    // together with the old file.
    EXPECT_EQ(pack.GetAddr(1), 0);
    SPRITEPTR one(pack.LoadSpr(0));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->nW, 1);
}

TEST_F(PackTest, FailedOpenLeavesAnEmptyUsableReader) {
    CTDPL pack;
    ASSERT_TRUE(pack.Open(sPack.c_str()));
    HFILE hFirst = pack.GetHandle();
    EXPECT_FALSE(pack.Open((dir / "missing.tdp").c_str()));
    ExpectEmpty(pack);
    // F_GETFD fails on a closed descriptor. The system hands out the lowest free number again, so
    // this check must come before anything else opens a file, such as the second good open below.
    EXPECT_EQ(fcntl(hFirst, F_GETFD), -1);
    ASSERT_TRUE(pack.Open(sPack.c_str()));
    EXPECT_EQ(pack.GetTDN(), 3);
}

TEST_F(PackTest, DestructorClosesTheFile) {
    HFILE h;
    {
        CTDPL pack;
        ASSERT_TRUE(pack.Open(sPack.c_str()));
        h = pack.GetHandle();
        ASSERT_NE(fcntl(h, F_GETFD), -1);
    }
    EXPECT_EQ(fcntl(h, F_GETFD), -1);
}

// The cuts run from an empty file to one that lacks only its last byte. To refuse that longest
// one, Open has to check that the data of the entries fit in the file, not just the header and
// directory.
TEST_F(PackTest, PackCutShortAnywhereIsRefused) {
    for (size_t n = 0; n < sBytes.size(); ++n) {
        CTDPL pack;
        EXPECT_FALSE(OpenDamaged(pack, sBytes.substr(0, n))) << "cut at " << n;
        ExpectEmpty(pack);
    }
}

TEST_F(PackTest, DamagedHeadersAndDirectoriesAreRefused) {
    // Entry positions are taken from the pack's own directory, which starts at byte 12 with four
    // bytes for each entry. Entry 2 is thus found through the offset at 12 + 2 * 4 = 20.
    const long nEntry0 = static_cast<long>(GetU32(sBytes, 12));
    const long nEntry2 = static_cast<long>(GetU32(sBytes, 20));
    // One patch: nWidth is 1 for a single byte and 4 for a 32-bit number. With three entries the
    // directory fills bytes 12 to 23, so an offset of 14 points into it, and a count of 4 would
    // stretch it to byte 27.
    struct CASE {
        const char* pszWhat;
        size_t nAt;
        DWORD nValue;
        int nWidth;
    };
    const CASE aCases[] = {
        {"magic", 0, 'X', 1},
        {"version", 4, 2, 1},
        {"count far too high", 8, 0xFFFFFFFF, 4},
        {"count one too high", 8, 4, 4},
        {"count that puts the directory over the entries", 8, 1000, 4},
        {"offset 0", 12, 0, 4},
        {"offset inside the directory", 16, 14, 4},
        {"offset past the end", 16, static_cast<DWORD>(sBytes.size()), 4},
        {"offset far past the end", 16, 0x7FFFFFF0, 4},
        {"offset with the top bit", 16, 0x80000010, 4},
        {"data size past the end", static_cast<size_t>(nEntry2) + 1 + 5 + 1, 1000, 4},
        {"data size far past the end", static_cast<size_t>(nEntry2) + 1 + 5 + 1, 0xFFFFFFF0, 4},
        {"name longer than the file", static_cast<size_t>(nEntry2), 255, 1},
        {"name that swallows the header of the first entry", static_cast<size_t>(nEntry0), 200, 1},
    };
    for (const CASE& c : aCases) {
        std::string s = sBytes;
        if (c.nWidth == 1)
            s[c.nAt] = static_cast<char>(c.nValue);
        else
            PutU32(s, c.nAt, c.nValue);
        CTDPL pack;
        EXPECT_FALSE(OpenDamaged(pack, s)) << c.pszWhat;
        ExpectEmpty(pack);
    }
}

TEST_F(PackTest, EmptyPackOpensWithNoEntries) {
    // The first 12 bytes are the header alone, and the count at byte 8 is set to 0 to agree with
    // that. Such a pack is valid: it has no entries but keeps an open handle, unlike a reader
    // whose open failed.
    std::string s = sBytes.substr(0, 12);
    PutU32(s, 8, 0);
    CTDPL pack;
    EXPECT_TRUE(OpenDamaged(pack, s));
    EXPECT_EQ(pack.GetTDN(), 0);
    EXPECT_EQ(pack.GetAddr(0), 0);
    EXPECT_NE(pack.GetHandle(), HFILE_ERROR);
}

TEST_F(PackTest, DamagedSpriteDataGiveNullWhileTheRestLoads) {
    // Skips the length byte, the five letters of the name, and the kind and size (1 + 4), to reach
    // the sprite's own first byte. The entry's size field is therefore at nData0 - 4.
    const size_t nData0 = GetU32(sBytes, 12) + 1 + 5 + 5; // "stand"
    struct CASE {
        const char* pszWhat;
        size_t nAt;
        DWORD nValue;
    };
    // The sprite's own header: width, height, total size, first row offset.
    const CASE aCases[] = {
        {"negative width", nData0, 0xFFFF},
        {"height beyond the row table", nData0 + 2, 0x7FFF},
        {"total size that disagrees with the entry", nData0 + 4, 1000},
        {"row offset past the sprite", nData0 + 8, 0x00FFFFFF},
    };
    for (const CASE& c : aCases) {
        std::string s = sBytes;
        // Width and height are 16-bit fields, so only two bytes are written. Four bytes at the
        // width would overwrite the height too, and the case would no longer test one fault.
        if (c.nAt == nData0 || c.nAt == nData0 + 2) {
            s[c.nAt] = static_cast<char>(c.nValue);
            s[c.nAt + 1] = static_cast<char>(c.nValue >> 8);
        } else {
            PutU32(s, c.nAt, c.nValue);
        }
        CTDPL pack;
        // Open must accept these packs, since the entries still fit the file. The fault is inside
        // one sprite and is found only when LoadSpr reads it, which leaves entry 2 usable.
        ASSERT_TRUE(OpenDamaged(pack, s)) << c.pszWhat;
        EXPECT_EQ(SPRITEPTR(pack.LoadSpr(0)), nullptr) << c.pszWhat;
        EXPECT_TRUE(SPRITEPTR(pack.LoadSpr(2))) << c.pszWhat;
    }
    // An entry that says it is shorter than its sprite is refused too.
    std::string s = sBytes;
    PutU32(s, nData0 - 4, GetU32(s, nData0 - 4) - 1);
    CTDPL pack;
    ASSERT_TRUE(OpenDamaged(pack, s));
    EXPECT_EQ(SPRITEPTR(pack.LoadSpr(0)), nullptr);
}

// Every byte of the pack set to a few values: whatever opens stays inside the file.
TEST_F(PackTest, AnySingleDamagedByteIsAnsweredSafely) {
    for (size_t i = 0; i < sBytes.size(); ++i) {
        for (BYTE v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::string s = sBytes;
            // The value is XORed in, so 0x00 leaves the pack intact and 0xFF turns every bit of
            // the byte. The round with 0x00 runs the good pack through the same checks.
            s[i] = static_cast<char>(s[i] ^ v);
            CTDPL pack;
            if (!OpenDamaged(pack, s)) {
                ExpectEmpty(pack);
                continue;
            }
            // The damage may have changed the count, so the loop trusts GetTDN and not the three
            // entries of the good pack. A null sprite is an accepted answer; a sprite that does
            // load must decode to its full width times height.
            for (int k = 0; k < pack.GetTDN(); ++k) {
                long nAddr = pack.GetAddr(k);
                EXPECT_GT(nAddr, 0);
                EXPECT_LT(nAddr, static_cast<long>(s.size()));
                SPRITEPTR spr(pack.LoadSpr(k));
                if (spr) {
                    std::vector<BYTE> px;
                    EXPECT_TRUE(DecodeSprite(spr.get(), 0, px));
                    EXPECT_EQ(px.size(), static_cast<size_t>(spr->nW) * spr->nH);
                }
            }
        }
    }
}

} // namespace
