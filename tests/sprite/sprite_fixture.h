// Animation tests: a working folder with a sprite pack of plain-coloured sprites, a grey colour
// map, the sixteen see-through drawers, and helpers to build, patch and load animation packs.
#pragma once

#include "platform/core/backend.h"
#include "platform/core/rgbfile.h"
#include "shell/game.h"
#include "sprite/ani.h"
#include "sprite/aniframe.h"
#include "sprite/anipack.h"
#include "sprite/anipiece.h"
#include "support/folder_fixture.h"
#include "support/game_fixture.h"
#include "support/script_fixture.h"
#include "support/pack_fixture.h"

#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The sprites of the test sprite pack: sprite k is w x h pixels of one colour.
struct TESTSPRITE {
    int nW;
    int nH;
    BYTE nColour;
};
inline constexpr TESTSPRITE kTestSprites[] = {
    {4, 3, 200}, // 0
    {2, 2, 100}, // 1
    {3, 3, 150}, // 2
    {1, 1, 60},  // 3
    {6, 2, 230}, // 4
};
inline constexpr BYTE kBackground = 40;

class SpriteTest : public FolderTest<HeadlessTest> {
  protected:
    void SetUp() override {
        FolderTest::SetUp();
        ASSERT_EQ(mkdir("wave", 0777), 0);

        std::string sManifest = "pack sprites\n";
        for (size_t k = 0; k < std::size(kTestSprites); ++k) {
            const TESTSPRITE& s = kTestSprites[k];
            std::string sFile = "s" + std::to_string(k) + ".png";
            WriteIndexedPicture(dir / sFile, s.nW, s.nH,
                                std::vector<BYTE>(static_cast<size_t>(s.nW) * s.nH, s.nColour));
            sManifest += "sprite \"" + sFile + "\"\n";
        }
        MakePack(dir, "spr.tdp", sManifest);

        PALENTRY aGrey[256];
        for (int i = 0; i < 256; ++i)
            aGrey[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
        WriteBytes("grey.RGB", EncodeRgbMap(aGrey));
        gpRgbMap = new CRGBMAP;
        ASSERT_TRUE(gpRgbMap->Load("grey.RGB"));
        for (auto& p : gapTrans)
            p = new CTRANS;

        ASSERT_TRUE(sprPack.Open("spr.tdp"));
        ASSERT_TRUE(bmp.Create(64, 48));
        bmp.Clear(kBackground);
        headless::ClearEvents();
    }
    void WriteBytes(const std::string& sName, const std::vector<BYTE>& a) {
        std::ofstream(dir / sName, std::ios::binary)
            .write(reinterpret_cast<const char*>(a.data()), static_cast<std::streamsize>(a.size()));
        ResetDataPathCache();
    }
    std::vector<BYTE> ReadBytes(const std::string& sName) {
        std::string s = ReadFile(dir / sName);
        return std::vector<BYTE>(s.begin(), s.end());
    }
    // An empty file in the wave folder, enough for the headless sound layer to load it.
    void AddWave(const std::string& sName) {
        std::ofstream(dir / ("wave/" + sName)) << "RIFF";
        ResetDataPathCache();
    }
    // Builds an animation pack paired with the test sprite pack.
    void AniPack(const std::string& sName, const std::string& sBody) {
        MakePack(dir, sName, "pack animations\nsprites \"spr.tdp\"\n" + sBody);
    }
    // Where the data of entry k of a pack start, past the entry's own header.
    long DataAddr(const std::string& sName, int k) {
        CTDPL pack;
        EXPECT_TRUE(pack.Open(sName.c_str())) << sName;
        return pack.GetDataAddr(k);
    }
    // A copy of a pack with bytes of entry k's data replaced, from offset nOff on.
    void Patch(const std::string& sFrom, const std::string& sTo, int k, long nOff,
               const std::vector<BYTE>& aNew) {
        std::vector<BYTE> a = ReadBytes(sFrom);
        long nAt = DataAddr(sFrom, k) + nOff;
        ASSERT_GT(nAt, 0);
        ASSERT_LE(nAt + static_cast<long>(aNew.size()), static_cast<long>(a.size()));
        std::copy(aNew.begin(), aNew.end(), a.begin() + nAt);
        WriteBytes(sTo, a);
    }
    // Loads entry k of an animation pack into a fresh animation with the test sprites.
    int LoadEntry(CANI& ani, const std::string& sPack, int k) {
        CTDPL pack;
        EXPECT_TRUE(pack.Open(sPack.c_str())) << sPack;
        return ani.Load(&pack, k, &sprPack);
    }

    // The colour at (x, y) of the bitmap, then the bitmap cleared again.
    int TakePixel(int x, int y) {
        int n = bmp.ppLine[y][x];
        bmp.Clear(kBackground);
        return n;
    }
    std::vector<BYTE> Pixels(const CBMP& b) const {
        std::vector<BYTE> a;
        for (int y = 0; y < b.nH; ++y)
            a.insert(a.end(), b.ppLine[y], b.ppLine[y] + b.nW);
        return a;
    }
    // The names of the wave effects started since the last call.
    std::vector<std::string> TakeWaves() {
        std::vector<std::string> a;
        const std::string sKey = "\"event\":\"wave\",\"name\":\"";
        for (const auto& e : headless::Events()) {
            size_t n = e.find(sKey);
            if (n == std::string::npos)
                continue;
            size_t nStart = n + sKey.size();
            std::string sName;
            for (size_t i = nStart; i < e.size() && e[i] != '"'; ++i)
                sName += e[i] == '\\' ? e[++i] : e[i];
            a.push_back(sName);
        }
        headless::ClearEvents();
        return a;
    }

    CTDPL sprPack;
    CBMP bmp;
};
