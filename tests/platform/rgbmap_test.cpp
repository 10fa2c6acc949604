// The colour map: loading .RGB files, the display palette, and nearest-colour look-ups.
#include "platform/bitmap.h"
#include "platform/display.h"
#include "platform/core/rgbfile.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

namespace {

// The nearest colour by definition: least squared distance, lowest index among equals.
int Nearest(const PALENTRY* pPal, int r, int g, int b) {
    int nBest = 0;
    // -1 stands for "nothing found yet", as a squared distance cannot be negative. The strict
    // comparison below then keeps the earlier index when a later one is equally near.
    long nBestD = -1;
    for (int i = 0; i < 256; ++i) {
        long dr = pPal[i].peRed - r, dg = pPal[i].peGreen - g, db = pPal[i].peBlue - b;
        long d = dr * dr + dg * dg + db * db;
        if (nBestD < 0 || d < nBestD) {
            nBestD = d;
            nBest = i;
        }
    }
    return nBest;
}

std::vector<PALENTRY> RandomPalette(unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<PALENTRY> pal(256);
    for (auto& e : pal)
        e = PALENTRY{static_cast<BYTE>(gen()), static_cast<BYTE>(gen()), static_cast<BYTE>(gen()),
                     0};
    // Repeated colours, including one repeated far from its first use.
    pal[200] = pal[17];
    pal[201] = pal[17];
    // Entry 255 repeats entry 3, so a look-up that keeps the last match instead of the first gives
    // a wrong answer for it.
    pal[255] = pal[3];
    return pal;
}

void WriteBytes(const std::string& sPath, const std::vector<BYTE>& bytes) {
    std::ofstream f(sPath, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

class RgbMapTest : public ::testing::Test {
  protected:
    // Writes the palette in the map format and returns the path for Load. pal must hold 256
    // entries, as EncodeRgbMap gets only a pointer. The same name overwrites the earlier file.
    std::string WriteMap(const std::string& sName, const std::vector<PALENTRY>& pal) {
        WriteBytes(dir / sName, EncodeRgbMap(pal.data()));
        return dir / sName;
    }
    TempDir dir;
};

TEST_F(RgbMapTest, LoadTakesTheFilesColoursAtTheMapsStart) {
    auto pal = RandomPalette(1);
    // A flag value other than zero shows that the fourth byte of an entry survives the file too,
    // since the comparison below covers all 256 * 4 = 1024 bytes.
    pal[5].peFlags = 7;
    CRGBMAP map;
    ASSERT_TRUE(map.Load(WriteMap("a.RGB", pal).c_str()));
    // The game reads the 256 entries straight from the object's first bytes.
    const BYTE* pRaw = reinterpret_cast<const BYTE*>(&map);
    EXPECT_EQ(memcmp(pRaw, pal.data(), 1024), 0);
}

TEST_F(RgbMapTest, ColorIsExactForEveryColourOfTheMap) {
    auto pal = RandomPalette(2);
    CRGBMAP map;
    ASSERT_TRUE(map.Load(WriteMap("a.RGB", pal).c_str()));
    for (int i = 0; i < 256; ++i) {
        // Finds the first entry with the same colour, because Color must answer with the lowest
        // index. For a repeated entry such as 200 that is 17 or lower, not 200 itself.
        int nFirst = i;
        for (int j = 0; j < i; ++j)
            if (pal[j].peRed == pal[i].peRed && pal[j].peGreen == pal[i].peGreen &&
                pal[j].peBlue == pal[i].peBlue) {
                nFirst = j;
                break;
            }
        EXPECT_EQ(map.Color(pal[i].peRed, pal[i].peGreen, pal[i].peBlue), nFirst) << "entry " << i;
    }
    EXPECT_EQ(map.Color(pal[201].peRed, pal[201].peGreen, pal[201].peBlue), 17);
}

TEST_F(RgbMapTest, ColorIsNearestForOtherColours) {
    for (unsigned seed : {3u, 4u}) {
        auto pal = RandomPalette(seed);
        CRGBMAP map;
        ASSERT_TRUE(map.Load(WriteMap("a.RGB", pal).c_str()));
        std::mt19937 gen(seed * 100);
        // Checks many random colours against the plain search over all 256 entries. Nearest
        // follows the definition directly, so any shortcut inside Color has to agree with it, ties
        // included.
        for (int n = 0; n < 20000; ++n) {
            int r = gen() % 256, g = gen() % 256, b = gen() % 256;
            ASSERT_EQ(map.Color(r, g, b), Nearest(pal.data(), r, g, b))
                << r << " " << g << " " << b;
        }
    }
}

TEST_F(RgbMapTest, AMapLoadedAgainAnswersForItsNewColoursOnly) {
    auto a = RandomPalette(8), b = RandomPalette(9);
    CRGBMAP map;
    ASSERT_TRUE(map.Load(WriteMap("a.RGB", a).c_str()));
    ASSERT_TRUE(map.Load(WriteMap("b.RGB", b).c_str()));
    // This load fails on purpose. The look-ups below must still follow the second map, so neither
    // answers left from the first map nor a failed load may change them.
    EXPECT_FALSE(map.Load((dir / "none.RGB").c_str()));
    std::mt19937 gen(900);
    for (int n = 0; n < 20000; ++n) {
        int r = gen() % 256, g = gen() % 256, bl = gen() % 256;
        ASSERT_EQ(map.Color(r, g, bl), Nearest(b.data(), r, g, bl)) << r << " " << g << " " << bl;
    }
}

TEST_F(RgbMapTest, ColorBreaksTiesTowardsTheLowerIndex) {
    std::vector<PALENTRY> pal(256, PALENTRY{0, 0, 0, 0});
    for (int i = 0; i < 256; ++i)
        pal[i] = PALENTRY{255, 255, 255, 0};
    pal[10] = PALENTRY{100, 0, 0, 0};
    pal[4] = PALENTRY{110, 0, 0, 0};
    CRGBMAP map;
    ASSERT_TRUE(map.Load(WriteMap("t.RGB", pal).c_str()));
    // 105 is 5 away from both 100 (entry 10) and 110 (entry 4), a squared distance of 25 each, so
    // the lower index wins. At 104 it is 16 against 36 and entry 10 is nearer.
    EXPECT_EQ(map.Color(105, 0, 0), 4);
    EXPECT_EQ(map.Color(104, 0, 0), 10);
}

TEST_F(RgbMapTest, ComponentsOutsideTheCubeAreLimitedToIt) {
    auto pal = RandomPalette(5);
    CRGBMAP map;
    ASSERT_TRUE(map.Load(WriteMap("a.RGB", pal).c_str()));
    EXPECT_EQ(map.Color(400, -20, 300), Nearest(pal.data(), 255, 0, 255));
    // A difference of a million squared does not fit in 32 bits, so the components have to be
    // limited before distances are worked out. Here they become 0, 255 and 128.
    EXPECT_EQ(map.Color(-1000000, 1000000, 128), Nearest(pal.data(), 0, 255, 128));
}

TEST_F(RgbMapTest, ANewMapIsAllBlackAndAnswersIndexZero) {
    CRGBMAP map;
    // All 256 entries are the same black and so equally far from white; the tie goes to index 0.
    EXPECT_EQ(map.Color(255, 255, 255), 0);
    EXPECT_EQ(map.aPal[9].peRed, 0);
}

TEST_F(RgbMapTest, DisplayPaletteIsOwnedAndFollowsLoads) {
    auto a = RandomPalette(6), b = RandomPalette(7);
    CRGBMAP map;
    ASSERT_TRUE(map.Load(WriteMap("a.RGB", a).c_str()));
    CDDPALETTE* pPal = map.GetDDPal();
    ASSERT_NE(pPal, nullptr);
    // A second call returns the same object, and the test never releases it: the palette belongs
    // to the map.
    EXPECT_EQ(map.GetDDPal(), pPal);
    PALENTRY aGot[256];
    pPal->GetEntries(0, 0, 256, aGot);
    EXPECT_EQ(memcmp(aGot, a.data(), sizeof(aGot)), 0);
    ASSERT_TRUE(map.Load(WriteMap("b.RGB", b).c_str()));
    // Load must refill the existing palette rather than make a new one, so that a pointer taken
    // earlier stays valid and shows the new colours.
    EXPECT_EQ(map.GetDDPal(), pPal);
    pPal->GetEntries(0, 0, 256, aGot);
    EXPECT_EQ(memcmp(aGot, b.data(), sizeof(aGot)), 0);
}

// A file that is cut, too long, damaged or of another kind leaves the map exactly as it was.
TEST_F(RgbMapTest, BadFilesAreRefusedAndLeaveTheMapAsItWas) {
    auto good = RandomPalette(8);
    CRGBMAP map;
    ASSERT_TRUE(map.Load(WriteMap("good.RGB", good).c_str()));
    // The serial, the raw entries and one look-up are recorded while the map is good. Each refused
    // file is then checked against all three, on the same map, so a change left by one file would
    // also fail the checks after it.
    const DWORD nSerial = map.nSerial;
    const int nProbe = map.Color(12, 200, 99);
    const auto bytes = EncodeRgbMap(RandomPalette(9).data());
    auto check = [&](const std::vector<BYTE>& file, const std::string& sWhat) {
        WriteBytes(dir / "bad.RGB", file);
        EXPECT_EQ(map.Load((dir / "bad.RGB").c_str()), 0) << sWhat;
        EXPECT_EQ(memcmp(map.aPal, good.data(), 1024), 0) << sWhat;
        EXPECT_EQ(map.nSerial, nSerial) << sWhat;
        EXPECT_EQ(map.Color(12, 200, 99), nProbe) << sWhat;
    };
    // The cuts range from an empty file to one that lacks only its last byte; together with the
    // file that is one byte longer they pin the accepted length exactly.
    for (size_t n : {size_t{0}, size_t{4}, size_t{8}, size_t{500}, bytes.size() - 1})
        check(std::vector<BYTE>(bytes.begin(), bytes.begin() + n), "cut at " + std::to_string(n));
    auto longer = bytes;
    longer.push_back(0);
    check(longer, "one byte too many");
    for (size_t i = 0; i < bytes.size(); i += 37) {
        auto bad = bytes;
        // Turns a single bit in every 37th byte, so the damaged places are spread over the whole
        // file and not only its start.
        bad[i] ^= 0x10;
        check(bad, "byte " + std::to_string(i) + " changed");
    }
    EXPECT_EQ(map.Load((dir / "missing.RGB").c_str()), 0);
    EXPECT_EQ(map.Load(nullptr), 0);
}

TEST(RgbFile, DecodeGivesAReasonForEachKindOfFault) {
    PALENTRY aPal[256] = {};
    std::string sError;
    auto bytes = EncodeRgbMap(aPal);
    EXPECT_TRUE(DecodeRgbMap(bytes, aPal, sError));
    auto cut = bytes;
    // 600 bytes cannot hold 256 entries of four bytes, so the length is at fault and the reason
    // must say so.
    cut.resize(600);
    EXPECT_FALSE(DecodeRgbMap(cut, aPal, sError));
    EXPECT_NE(sError.find("cut short"), std::string::npos);
    auto damaged = bytes;
    damaged[100] = 1;
    EXPECT_FALSE(DecodeRgbMap(damaged, aPal, sError));
    EXPECT_NE(sError.find("checksum"), std::string::npos);
    auto other = bytes;
    other[0] = 'X';
    EXPECT_FALSE(DecodeRgbMap(other, aPal, sError));
    EXPECT_NE(sError.find("not a colour map"), std::string::npos);
}

} // namespace
