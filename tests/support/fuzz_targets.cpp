#include "fuzz_targets.h"

#include "platform/backend.h"
#include "platform/sprite.h"
#include "platform/tavu.h"
#include "script/kwi.h"
#include "shell/game.h"
#include "sprite/ani.h"
#include "sprite/anipack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A private folder for the files the readers open.
const std::string& Dir() {
    static std::string sDir = [] {
        char aTemplate[] = "/tmp/quill-fuzz-XXXXXX";
        const char* p = mkdtemp(aTemplate);
        return std::string(p ? p : "/tmp");
    }();
    return sDir;
}

std::string Put(const char* pszName, const uint8_t* p, size_t n) {
    std::string sPath = Dir() + "/" + pszName;
    FILE* f = fopen(sPath.c_str(), "wb");
    if (f) {
        if (n)
            fwrite(p, 1, n, f);
        fclose(f);
    }
    return sPath;
}

void U16(std::vector<uint8_t>& a, unsigned n) {
    a.push_back(n & 0xFF);
    a.push_back((n >> 8) & 0xFF);
}
void U32(std::vector<uint8_t>& a, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        a.push_back((n >> (8 * i)) & 0xFF);
}

// The drawing state animations need: a colour map and the sixteen drawers.
struct DRAWING {
    DRAWING() {
        if (!gpRgbMap)
            gpRgbMap = new CRGBMAP;
        for (auto& p : gapTrans)
            if (!p)
                p = new CTRANS;
        bmp.Create(320, 200);
    }
    CBMP bmp;
};

DRAWING& Drawing() {
    static DRAWING d;
    return d;
}

void Exercise(CANI& ani) {
    CBMP& bmp = Drawing().bmp;
    BYTE aTable[256];
    for (int i = 0; i < 256; ++i)
        aTable[i] = static_cast<BYTE>(255 - i);
    for (int i = 0; i < 8; ++i) {
        ani.Draw(&bmp, 100, 80);
        ani.DrawFade(&bmp, -20, 190, 8);
        ani.DrawRemap(&bmp, 300, -5, aTable);
    }
    for (int i = 0; i < 8; ++i) {
        ani.DrawBack(&bmp, 10, 10);
        ani.DrawFadeBack(&bmp, 10, 10, 15);
        ani.DrawRemapBack(&bmp, 10, 10, aTable);
    }
    HITBOX rc;
    for (int i = -1; i < 7; ++i) {
        ani.GetPieceRect(i, rc);
        ani.GetPieceSpr(i);
    }
    ani.IsAtFrame(0);
    ani.IsNearEnd(1);
    if (CANI* pClone = ani.Clone(0)) {
        pClone->Draw(&bmp, 0, 0);
        pClone->Release();
        delete pClone;
    }
}

CTDPL& SpritePack();

} // namespace

int FuzzKeywordTable(const uint8_t* p, size_t n) {
    std::string sPath = Put("Kipo.KWI", p, n);
    CKWI table;
    int bLoaded = table.Load(sPath.c_str());
    for (int i = -1; i <= table.nCount; ++i) {
        if (KWIENTRY* e = table.GetItem(i))
            table.Find(e->pszName);
    }
    table.Find("\xC0\xCE\xB9\xB0"); // "인물"
    table.Find("");
    return bLoaded;
}

int FuzzScriptRun(const uint8_t* p, size_t n) {
    // A fixed table: the entry "E" at offset 0 of the fuzzed script file, and class ids the
    // 9-bit class field can never name, so every word is skipped and only the reader works.
    std::vector<uint8_t> kwi;
    const char aPool[] = "E";
    U32(kwi, 1);
    U32(kwi, sizeof(aPool));
    kwi.insert(kwi.end(), aPool, aPool + sizeof(aPool));
    U32(kwi, 0); // name
    U32(kwi, 0);
    U32(kwi, 0);
    kwi.push_back(0);
    U16(kwi, 0);
    U32(kwi, 0); // value: offset 0
    U32(kwi, 0);
    std::string sKwi = Put("Run.KWI", kwi.data(), kwi.size());
    std::string sScript = Put("Run.O", p, n);
    CGAME game;
    if (!game.pKWI->Load(sKwi.c_str()))
        return 0;
    game.nClassCharacter = game.nClassStage = game.nClassDialog = game.nClassEnemy = 1000;
    int bRan = game.RunScript(sScript.c_str(), "E");
    game.Close();
    return bRan;
}

int FuzzPack(const uint8_t* p, size_t n) {
    std::string sPath = Put("Fuzz.Tdp", p, n);
    CTDPL pack;
    int bOpen = pack.Open(sPath.c_str());
    int nEntries = pack.GetTDN();
    for (int i = -1; i <= nEntries && i < 64; ++i) {
        pack.GetAddr(i);
        if (tagSSPR* pSpr = pack.LoadSpr(i)) {
            Drawing().bmp.Put(-3, -3, pSpr);
            ReleaseSpr(pSpr);
        }
    }
    for (int i = 0; i < nEntries && i < 8; ++i) {
        CANI ani;
        if (ani.Load(&pack, i, &SpritePack()))
            Exercise(ani);
        ani.Release();
    }
    if (nEntries > 0)
        delete ReadHitTable(&pack, nEntries - 1);
    return bOpen;
}

namespace {

// A pack file of the given entries (kind and data each), as the pack reader expects it.
std::vector<uint8_t> MakePackBytes(const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& e) {
    std::vector<uint8_t> f = {'T', 'D', 'P', 'L'};
    U16(f, 1);
    U16(f, 0);
    U32(f, static_cast<uint32_t>(e.size()));
    size_t nDir = f.size();
    f.resize(f.size() + 4 * e.size());
    for (size_t i = 0; i < e.size(); ++i) {
        uint32_t nOff = static_cast<uint32_t>(f.size());
        for (int b = 0; b < 4; ++b)
            f[nDir + 4 * i + b] = (nOff >> (8 * b)) & 0xFF;
        f.push_back(1);
        f.push_back('a');
        f.push_back(e[i].first);
        U32(f, static_cast<uint32_t>(e[i].second.size()));
        f.insert(f.end(), e[i].second.begin(), e[i].second.end());
    }
    return f;
}

// The paired sprite pack of the animation targets: two small sprites. A separate file, since
// the animation reader reads its own file sequentially while pieces load their sprites.
CTDPL& SpritePack() {
    static CTDPL pack;
    static bool bOpen = [] {
        const BYTE aPixels[] = {1, 2, 3, 4, 0, 6};
        std::vector<BYTE> spr = EncodeSprite(3, 2, aPixels, 0);
        std::vector<uint8_t> f = MakePackBytes({{1, spr}, {1, spr}});
        std::string sPath = Put("Spr.Tdp", f.data(), f.size());
        return pack.Open(sPath.c_str()) != 0;
    }();
    (void)bOpen;
    return pack;
}

} // namespace

int FuzzAnimation(const uint8_t* p, size_t n) {
    // A well-formed pack whose entry 0 holds the fuzzed animation data, so the bytes reach the
    // animation reader rather than the container checks.
    std::vector<uint8_t> f = MakePackBytes({{2, std::vector<uint8_t>(p, p + n)}});
    std::string sPath = Put("Ani.Tdp", f.data(), f.size());
    CTDPL pack;
    if (!pack.Open(sPath.c_str()))
        return 0;
    CANI ani;
    int bRead = ani.Load(&pack, 0, &SpritePack()) && ani.nFrame > 0;
    Exercise(ani);
    ani.Release();
    delete ReadHitTable(&pack, 0);
    return bRead;
}

int FuzzSprite(const uint8_t* p, size_t n) {
    tagSSPR* pSpr = MakeSprite(p, n);
    if (!pSpr)
        return 0;
    CBMP& bmp = Drawing().bmp;
    BYTE aTable[256] = {0};
    for (int x : {-70000, -5, 0, 150, 318}) {
        bmp.Put(x, x / 2, pSpr);
        bmp.Put(x, 199, pSpr, aTable);
    }
    gapTrans[5]->SetTrans(gpRgbMap, 5, 16);
    gapTrans[5]->SetBmp(&bmp);
    gapTrans[5]->Put(-1, -1, pSpr);
    std::vector<BYTE> pixels;
    DecodeSprite(pSpr, 0, pixels);
    ReleaseSpr(pSpr);
    return 1;
}

int FuzzPcx(const uint8_t* p, size_t n) {
    std::string sPath = Put("Fuzz.Pcx", p, n);
    CBMP bmp;
    CDDPALETTE* pPal = nullptr;
    int bLoaded = bmp.LoadPcx(sPath.c_str(), pPal);
    if (pPal)
        pPal->Release();
    return bLoaded;
}

int FuzzColorMap(const uint8_t* p, size_t n) {
    std::string sPath = Put("Fuzz.RGB", p, n);
    CRGBMAP map;
    int bLoaded = map.Load(sPath.c_str());
    for (int v : {-1, 0, 128, 255, 300})
        map.Color(v, 255 - v, v / 2);
    return bLoaded;
}

FUZZTARGET FuzzTargetByName(const std::string& sName) {
    struct {
        const char* pszName;
        FUZZTARGET fn;
    } const aTargets[] = {
        {"keyword-table", FuzzKeywordTable}, {"script-run", FuzzScriptRun}, {"pack", FuzzPack},
        {"animation", FuzzAnimation},        {"sprite", FuzzSprite},        {"pcx", FuzzPcx},
        {"color-map", FuzzColorMap},
    };
    for (const auto& t : aTargets)
        if (sName == t.pszName)
            return t.fn;
    return nullptr;
}
