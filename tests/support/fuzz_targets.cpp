#include "fuzz_targets.h"
#include "game_globals.h"

#include "platform/core/backend.h"
#include "platform/core/sprite.h"
#include "platform/tavu.h"
#include "script/kwi.h"
#include "shell/game.h"
#include "sprite/ani.h"
#include "sprite/anipack.h"
#include "platform/core/rgbfile.h"
#include "platform/headless/headless.h"
#include "script/members.h"
#include "res/profile.h"
#include "scenery/stage.h"
#include "platform/keyboard.h"
#include "shell/winmain.h"
#include "tools/png.h"
#include "tools/qs_compiler.h"
#include "tools/qs_disasm.h"
#include "tools/manifest.h"
#include "tools/packformat.h"
#include "platform/core/fontfile.h"
#include "platform/core/keyscript.h"
#include "platform/core/midi.h"
#include "platform/core/settingsfile.h"
#include "tools/quill.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

// A private folder for the files the readers open, removed when the program ends.
const std::string& Dir() {
    static char aTemplate[] = "/tmp/quill-fuzz-XXXXXX"; // outlives the strings, for atexit
    static std::string sDir = [] {
        if (!mkdtemp(aTemplate))
            abort();
        atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(aTemplate, ec);
        });
        return std::string(aTemplate);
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

// What the readers draw on: a bitmap, and the game's colour map and sixteen drawers. These two
// are the game's globals: a game of the script targets or a test frees them, so they are made
// again whenever they are missing.
struct DRAWING {
    DRAWING() { bmp.Create(320, 200); }
    CBMP bmp;
};

DRAWING& Drawing() {
    static DRAWING d;
    if (!gpRgbMap)
        gpRgbMap = new CRGBMAP;
    for (auto& p : gapTrans)
        if (!p)
            p = new CTRANS;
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

// Every game of the script targets starts as the first one: what an input before it or
// another target left in the game's globals is freed, and the headless backend is fresh.
void CleanSlate() {
    headless::Reset(1000);
    ResetGameGlobals();
}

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
    // A fixed table: the four classes under their real ids and the entry "E" at offset 0 of the
    // fuzzed script file, so the words reach the game's handlers.
    static const std::string sKwi = [] {
        std::vector<uint8_t> kwi;
        const char aPool[] = "\0E\0\xB9\xAB\xB4\xEB\0\xC0\xFB\0\xB4\xEB\xC8\xAD\0\xC0\xCE\xB9\xB0";
        // Pool offsets: "" 0, "E" 1, 무대 3, 적 8, 대화 11, 인물 16; the records sorted by name.
        struct {
            unsigned nName;
            int nClass;
            uint32_t nValue;
        } const aRec[] = {{1, 0, 0},
                          {11, SCRIPT_CLASS_DIALOG, 0},
                          {3, SCRIPT_CLASS_STAGE, 0},
                          {16, SCRIPT_CLASS_CHARACTER, 0},
                          {8, SCRIPT_CLASS_ENEMY, 0}};
        U32(kwi, 5);
        U32(kwi, sizeof(aPool));
        kwi.insert(kwi.end(), aPool, aPool + sizeof(aPool));
        for (const auto& r : aRec) {
            U32(kwi, r.nName);
            U32(kwi, 0);
            U32(kwi, 0);
            kwi.push_back(r.nClass ? 1 : 3);
            U16(kwi, static_cast<unsigned>(r.nClass));
            U32(kwi, r.nValue);
            U32(kwi, 0);
        }
        return Put("Run.KWI", kwi.data(), kwi.size());
    }();
    std::string sScript = Put("Run.O", p, n);
    CleanSlate();
    // The display the handlers draw on; the game's Close ends it.
    if (!InitDDraw(nullptr, gProfile640.nWidth, gProfile640.nHeight, 8, 3))
        abort();
    CGAME* pGame = new CGAME;
    pGame->pBmp = new CBMP(320, 200);
    pGame->pMidi = new CMIDI;
    gpRgbMap = new CRGBMAP;
    pGame->pStage = new CSTAGE;
    int bRan = 0;
    if (pGame->LoadKeywords(sKwi.c_str()) && pGame->nClassStage == SCRIPT_CLASS_STAGE &&
        pGame->nClassEnemy == SCRIPT_CLASS_ENEMY && pGame->nClassDialog == SCRIPT_CLASS_DIALOG &&
        pGame->nClassCharacter == SCRIPT_CLASS_CHARACTER)
        bRan = pGame->RunScript(sScript.c_str(), "E");
    else
        abort(); // the fixed table must name the classes, or no handler is reached
    pGame->Close();
    delete pGame;
    CleanSlate(); // nothing left behind for the next input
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
    // An input of a file's size less its checksum gets the right checksum appended, so the
    // mutations reach the colours and the look-up; inputs of any other size are the file as
    // they are. One map serves every input, so only accepted files pay for the look-up.
    std::vector<uint8_t> file(p, p + n);
    if (n == kRgbFileSize - 4)
        U32(file, static_cast<uint32_t>(crc32(0L, file.data(), static_cast<uInt>(file.size()))));
    std::string sPath = Put("Fuzz.RGB", file.data(), file.size());
    static CRGBMAP map;
    int bLoaded = map.Load(sPath.c_str());
    for (int v : {-1, 0, 128, 255, 300})
        map.Color(v, 255 - v, v / 2);
    return bLoaded;
}

// ---------------------------------------------------------------------------------------------
// Script play: a whole game run of generated scripts over a small data set.

namespace {

namespace fs = std::filesystem;

// The entries fuzzed commands go into, after the base script's own statements (the marks @0 to
// @15 below): Zanbel.주인공설정, Zanbel.시작, then of the first stage 적설정, 시작, 반복, waves 0
// to 2, end waves 0 and 1, and of the second 적설정, 시작, 반복, waves 0 and 1 and end wave 0.
constexpr int kPlayEntries = 16;

// Two stages: a hero, an enemy with a programme, shots, a dialogue scene, the end phase, the
// tally and the next stage, then the end of the game. @N marks where entry N's commands go.
const char kPlayBase[] = R"(
인물 잔벨 = 0;
인물 동료 = 1;
적 슬라임 = 0;
적 박쥐 = 1;

entry Zanbel.주인공설정 {
    잔벨.Create();
    잔벨.Name = "잔벨";
    잔벨.Level = 1;
    잔벨.ExpNext = 1000;
    잔벨.Hp = 100;
    잔벨.HpMax = 100;
    잔벨.Mp = 50;
    잔벨.MpMax = 50;
    잔벨.Gp = 40;
    잔벨.GpMax = 40;
    잔벨.Speed = 3;
    잔벨.Sword = 10;
    잔벨.Missile = 10;
    잔벨.Cost1 = 5;
    잔벨.LoadPacks("Hero.Spr", "Hero.Ani");
    @0
}

entry Zanbel.시작 {
    Stage.SetStage(1, "숲");
    Stage.SetStage(2, "들");
    @1
}

entry 숲.적설정 {
    슬라임.Create();
    슬라임.HpMax = 20;
    슬라임.Attack = 5;
    슬라임.Reward = 10;
    슬라임.Name = "슬라임";
    슬라임.LoadPacks("Foe.Spr", "Foe.Ani");
    슬라임.Bounds(-40, -40, 400, 240);
    슬라임.ShotType(0, 0, 0, 3);
    슬라임.BeginList(0);
    슬라임.Speed(2);
    슬라임.Move(4, 20);
    슬라임.Fire(0, 0, 50);
    슬라임.Wait(10);
    슬라임.Chase(0, 0);
    슬라임.Restart();
    @2
}

entry 숲.시작 {
    Stage.ColorMap("Stage1.RGB", 1);
    Stage.OpenLayerPack("Forest.Tdp");
    Stage.SetLayerPicture(0, 0, 0, 0, 1);
    Stage.SetLayerMotion(0, 1, 0, 1);
    Stage.OpenSpritePack("Trees.Tdp");
    Stage.ShotPictures("Com.Spr", "Com.Ani");
    Stage.PutCharacter(0, 잔벨);
    Stage.PlaceCharacter(0, 40, 80);
    Stage.Music("Forest.Mid");
    Stage.Fade(5);
    @3
}

entry 숲.반복 {
    Stage.Decorate(0, 330, 150, 0, 127);
    @4
}

entry 숲.0 {
    슬라임.Spawn(330, 80, 3, 10, 0);
    @5
}

entry 숲.1 {
    대화.OpenFacePack("Face.Spr");
    대화.OpenScenePack("Face.Spr");
    대화.Begin();
    대화.TypeDelay(1);
    대화.Face(0);
    대화.Say("안녕");
    대화.Scene(1);
    대화.Scene(-1);
    대화.SlideOut();
    대화.Play();
    @6
}

entry 숲.2 {
    Stage.Shake(4);
    Stage.EndStage(1);
    @7
}

entry 숲.끝0 {
    Stage.Music("End.Mid");
    @8
}

entry 숲.끝1 {
    Stage.EndStage(10);
    @9
}

entry 들.적설정 {
    박쥐.Create();
    박쥐.HpMax = 5;
    박쥐.LoadPacks("Foe.Spr", "Foe.Ani");
    박쥐.BeginList(0);
    박쥐.Dash(10);
    박쥐.SwitchList(1);
    박쥐.BeginList(1);
    박쥐.GoTo(100, 100, 4);
    박쥐.Restart();
    @10
}

entry 들.시작 {
    Stage.ResetLayers();
    Stage.ColorMap("Stage1.RGB", 1);
    Stage.OpenLayerPack("Forest.Tdp");
    Stage.SetLayerPicture(0, 0, 0, 0, 1);
    Stage.PutCharacter(0, 잔벨);
    Stage.PlaceCharacter(0, 40, 80);
    @11
}

entry 들.반복 {
    @12
}

entry 들.0 {
    박쥐.Spawn(1320, 1100, 4, 5, 0);
    @13
}

entry 들.1 {
    @14
}

entry 들.끝0 {
    Stage.EndStage(20);
    @15
}
)";

std::string Hex(unsigned char c) {
    char a[8];
    snprintf(a, sizeof(a), "\\x%02X", c);
    return a;
}

// One fuzzed command as a word statement: the word's fields, then its arguments as the member
// table gives them, read from the bytes (values in and out of the member's range alike).
struct READER {
    const uint8_t* p;
    size_t n;
    size_t i = 0;
    bool More() const { return i < n; }
    unsigned Byte() { return i < n ? p[i++] : 0; }
    long Signed(int nBytes) {
        uint32_t v = 0;
        for (int b = 0; b < nBytes; ++b)
            v |= static_cast<uint32_t>(Byte()) << (8 * b);
        if (nBytes == 1)
            return static_cast<int8_t>(v);
        if (nBytes == 2)
            return static_cast<int16_t>(v);
        return static_cast<int32_t>(v);
    }
};

std::string PlayCommand(READER& r) {
    uint32_t dw = static_cast<uint32_t>(r.Signed(4));
    WORDFIELDS f = SplitWord(dw);
    int nKind = f.nKind;
    int nClass = f.nClass;
    if (nClass < SCRIPT_CLASS_STAGE || nClass > SCRIPT_CLASS_CHARACTER)
        nClass = 1 + nClass % 4;
    int nObject = f.nObject;
    int nMember = f.nMember;
    if (nKind == SCRIPT_KIND_END)
        nKind = SCRIPT_KIND_METHOD; // an end word would only cut the entry short
    bool bProperty = nKind == SCRIPT_KIND_PROPERTY;
    // Objects a little past the class's range (the stage's object field holds a keyword-table
    // index for PutCharacter), members a few past the table's.
    nObject %= nClass == SCRIPT_CLASS_ENEMY       ? 24
               : nClass == SCRIPT_CLASS_CHARACTER ? 8
               : nClass == SCRIPT_CLASS_STAGE     ? 32
                                                  : 2;
    nMember %= bProperty ? 24 : 22;
    std::string s = "word(" + std::to_string(nKind) + ", " + std::to_string(nClass) + ", " +
                    std::to_string(nObject) + ", " + std::to_string(nMember) + ")";
    const MEMBERSPEC* pMember = FindScriptMember(nClass, bProperty, nMember);
    for (int a = 0; pMember && a < pMember->nArgs; ++a) {
        s += a ? ", " : " ";
        switch (pMember->aArg[a].bType) {
        case ARG_CHAR:
            s += "char " + std::to_string(r.Signed(1));
            break;
        case ARG_SHORT:
            s += "short " + std::to_string(r.Signed(2));
            break;
        case ARG_LONG:
            s += "long " + std::to_string(r.Signed(4));
            break;
        default: {
            unsigned nLen = r.Byte();
            s += "string \"";
            for (unsigned k = 0; k < nLen && r.More(); ++k) {
                unsigned c = r.Byte();
                // Names stay inside the data folder: no folders, no absolute paths.
                s += c == '/' ? std::string("_") : Hex(static_cast<unsigned char>(c));
            }
            s += "\"";
        }
        }
    }
    return s + ";";
}

// Keys the game reads, for the fuzzed key changes.
const int kanPlayKey[] = {
    DIK_RETURN, DIK_SPACE, DIK_LCONTROL, DIK_LSHIFT,  DIK_RSHIFT,  DIK_LMENU,   DIK_TAB,   DIK_UP,
    DIK_DOWN,   DIK_LEFT,  DIK_RIGHT,    DIK_A,       DIK_C,       DIK_E,       DIK_H,     DIK_N,
    DIK_X,      DIK_END,   DIK_NUMPAD2,  DIK_NUMPAD4, DIK_NUMPAD6, DIK_NUMPAD8, DIK_ESCAPE};
constexpr int kPlayKeys = sizeof(kanPlayKey) / sizeof(kanPlayKey[0]);

// The frame play can begin at with Return pressed on the logo and on the title.
constexpr int kPlayStart = 310;

void WritePicture(const fs::path& path, int nW, int nH, BYTE bColour) {
    PALENTRY aPal[256];
    for (int i = 0; i < 256; ++i)
        aPal[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    std::vector<BYTE> pixels(static_cast<size_t>(nW) * nH, bColour);
    for (int i = 0; i < nW; ++i)
        pixels[i] = 0; // a see-through top row
    std::string sError;
    if (!WritePngIndexed(path.string(), nW, nH, pixels.data(), aPal, sError, 0))
        abort();
}

void WriteText(const fs::path& path, const std::string& s) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        abort();
    fwrite(s.data(), 1, s.size(), f);
    fclose(f);
}

std::string Animations(const char* pszSprites, int nCount, int nFrames) {
    std::string s = std::string("pack animations\nsprites ") + pszSprites + "\n";
    for (int k = 0; k < nCount; ++k) {
        s += "animation a" + std::to_string(k) + " ticks=" + std::to_string(1 + k % 2) + "\n";
        for (int f = 0; f < nFrames; ++f)
            s += "frame" + std::string(f == 0 && k % 5 == 1 ? " sound=Hit.wav" : "") + "\npiece " +
                 std::to_string(f % 2) + " x=" + std::to_string(f - 1) + "\n";
    }
    return s;
}

// The data folder of the play target, built once: the stage test data, packs for a hero, an
// enemy, shots and faces, and the base script.
const std::string& PlayData() {
    static const std::string sData = [] {
        fs::path src = fs::path(Dir()) / "play-src";
        fs::path out = fs::path(Dir()) / "play";
        std::error_code ec;
        fs::remove_all(src, ec);
        fs::create_directories(src);
        for (const auto& e :
             fs::directory_iterator(std::string(QUILL_SOURCE_DIR) + "/tests/data/stage"))
            if (e.path().extension() != ".qs")
                fs::copy(e.path(), src / e.path().filename(), fs::copy_options::recursive);
        // The files the game itself asks for: the tally's song, the scene colours, the charge
        // sound.
        fs::copy(src / "End.Mid", src / "Clear.Mid");
        fs::copy(src / "Stage1.RGB.png", src / "Lumorian.RGB.png");
        fs::copy(src / "wave" / "Hit.wav", src / "wave" / "Vantre 기모으기.wav");
        WritePicture(src / "body.png", 16, 10, 200);
        WritePicture(src / "small.png", 4, 4, 150);
        WritePicture(src / "face.png", 24, 24, 90);
        WriteText(src / "Hero.Spr.manifest",
                  "pack sprites\nsprite body body.png\nsprite small small.png\n");
        WriteText(src / "Hero.Ani.manifest",
                  Animations("Hero.Spr.manifest", 29, 3) + "hit 1 0 0 3 3\n");
        WriteText(src / "Foe.Spr.manifest",
                  "pack sprites\nsprite body body.png\nsprite small small.png\n");
        WriteText(src / "Foe.Ani.manifest", Animations("Foe.Spr.manifest", 20, 2));
        WriteText(src / "Com.Spr.manifest",
                  "pack sprites\nsprite s small.png\nsprite b body.png\n");
        WriteText(src / "Com.Ani.manifest", Animations("Com.Spr.manifest", 12, 2));
        std::string sLand = "pack sprites\n";
        for (int i = 0; i < 12; ++i)
            sLand += "sprite p" + std::to_string(i) +
                     (i % 3 == 0   ? " pics/sky.png\n"
                      : i % 3 == 1 ? " pics/hills.png\n"
                                   : " pics/tree.png\n");
        WriteText(src / "Land.Tdp.manifest", sLand);
        WriteText(src / "Face.Spr.manifest",
                  "pack sprites\nsprite f face.png\nsprite g face.png\n");
        std::string sBase = kPlayBase;
        for (int i = 0; i < kPlayEntries; ++i) {
            std::string sMark = "@" + std::to_string(i) + "\n";
            sBase.replace(sBase.find(sMark), sMark.size(), "\n");
        }
        WriteText(src / "play.qs", sBase);
        std::vector<std::string> args = {"data", "build", src.string(), out.string()};
        std::vector<char*> argv;
        for (auto& s : args)
            argv.push_back(&s[0]);
        argv.push_back(nullptr);
        if (QuillData(static_cast<int>(args.size()), argv.data()) != 0)
            abort(); // the data set itself must build
        // The demo game's file names, for seeds made from its scripts: the same small packs,
        // songs, colours and sounds under those names.
        const std::pair<const char*, const char*> aAlias[] = {
            {"Zanbel.Tdp", "Hero.Spr"},
            {"ZanbelAni.Tdp", "Hero.Ani"},
            {"Bat.Tdp", "Foe.Spr"},
            {"BatAni.Tdp", "Foe.Ani"},
            {"Slime.Tdp", "Foe.Spr"},
            {"SlimeAni.Tdp", "Foe.Ani"},
            {"Boss.Tdp", "Foe.Spr"},
            {"BossAni.Tdp", "Foe.Ani"},
            {"Common.Tdp", "Com.Spr"},
            {"CommonAni.Tdp", "Com.Ani"},
            {"Faces.Tdp", "Face.Spr"},
            {"Scenes.Tdp", "Face.Spr"},
            {"Forest.Tdp", "Land.Tdp"},
            {"Coast.Tdp", "Land.Tdp"},
            {"Peaks.Tdp", "Land.Tdp"},
            {"ForestObj.Tdp", "Land.Tdp"},
            {"CoastObj.Tdp", "Land.Tdp"},
            {"PeaksObj.Tdp", "Land.Tdp"},
            {"Stage1.Mid", "Forest.Mid"},
            {"Stage2.Mid", "Forest.Mid"},
            {"Stage3.Mid", "Forest.Mid"},
            {"Stage2.RGB", "Stage1.RGB"},
            {"Stage3.RGB", "Stage1.RGB"},
            {"wave/Blip.wav", "wave/Hit.wav"},
            {"wave/Boom.wav", "wave/Hit.wav"},
            {"wave/Shot.wav", "wave/Hit.wav"},
            {"wave/Slash.wav", "wave/Hit.wav"},
            {"wave/Whoosh.wav", "wave/Hit.wav"},
        };
        for (const auto& a : aAlias)
            fs::copy(out / a.second, out / a.first, fs::copy_options::overwrite_existing);
        return out.string();
    }();
    return sData;
}

} // namespace

int FuzzScriptPlay(const uint8_t* p, size_t n) {
    const std::string& sData = PlayData();
    READER r{p, n};
    // Frames: the logo, the title, then 300 to 1500 frames of play (the second stage begins
    // after about 1000).
    int nFrames = kPlayStart + 300 + static_cast<int>(r.Byte() % 16) * 80;
    std::vector<KEYCHANGE> keys = {{1, DIK_RETURN, true},
                                   {5, DIK_RETURN, false},
                                   {300, DIK_RETURN, true},
                                   {305, DIK_RETURN, false}};
    int nKeys = static_cast<int>(r.Byte() % 32);
    int nAt = kPlayStart;
    for (int i = 0; i < nKeys; ++i) {
        nAt += static_cast<int>(r.Byte());
        unsigned c = r.Byte();
        keys.push_back({nAt, kanPlayKey[(c >> 1) % kPlayKeys], (c & 1) != 0});
    }
    std::vector<std::string> aAdded(kPlayEntries);
    while (r.More()) {
        int nEntry = static_cast<int>(r.Byte() % kPlayEntries);
        aAdded[nEntry] += "    " + PlayCommand(r) + "\n";
    }
    std::string sSource = kPlayBase;
    for (int i = 0; i < kPlayEntries; ++i) {
        std::string sMark = "@" + std::to_string(i) + "\n";
        sSource.replace(sSource.find(sMark), sMark.size(), aAdded[i]);
    }
    QSOUTPUT out;
    std::vector<std::string> errors;
    if (!CompileQs({{sData + "/play.qs", sSource}}, out, errors)) {
        for (const auto& s : errors)
            fprintf(stderr, "%s\n", s.c_str());
        abort(); // every generated command is a word statement: the source always compiles
    }
    WriteText(sData + "/Kipo.O", out.sObject);
    WriteText(sData + "/Kipo.KWI", out.sKeywords);

    char aCwd[4096];
    if (!getcwd(aCwd, sizeof(aCwd)) || chdir(sData.c_str()) != 0)
        abort();
    ResetDataPathCache();
    const DISPLAYPROFILE* pOldProfile = gpProfile;
    CleanSlate();
    gpProfile = &gProfile640;
    headless::Reset(1000 + static_cast<DWORD>(n));
    headless::SetInput(keys);
    headless::SetFrameLimit(nFrames);
    int nExit = WinMain(nullptr, nullptr, "", 1);
    int nWorked = headless::WorkedFrames();
    static int nRun = 0;
    if (getenv("QUILL_FUZZ_VERBOSE")) {
        fprintf(stderr, "run %d: ", ++nRun);
        // What the run did, for a look at a single input.
        fprintf(stderr, "exit %d after %d of %d frames\n", nExit, nWorked, nFrames);
        for (const auto& e : headless::Events())
            fprintf(stderr, "%s\n", e.c_str());
    }
    CleanSlate(); // WinMain closed and freed its game; its globals go back too
    gpProfile = pOldProfile;
    if (chdir(aCwd) != 0)
        abort();
    ResetDataPathCache();
    if (nWorked > nFrames)
        abort(); // the frame limit ends every run
    return nExit == 0 && nWorked == nFrames;
}

std::vector<std::string> ScriptPlaySeeds(const std::string& sDataDir) {
    std::vector<std::string> seeds;
    CKWI play; // the play target's own table, of its base script
    if (!play.Load((PlayData() + "/Kipo.KWI").c_str()))
        return seeds;
    CKWI table;
    std::string sObject;
    {
        FILE* f = fopen((sDataDir + "/Kipo.O").c_str(), "rb");
        if (!f || !table.Load((sDataDir + "/Kipo.KWI").c_str())) {
            if (f)
                fclose(f);
            return seeds;
        }
        char a[4096];
        size_t nRead;
        while ((nRead = fread(a, 1, sizeof(a), f)) > 0)
            sObject.append(a, nRead);
        fclose(f);
    }
    auto U32At = [&](size_t i) {
        uint32_t v = 0;
        for (int b = 0; b < 4 && i + b < sObject.size(); ++b)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(sObject[i + b])) << (8 * b);
        return v;
    };
    // The stages in the order of their start entries; the first two take the play target's
    // two stages, each of the others is played as the first.
    std::vector<std::string> stages;
    for (int i = 0; i < table.nCount; ++i) {
        KWIENTRY* e = table.GetItem(i);
        std::string sName = e->pszName;
        const std::string sStart = ".\xBD\xC3\xC0\xDB"; // ".시작"
        if (e->nClass == 0 && sName.size() > sStart.size() &&
            sName.compare(sName.size() - sStart.size(), sStart.size(), sStart) == 0 &&
            sName.rfind("Zanbel.", 0) != 0)
            stages.push_back(sName.substr(0, sName.size() - sStart.size()));
    }
    for (size_t nFirst = 0; nFirst < stages.size(); ++nFirst) {
        std::string seed;
        seed += static_cast<char>(15); // the most frames
        // Keys: right held, a few swings and shots.
        const uint8_t aKeys[] = {6, 20, 21, 30, 2, 10, 3, 40, 4, 10, 5, 60, 20};
        seed.append(reinterpret_cast<const char*>(aKeys), sizeof(aKeys));
        for (int i = 0; i < table.nCount; ++i) {
            KWIENTRY* e = table.GetItem(i);
            if (e->nClass != 0)
                continue;
            std::string sName = e->pszName;
            int nRole = -1;
            if (sName == "Zanbel.\xC1\xD6\xC0\xCE\xB0\xF8\xBC\xB3\xC1\xA4") // 주인공설정
                nRole = 0;
            for (int k = 0; k < 2 && nRole < 0; ++k) {
                const std::string& sStage = stages[(nFirst + k) % stages.size()];
                if (sName.rfind(sStage + ".", 0) != 0)
                    continue;
                std::string sPart = sName.substr(sStage.size() + 1);
                if (sPart == "\xC0\xFB\xBC\xB3\xC1\xA4") // 적설정
                    nRole = k ? 10 : 2;
                else if (sPart == "\xBD\xC3\xC0\xDB") // 시작
                    nRole = k ? 11 : 3;
                else if (sPart == "\xB9\xDD\xBA\xB9") // 반복
                    nRole = k ? 12 : 4;
                else if (isdigit(static_cast<unsigned char>(sPart[0])))
                    nRole = k ? 13 + atoi(sPart.c_str()) % 2 : 5 + atoi(sPart.c_str()) % 3;
                else
                    nRole = k ? 15 : 8 + static_cast<int>(sPart.back()) % 2; // 끝N
            }
            if (nRole < 0)
                continue;
            size_t at = e->nValue + 4;
            if (at >= sObject.size())
                continue;
            at += 1 + static_cast<uint8_t>(sObject[at]);
            while (at + 4 <= sObject.size()) {
                uint32_t dw = U32At(at);
                WORDFIELDS f = SplitWord(dw);
                if (f.nKind == SCRIPT_KIND_END)
                    break;
                size_t nStart = at;
                at += 4;
                const MEMBERSPEC* pMember =
                    FindScriptMember(f.nClass, f.nKind == SCRIPT_KIND_PROPERTY, f.nMember);
                for (int a = 0; pMember && a < pMember->nArgs && at < sObject.size(); ++a)
                    at += pMember->aArg[a].bType == ARG_STRING
                              ? 1 + static_cast<uint8_t>(sObject[at])
                              : ScriptArgBytes(pMember->aArg[a].bType, 0);
                std::string sWord = sObject.substr(nStart, std::min(at, sObject.size()) - nStart);
                if (f.nClass == SCRIPT_CLASS_STAGE && f.nKind != SCRIPT_KIND_PROPERTY &&
                    f.nMember == STAGE_M_PUT_CHARACTER && sWord.size() > 6) {
                    // PutCharacter: the object field is the name's index in the play table.
                    std::string sName = sWord.substr(6, static_cast<uint8_t>(sWord[5]));
                    for (int k = 0; k < play.nCount; ++k)
                        if (sName == play.GetItem(k)->pszName) {
                            dw = ScriptWord(f.nKind, f.nClass, k, f.nMember);
                            for (int b = 0; b < 4; ++b)
                                sWord[b] = static_cast<char>(dw >> (8 * b));
                        }
                }
                seed += static_cast<char>(nRole);
                seed += sWord;
            }
        }
        seeds.push_back(seed);
    }
    return seeds;
}

// ---------------------------------------------------------------------------------------------
// The tools' readers and the remaining game readers.

namespace {

// Runs one of quill's commands in this process, its messages kept off the output.
int Quill(int (*fn)(int, char**), std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& s : args)
        argv.push_back(&s[0]);
    argv.push_back(nullptr);
    fflush(stderr);
    int nSaved = dup(2);
    FILE* pNull = fopen("/dev/null", "w");
    if (pNull) {
        dup2(fileno(pNull), 2);
        fclose(pNull);
    }
    int nResult = fn(static_cast<int>(args.size()), argv.data());
    fflush(stderr);
    if (nSaved >= 0) {
        dup2(nSaved, 2);
        close(nSaved);
    }
    return nResult;
}

std::string Text(const uint8_t* p, size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

// A folder of script sources for includes: a chain of 300 files each including the next, a
// pair including each other, and a file including itself.
const std::string& IncludeDir() {
    static const std::string sDir = [] {
        fs::path d = fs::path(Dir()) / "qs";
        fs::create_directories(d);
        for (int i = 0; i < 300; ++i)
            WriteText(d / ("d" + std::to_string(i) + ".qs"),
                      i + 1 < 300 ? "include \"d" + std::to_string(i + 1) + ".qs\";\n"
                                  : std::string("const 깊이 = 300;\n"));
        WriteText(d / "a.qs", "include \"b.qs\";\nconst 가 = 1;\n");
        WriteText(d / "b.qs", "include \"a.qs\";\nconst 나 = 가 + 1;\n");
        WriteText(d / "self.qs", "include \"self.qs\";\nentry Self { }\n");
        return d.string();
    }();
    return sDir;
}

} // namespace

int FuzzCompiler(const uint8_t* p, size_t n) {
    const std::string& sDir = IncludeDir();
    QSOUTPUT out;
    std::vector<std::string> errors;
    if (!CompileQs({{sDir + "/main.qs", Text(p, n)}}, out, errors))
        return 0;
    // What compiles must read back: the disassembler's source compiles to the same bytes.
    fs::path d = fs::path(Dir()) / "qs-out";
    fs::create_directories(d);
    WriteText(d / "Kipo.O", out.sObject);
    WriteText(d / "Kipo.KWI", out.sKeywords);
    std::string sSource, sError;
    if (!DisassembleQs(d.string(), sSource, sError)) {
        fprintf(stderr, "disassembly of compiled scripts failed: %s\n", sError.c_str());
        abort();
    }
    QSOUTPUT again;
    if (!CompileQs({{(d / "back.qs").string(), sSource}}, again, errors) ||
        again.sObject != out.sObject || again.sKeywords != out.sKeywords) {
        fprintf(stderr, "the disassembly does not compile back to the same bytes\n");
        abort();
    }
    return 1;
}

int FuzzDisasm(const uint8_t* p, size_t n) {
    // The first two bytes give the keyword table's length; the table, then the script file.
    size_t nKwi = n >= 2 ? std::min<size_t>(p[0] | p[1] << 8, n - 2) : 0;
    fs::path d = fs::path(Dir()) / "dis";
    fs::create_directories(d);
    WriteText(d / "Kipo.KWI", n >= 2 ? Text(p + 2, nKwi) : std::string());
    WriteText(d / "Kipo.O", n >= 2 ? Text(p + 2 + nKwi, n - 2 - nKwi) : Text(p, n));
    std::string sSource, sError;
    return DisassembleQs(d.string(), sSource, sError) ? 1 : 0;
}

int FuzzManifest(const uint8_t* p, size_t n) {
    MANIFEST m;
    std::string sError;
    return ParseManifest(IncludeDir() + "/fuzz.manifest", Text(p, n), m, sError) ? 1 : 0;
}

int FuzzKeyScript(const uint8_t* p, size_t n) {
    KEYSCRIPT keys;
    std::string sError;
    return ParseKeyScript(Text(p, n), keys, sError) ? 1 : 0;
}

int FuzzAniDecode(const uint8_t* p, size_t n) {
    // The first byte picks the decoder: even an animation, odd a hit-box table.
    if (!n)
        return 0;
    if (p[0] % 2 == 0) {
        PACKANI ani;
        std::string sError;
        if (!DecodeAni(p + 1, n - 1, ani, sError))
            return 0;
        std::vector<BYTE> again = EncodeAni(ani);
        PACKANI ani2;
        if (!DecodeAni(again.data(), again.size(), ani2, sError))
            abort(); // what was read must encode to bytes that read back
        return 1;
    }
    std::vector<HITBOX> boxes;
    std::string sError;
    return DecodeHitTable(p + 1, n - 1, boxes, sError) ? 1 : 0;
}

int FuzzPng(const uint8_t* p, size_t n) {
    std::string sPath = Put("Fuzz.png", p, n);
    PNGPICTURE picture;
    std::string sError;
    if (!ReadPng(sPath, picture, sError))
        return 0;
    size_t nRow = picture.bIndexed ? picture.nW : 4 * static_cast<size_t>(picture.nW);
    if (picture.aPixels.size() != nRow * picture.nH)
        abort(); // a picture read must hold all its pixels
    return 1;
}

int FuzzColorList(const uint8_t* p, size_t n) {
    std::string sPath = Put("colours.txt", p, n);
    std::string sOut = Dir() + "/colours.RGB";
    int bBuilt = Quill(QuillRgb, {"rgb", "build", sPath, "-o", sOut}) == 0;
    if (bBuilt) {
        CRGBMAP map;
        if (!map.Load(sOut.c_str()))
            abort(); // what rgb build writes the game must read
    }
    return bBuilt;
}

int FuzzFont(const uint8_t* p, size_t n) {
    // The first 8 bytes are the header; the rest of the input is the text drawn. Inputs of 8
    // bytes or more make a file of the font's size (glyphs from a fixed pattern); shorter ones
    // are the file as they are.
    std::vector<uint8_t> file(p, p + std::min<size_t>(n, kFontHeader));
    if (n >= kFontHeader)
        for (size_t i = file.size(); i < kFontFileSize; ++i)
            file.push_back(static_cast<uint8_t>(i * 37 >> 3));
    static std::string sPath = Dir() + "/Tavu.Fnt";
    Put("Tavu.Fnt", file.data(), file.size());
    setenv("QUILLOBAR_FONT", sPath.c_str(), 1);
    CFONT font;
    unsetenv("QUILLOBAR_FONT");
    std::string sText = n > kFontHeader ? Text(p + kFontHeader, n - kFontHeader) : "";
    CBMP& bmp = Drawing().bmp;
    font.SetBmp(&bmp);
    for (int x : {-20, 0, 100, 312})
        for (int y : {-17, -3, 0, 90, 190, 200})
            font.PutsOutLine(x, y, sText.c_str(), x & 1);
    return font.pGlyphs != nullptr;
}

int FuzzMidi(const uint8_t* p, size_t n) {
    MIDISONG song;
    std::string sError;
    if (!ReadMidi(p, n, song, sError))
        return 0;
    // Every track's end through the tempo map, as the length of a song is reckoned.
    for (const MIDITRACK& t : song.tracks)
        MidiMillis(song, t.nEnd);
    MidiMillis(song, song.EndTick());
    return 1;
}

namespace {

// Keyboard key names as the real backend's library spells them (matched in any letter case):
// letters, digits and the named keys of the documented example; a key's code is its place here.
const std::vector<std::string>& KeyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (char c = 'A'; c <= 'Z'; ++c)
            v.emplace_back(1, c);
        for (char c = '0'; c <= '9'; ++c)
            v.emplace_back(1, c);
        for (const char* psz :
             {"Return",   "Escape", "Space",     "Tab",        "Left",       "Right",
              "Up",       "Down",   "Left Ctrl", "Right Ctrl", "Left Shift", "Right Shift",
              "Left Alt", "End",    "Keypad 0",  "Keypad 2",   "Keypad 4",   "Keypad 6",
              "Keypad 8", "F1",     "F11"})
            v.emplace_back(psz);
        return v;
    }();
    return names;
}

int FuzzKeyByName(const char* pszName) {
    const std::vector<std::string>& v = KeyNames();
    for (size_t i = 0; i < v.size(); ++i)
        if (strcasecmp(v[i].c_str(), pszName) == 0)
            return static_cast<int>(i);
    return -1;
}

// The pad buttons by their names, in the library's order; the triggers follow them.
const char* const kapszPadButton[] = {"a",
                                      "b",
                                      "x",
                                      "y",
                                      "back",
                                      "guide",
                                      "start",
                                      "leftstick",
                                      "rightstick",
                                      "leftshoulder",
                                      "rightshoulder",
                                      "dpup",
                                      "dpdown",
                                      "dpleft",
                                      "dpright"};
constexpr int kPadButtons = sizeof(kapszPadButton) / sizeof(kapszPadButton[0]);

int FuzzPadButtonByName(const char* pszName) {
    for (int i = 0; i < kPadButtons; ++i)
        if (strcasecmp(kapszPadButton[i], pszName) == 0)
            return i;
    return -1;
}

bool GameKeyOrNone(int n) {
    return n == -1 || KeyNameByCode(n) != nullptr;
}

} // namespace

int FuzzSettings(const uint8_t* p, size_t n) {
    const SETTINGNAMES names = {FuzzKeyByName, FuzzPadButtonByName, FuzzKeyByName("F11"),
                                kPadButtons, kPadButtons + 1};
    // The defaults: Return, Left and Left Ctrl give their game keys, the d-pad the arrows.
    SETTINGSFILE s;
    s.anKeyDik.assign(KeyNames().size(), -1);
    s.anKeyDik[FuzzKeyByName("Return")] = DIK_RETURN;
    s.anKeyDik[FuzzKeyByName("Left")] = DIK_LEFT;
    s.anKeyDik[FuzzKeyByName("Left Ctrl")] = DIK_LCONTROL;
    s.aPadDiks.assign(kPadButtons + 2, {});
    s.aPadDiks[FuzzPadButtonByName("dpleft")] = {DIK_LEFT};
    s.aPadDiks[kPadButtons] = {DIK_C, DIK_X};
    std::string sText = Text(p, n);
    std::vector<SETTINGERROR> errors = ReadSettingsText(sText, names, s);
    // Whatever the text, the settings stay in their ranges and the reports in line order.
    long nLines =
        std::count(sText.begin(), sText.end(), '\n') + (!sText.empty() && sText.back() != '\n');
    int nLast = 0;
    for (const SETTINGERROR& e : errors) {
        if (e.nLine <= nLast || e.nLine > nLines || e.sText.empty())
            abort();
        nLast = e.nLine;
    }
    if (s.nMusicVolume < 0 || s.nMusicVolume > 100 || s.nEffectVolume < 0 || s.nEffectVolume > 100)
        abort();
    if ((s.nWinW || s.nWinH) &&
        (s.nWinW < 64 || s.nWinW > 16384 || s.nWinH < 48 || s.nWinH > 16384))
        abort();
    if (s.anKeyDik.size() != KeyNames().size() || s.aPadDiks.size() != kPadButtons + 2u ||
        s.anKeyDik[names.nFullScreenKey] != -1)
        abort();
    for (short d : s.anKeyDik)
        if (!GameKeyOrNone(d))
            abort();
    for (const auto& v : s.aPadDiks)
        for (int d : v)
            if (d < 0 || !GameKeyOrNone(d))
                abort();
    return errors.empty() ? 1 : 0;
}

FUZZTARGET FuzzTargetByName(const std::string& sName) {
    struct {
        const char* pszName;
        FUZZTARGET fn;
    } const aTargets[] = {
        {"keyword-table", FuzzKeywordTable},
        {"script-run", FuzzScriptRun},
        {"pack", FuzzPack},
        {"animation", FuzzAnimation},
        {"sprite", FuzzSprite},
        {"pcx", FuzzPcx},
        {"color-map", FuzzColorMap},
        {"script-play", FuzzScriptPlay},
        {"compiler", FuzzCompiler},
        {"disasm", FuzzDisasm},
        {"manifest", FuzzManifest},
        {"key-script", FuzzKeyScript},
        {"ani-decode", FuzzAniDecode},
        {"png", FuzzPng},
        {"color-list", FuzzColorList},
        {"font", FuzzFont},
        {"midi", FuzzMidi},
        {"settings", FuzzSettings},
    };
    for (const auto& t : aTargets)
        if (sName == t.pszName)
            return t.fn;
    return nullptr;
}
