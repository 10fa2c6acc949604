#include "check.h"

#include "../platform/codepage.h"
#include "../platform/core/backend.h"
#include "../platform/headless/headless.h"
#include "../platform/pack.h"
#include "../platform/core/sprite.h"
#include "../script/members.h"
#include "../script/word.h"
#include "../sprite/ani.h"
#include "../sprite/aniframe.h"
#include "../sprite/anipack.h"
#include "../sprite/anipiece.h"
#include "paths.h"
#include "qs_compiler.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace {

// Files the game reads whatever the scripts say.
const char* const kapszEngineFiles[] = {"Kipo.KWI", "Kipo.O", "Lumorian.Tdp", "Lumorian.RGB",
                                        "Stage1.RGB", "TavuLogo.Plt", "Title.Plt", "GameOver.Plt",
                                        "GameOver.Mid", "Open.Mid",
                                        // the hero's charge sound, "wave\Vantre 기모으기.wav"
                                        "wave\\Vantre \xB1\xE2\xB8\xF0\xC0\xB8\xB1\xE2.wav"};
// Pictures 0 to 21 of the main pack: logo, title, game over, status display, digits, tally.
const int kMainPictures = 22;

// Entries the game runs at start-up.
const char* const kapszEngineEntries[] = {"Zanbel.주인공설정", "Zanbel.시작"};

const char kLineTableHead[] = "quill line table 1";

const int kEnemyAnis = 20;     // animation slots of an enemy definition
const int kCommonAnis = 50;    // animation slots of the common shot pack
const int kCharacterAnis = 50; // animation slots of a character
const int kHeroAnis = 29;      // the hero shows animations 0 to 28 ...
const int kHeroUnused = 25;    // ... but 25
const int kEnemyDefs = 20;
const int kCharacters = 5;
const int kPrograms = 10;
const int kProgramEntries = 50;
const int kShotTypes = 10;
const int kStages = 20;
const int kLayers = 10;
const long kLongestWait = 65535; // start delays are held in 16 bits
const int kRandomAbove = 1000;   // programme numbers above it are drawn at random

struct WHERE {
    std::string sFile;
    int nLine = 0; // 0: the file alone
};

std::string At(const WHERE& w) {
    return w.nLine > 0 ? w.sFile + ":" + std::to_string(w.nLine) : w.sFile;
}

std::string Quote(const std::string& sCp949) {
    return "\"" + Cp949ToUtf8(sCp949) + "\"";
}

std::string Range(int nCount) {
    return std::to_string(nCount) + " (0 to " + std::to_string(nCount - 1) + ")";
}

// One argument behind an instruction word, as the game reads it.
struct ARGVALUE {
    bool bText = false;
    long n = 0;
    std::string s; // code page 949
    WHERE at;
};

// One instruction word of an entry that the game dispatches to a class handler.
struct CALL {
    std::string sEntry; // UTF-8
    int nClass = 0;     // SCRIPT_CLASS_*
    int nObject = 0;
    const MEMBERSPEC* pMember = nullptr;
    std::vector<ARGVALUE> args;
    WHERE at;
    std::string sWhat; // "object.member" as the messages name it

    bool Is(int nC, bool bProperty, int nNumber) const {
        return nClass == nC && pMember && (pMember->bProperty != 0) == bProperty &&
               pMember->nNumber == nNumber;
    }
    long N(size_t i) const { return i < args.size() ? args[i].n : 0; }
    const std::string& S(size_t i) const {
        static const std::string kNone;
        return i < args.size() ? args[i].s : kNone;
    }
    const WHERE& ArgAt(size_t i) const { return i < args.size() ? args[i].at : at; }
};

struct SCRIPTS {
    std::map<std::string, WHERE> entries; // UTF-8 name -> where it is written
    std::vector<CALL> calls;              // in the order of the file
};

// The compiled script and its keyword table, as bytes.
struct COMPILED {
    std::string sObject;
    std::string sKeywords;
    std::map<unsigned, WHERE> lines; // offset -> where the bytes from there on were written
    std::string sObjectName;         // "Kipo.O" as messages name it without a line table
};

DWORD Le(const std::string& s, size_t n, int nBytes) {
    DWORD dw = 0;
    for (int i = nBytes - 1; i >= 0; --i)
        dw = dw << 8 | static_cast<BYTE>(s[n + static_cast<size_t>(i)]);
    return dw;
}

WHERE WhereIs(const COMPILED& c, size_t nOffset) {
    auto it = c.lines.upper_bound(static_cast<unsigned>(nOffset));
    if (it == c.lines.begin())
        return {c.sObjectName, 0};
    return std::prev(it)->second;
}

struct KEYWORD {
    std::string sName; // code page 949
    short nClass;
    DWORD nValue;
};

// The keyword table's records; false when the game could not load it.
bool ReadKeywords(const std::string& s, std::vector<KEYWORD>& out) {
    const size_t kRecord = 23;
    if (s.size() < 8)
        return false;
    size_t nCount = Le(s, 0, 4), nPool = Le(s, 4, 4);
    if (nCount > 0x7FFFFFFF || nPool > 0x7FFFFFFF || 8 + nPool + nCount * kRecord > s.size())
        return false;
    const std::string sPool = s.substr(8, nPool);
    for (size_t i = 0; i < nCount; ++i) {
        size_t r = 8 + nPool + i * kRecord;
        size_t nName = Le(s, r, 4);
        size_t nEnd = nName < sPool.size() ? sPool.find('\0', nName) : std::string::npos;
        if (nEnd == std::string::npos)
            return false;
        out.push_back({sPool.substr(nName, nEnd - nName),
                       static_cast<short>(static_cast<WORD>(Le(s, r + 13, 2))), Le(s, r + 15, 4)});
    }
    return true;
}

// Every entry of the compiled script, word by word, as the game runs it: a word of one of the
// four classes reads the arguments its member has; any other word reads none.
bool ReadScripts(const COMPILED& c, SCRIPTS& scripts) {
    std::vector<KEYWORD> keywords;
    if (!ReadKeywords(c.sKeywords, keywords))
        return false;
    const std::string& o = c.sObject;
    std::map<int, const CLASSSPEC*> classes; // class id -> class
    for (const auto& cl : gaScriptClass)
        for (const auto& k : keywords)
            if (k.sName == cl.pszCp949) {
                classes.emplace(k.nClass, &cl);
                break;
            }
    std::map<std::pair<int, int>, std::string> names; // class, object -> UTF-8 name
    for (const auto& k : keywords) {
        auto it = classes.find(k.nClass);
        if (it != classes.end() && k.sName != it->second->pszCp949)
            names.emplace(std::make_pair(it->second->nId, static_cast<int>(k.nValue)),
                          Cp949ToUtf8(k.sName));
    }
    // An entry is a record whose value is the offset of a header word carrying its name.
    std::map<size_t, std::string> entries; // offset -> UTF-8 name
    for (const auto& k : keywords) {
        size_t n = k.nValue;
        if (n > o.size() || o.size() - n < 5 ||
            GetWordField(kWordKind, Le(o, n, 4)) != SCRIPT_KIND_HEADER)
            continue;
        size_t nLen = static_cast<BYTE>(o[n + 4]);
        if (o.size() - n - 5 >= nLen && o.compare(n + 5, nLen, k.sName) == 0)
            entries.emplace(n, Cp949ToUtf8(k.sName));
    }
    for (const auto& e : entries) {
        scripts.entries.emplace(e.second, WhereIs(c, e.first));
        size_t n = e.first + 5 + static_cast<BYTE>(o[e.first + 4]);
        while (o.size() - n >= 4) {
            CALL call;
            call.at = WhereIs(c, n);
            WORDFIELDS f = SplitWord(Le(o, n, 4));
            n += 4;
            if (f.nKind == SCRIPT_KIND_END)
                break;
            auto cl = classes.find(f.nClass);
            if (cl == classes.end())
                continue;
            call.sEntry = e.second;
            call.nClass = cl->second->nId;
            call.nObject = f.nObject;
            call.pMember =
                FindScriptMember(call.nClass, f.nKind == SCRIPT_KIND_PROPERTY, f.nMember);
            if (!call.pMember)
                continue;
            bool bWhole = true;
            for (int i = 0; i < call.pMember->nArgs && bWhole; ++i) {
                const BYTE bType = call.pMember->aArg[i].bType;
                const size_t nSize = bType == ARG_SHORT ? 2 : bType == ARG_LONG ? 4 : 1;
                bWhole = o.size() - n >= nSize;
                if (!bWhole)
                    break;
                ARGVALUE a;
                a.at = WhereIs(c, n);
                DWORD dw = Le(o, n, static_cast<int>(nSize));
                n += nSize;
                if (bType == ARG_STRING) {
                    bWhole = o.size() - n >= dw;
                    a.bText = true;
                    a.s = o.substr(n, bWhole ? dw : 0);
                    n += dw;
                } else {
                    // Signed, as the handlers read it.
                    const int nShift = 32 - 8 * static_cast<int>(nSize);
                    a.n = static_cast<int32_t>(dw << nShift) >> nShift;
                }
                call.args.push_back(a);
            }
            if (!bWhole)
                break;
            auto nm = names.find({call.nClass, call.nObject});
            std::string sObject = nm != names.end() ? nm->second
                                                    : std::string(cl->second->pszKorean) + "[" +
                                                          std::to_string(call.nObject) + "]";
            if (call.nClass == SCRIPT_CLASS_STAGE || call.nClass == SCRIPT_CLASS_DIALOG)
                sObject = cl->second->pszKorean;
            call.sWhat = sObject + "." + call.pMember->pszKorean;
            scripts.calls.push_back(std::move(call));
        }
    }
    return true;
}

bool ReadFileBytes(const std::string& sPath, std::string& s) {
    std::vector<BYTE> data;
    std::string sReason;
    if (!ReadInputFile(sPath, data, size_t(1) << 30, sReason))
        return false;
    s.assign(data.begin(), data.end());
    return true;
}

// The line table beside the compiled files: what it says, or nothing when it is missing or
// does not read.
std::map<unsigned, WHERE> ReadLines(const std::string& sPath) {
    std::map<unsigned, WHERE> lines;
    std::ifstream in(sPath, std::ios::binary);
    std::string sLine;
    if (!in || !std::getline(in, sLine) || sLine != kLineTableHead)
        return lines;
    std::vector<std::string> files;
    while (std::getline(in, sLine)) {
        if (sLine.rfind("file ", 0) == 0) {
            files.push_back(sLine.substr(5));
            continue;
        }
        std::istringstream ss(sLine);
        unsigned nOffset = 0;
        size_t nFile = 0;
        int nLine = 0;
        if (!(ss >> nOffset >> nFile >> nLine) || nFile >= files.size())
            return {};
        lines[nOffset] = {files[nFile], nLine};
    }
    return lines;
}

class CHECKER {
  public:
    explicit CHECKER(CHECKRESULT& r) : result(r) {}

    void Error(const std::string& sWhere, const std::string& sWhat) {
        result.messages.push_back(sWhere + ": error: " + sWhat);
        result.nErrors += 1;
    }
    // A message already in the form "file:line: error: ...".
    void Error(const std::string& sMessage) {
        result.messages.push_back(sMessage);
        result.nErrors += 1;
    }
    void Warning(const std::string& sWhere, const std::string& sWhat) {
        result.messages.push_back(sWhere + ": warning: " + sWhat);
        result.nWarnings += 1;
    }

  private:
    CHECKRESULT& result;
};

bool Present(const std::string& sCp949) {
    return !ResolveDataPath(sCp949.c_str()).empty();
}

// An animation pack loaded with its sprite pack as a character, an enemy or the pack table
// loads it: the frame sounds that fail to open (UTF-8, as the data writes them) and the first
// piece of each animation whose sprite has no box in the hit table.
struct LOADEDPACK {
    std::vector<std::string> missingSounds;
    int nHitBoxes = 0;
    struct OUTSIDE {
        int nAni, nFrame, nPiece, nSpr;
    };
    std::vector<OUTSIDE> outside;
};

LOADEDPACK LoadPack(const std::string& sSprites, const std::string& sAnis, int nSlots) {
    LOADEDPACK loaded;
    std::vector<std::string>& missing = loaded.missingSounds;
    headless::SetEventSink([&](const std::string& sLine) {
        const std::string kName = "\"name\":\"";
        if (sLine.find("\"open-failed\"") == std::string::npos)
            return;
        size_t n = sLine.find(kName);
        if (n == std::string::npos)
            return;
        std::string sName;
        for (size_t i = n + kName.size(); i < sLine.size() && sLine[i] != '"'; ++i) {
            if (sLine[i] == '\\' && i + 1 < sLine.size())
                ++i;
            sName += sLine[i];
        }
        if (std::find(missing.begin(), missing.end(), sName) == missing.end())
            missing.push_back(sName);
    });
    CTDPL sprites;
    sprites.Open(sSprites.c_str());
    CTDPL* pAniPack = nullptr;
    std::vector<CANI*> anis(static_cast<size_t>(nSlots), nullptr);
    HITTABLE* pHitTable = nullptr;
    LoadAniPack(sAnis.c_str(), pAniPack, &sprites, anis.data(), nSlots, pHitTable);
    headless::SetEventSink(nullptr);
    loaded.nHitBoxes = pHitTable ? pHitTable->nCount : 0;
    // Piece 0 of a frame is the body's or the shot's box, piece 1 the blade's.
    for (int i = 0; i < nSlots; ++i) {
        const CANI* p = anis[static_cast<size_t>(i)];
        bool bFound = false;
        for (int f = 0; p && p->ppFrame && f < p->nFrame && !bFound; ++f) {
            const CANIFRAME* pFrame = p->ppFrame[f];
            for (int k = 0; pFrame && k < 2 && k < pFrame->nPiece && !bFound; ++k) {
                const CANIPIECE* pPiece = pFrame->apPiece[k];
                if (pPiece && pHitTable && !pHitTable->Get(pPiece->nSpr)) {
                    loaded.outside.push_back({i, f, k, pPiece->nSpr});
                    bFound = true;
                }
            }
        }
    }
    for (CANI* p : anis) {
        if (p) {
            p->Release();
            delete p;
        }
    }
    delete pHitTable;
    delete pAniPack;
    return loaded;
}

// The stage an entry belongs to: its name up to the last full stop.
std::string StageOf(const std::string& sEntry) {
    size_t n = sEntry.rfind('.');
    return n == std::string::npos ? std::string() : sEntry.substr(0, n);
}

// The number of animations an animation pack gives (its entries but the last, the hit table,
// up to the slots), or -1 when the folder has no such pack.
int AnimationsOf(const std::string& sPack, int nSlots) {
    CTDPL pack;
    if (!Present(sPack) || !pack.Open(sPack.c_str()))
        return -1;
    return std::min(std::max(pack.GetTDN() - 1, 0), nSlots);
}

// Members that name data files: how many leading arguments are file names, and whether a name
// starting with '.' is a command rather than a file.
struct FILEMEMBER {
    int nClass;
    int nMember;
    int nFiles;
    bool bDotStops;
    bool bPacks = true; // the files are packs
};
const FILEMEMBER kaFileMembers[] = {
    {SCRIPT_CLASS_STAGE, STAGE_M_OPEN_LAYER_PACK, 1, false},
    {SCRIPT_CLASS_STAGE, STAGE_M_OPEN_SPRITE_PACK, 1, false},
    {SCRIPT_CLASS_STAGE, STAGE_M_MUSIC, 1, true, false},
    {SCRIPT_CLASS_STAGE, STAGE_M_COLOR_MAP, 1, false, false},
    {SCRIPT_CLASS_STAGE, STAGE_M_SHOT_PICTURES, 2, false},
    {SCRIPT_CLASS_DIALOG, DIALOG_M_OPEN_FACE_PACK, 1, false},
    {SCRIPT_CLASS_DIALOG, DIALOG_M_OPEN_SCENE_PACK, 1, false},
    {SCRIPT_CLASS_DIALOG, DIALOG_M_MUSIC, 1, true, false},
    {SCRIPT_CLASS_ENEMY, ENEMY_M_LOAD_PACKS, 2, false},
    {SCRIPT_CLASS_CHARACTER, CHARACTER_M_LOAD_PACKS, 2, false},
};

// Enemy properties naming an animation, and whether -1 (none) is allowed.
struct ANIPROP {
    int nMember;
    bool bNoneOk;
};
const ANIPROP kaEnemyAnis[] = {
    {ENEMY_P_ANI_WAIT, false}, {ENEMY_P_ANI_MOVE, false}, {ENEMY_P_ANI_FIRE, false},
    {ENEMY_P_ANI_HIT, false},  {ENEMY_P_ANI_DIE, false},  {ENEMY_P_ANI_LEFT, true},
    {ENEMY_P_ANI_DIR1, true},  {ENEMY_P_ANI_DIR2, true},  {ENEMY_P_ANI_RIGHT, true},
};

// Enemy methods that append an entry to the programme being written.
const int kaProgramMembers[] = {
    ENEMY_M_SPEED, ENEMY_M_MOVE,         ENEMY_M_GO_TO, ENEMY_M_CHASE,   ENEMY_M_DASH,
    ENEMY_M_WAIT,  ENEMY_M_MELEE_ATTACK, ENEMY_M_FIRE,  ENEMY_M_RESTART, ENEMY_M_SWITCH_LIST};

bool IsProgramEntry(const CALL& c) {
    for (int n : kaProgramMembers)
        if (c.Is(SCRIPT_CLASS_ENEMY, false, n))
            return true;
    return false;
}

// The values the game refuses (errors: the command fails or does nothing) or holds to a limit
// (warnings), one call at a time.
void CheckValues(const SCRIPTS& s, CHECKER& check) {
    // Programmes begun and shot types set, by stage and enemy definition. A stage that creates
    // a definition has only what its own entries give it; one that does not runs on what some
    // other stage made.
    std::set<std::pair<std::string, int>> created;
    std::set<std::tuple<std::string, int, long>> programs, shotTypes;
    for (const auto& c : s.calls) {
        const std::string sStage = StageOf(c.sEntry);
        if (c.Is(SCRIPT_CLASS_ENEMY, false, ENEMY_M_CREATE))
            created.insert({sStage, c.nObject});
        if (c.Is(SCRIPT_CLASS_ENEMY, false, ENEMY_M_BEGIN_LIST))
            programs.insert({sStage, c.nObject, c.N(0)});
        if (c.Is(SCRIPT_CLASS_ENEMY, false, ENEMY_M_SHOT_TYPE))
            shotTypes.insert({sStage, c.nObject, c.N(0)});
    }
    auto Has = [&](const std::set<std::tuple<std::string, int, long>>& set, const CALL& c, long n) {
        const std::string sStage = StageOf(c.sEntry);
        if (created.count({sStage, c.nObject}))
            return set.count({sStage, c.nObject, n}) > 0;
        for (const auto& t : set)
            if (std::get<1>(t) == c.nObject && std::get<2>(t) == n)
                return true;
        return false;
    };
    std::map<int, std::pair<long, int>> open; // definition -> programme written, its entries
    for (const auto& c : s.calls) {
        const std::string& w = c.sWhat;
        if (c.nClass == SCRIPT_CLASS_STAGE) {
            switch (c.pMember->nNumber) {
            case STAGE_M_SET_STAGE:
                if (c.N(0) < 0 || c.N(0) >= kStages)
                    check.Error(At(c.ArgAt(0)), w + ": the stage list has no entry " +
                                                    std::to_string(c.N(0)) + " (0 to 19)");
                if (c.S(1).size() >= 32)
                    check.Error(At(c.ArgAt(1)), w + ": the stage name " + Quote(c.S(1)) +
                                                    " is longer than 31 bytes");
                break;
            case STAGE_M_SET_LAYER_PICTURE:
            case STAGE_M_SET_LAYER_MOTION:
                if (c.N(0) < 0 || c.N(0) >= kLayers)
                    check.Error(At(c.ArgAt(0)),
                                w + ": there is no layer " + std::to_string(c.N(0)) + " (0 to 9)");
                if (c.pMember->nNumber == STAGE_M_SET_LAYER_MOTION && c.N(3) == 0)
                    check.Error(At(c.ArgAt(3)), w + ": a layer's scale cannot be 0");
                break;
            case STAGE_M_PUT_CHARACTER:
            case STAGE_M_PLACE_CHARACTER:
                if (c.N(0) != 0 && c.N(0) != 1)
                    check.Error(At(c.ArgAt(0)), w + ": there is no active character slot " +
                                                    std::to_string(c.N(0)) + " (0 and 1)");
                break;
            case STAGE_M_DECORATE:
                if (c.N(0) >= kLayers)
                    check.Error(At(c.ArgAt(0)), w + ": there is no layer " +
                                                    std::to_string(c.N(0)) +
                                                    " (0 to 9); nothing is placed");
                if (c.N(0) < -kLayers)
                    check.Warning(At(c.ArgAt(0)), w + ": layer " + std::to_string(c.N(0)) +
                                                      " draws layers 1 to " +
                                                      std::to_string(-c.N(0) - 1) +
                                                      "; the draws past layer 9 place nothing");
                break;
            case STAGE_M_COLOR_MAP:
                if (c.N(1) > 4)
                    check.Error(At(c.ArgAt(1)), w + ": there is no colour map slot " +
                                                    std::to_string(c.N(1)) + " (0 to 4)");
                break;
            case STAGE_M_FADE:
                if (c.N(0) < 0 || c.N(0) > 5)
                    check.Error(At(c.ArgAt(0)),
                                w + ": there is no fade " + std::to_string(c.N(0)) + " (0 to 5)");
                break;
            }
        }
        if (c.nClass == SCRIPT_CLASS_CHARACTER) {
            if (c.nObject >= kCharacters) {
                check.Error(At(c.at), w + ": there is no character " + std::to_string(c.nObject) +
                                          " (0 to 4); the game ignores the command");
                continue;
            }
            if (c.Is(SCRIPT_CLASS_CHARACTER, true, CHARACTER_P_NAME) && c.S(0).size() > 31)
                check.Warning(At(c.ArgAt(0)),
                              w + ": the name " + Quote(c.S(0)) + " is cut to 31 bytes");
        }
        if (c.nClass != SCRIPT_CLASS_ENEMY)
            continue;
        if (c.nObject >= kEnemyDefs) {
            check.Error(At(c.at), w + ": there is no enemy definition " +
                                      std::to_string(c.nObject) +
                                      " (0 to 19); the game ignores the command");
            continue;
        }
        if (c.Is(SCRIPT_CLASS_ENEMY, false, ENEMY_M_CREATE))
            open.erase(c.nObject);
        if (c.Is(SCRIPT_CLASS_ENEMY, false, ENEMY_M_BEGIN_LIST)) {
            if (c.N(0) < 0 || c.N(0) >= kPrograms) {
                check.Error(At(c.ArgAt(0)), w + ": there is no programme " +
                                                std::to_string(c.N(0)) +
                                                " (0 to 9); the entries after it are dropped");
                open.erase(c.nObject);
            } else {
                open[c.nObject] = {c.N(0), 0};
            }
        }
        if (IsProgramEntry(c)) {
            auto it = open.find(c.nObject);
            if (it != open.end() && ++it->second.second == kProgramEntries + 1)
                check.Error(At(c.at), w + ": programme " + std::to_string(it->second.first) +
                                          " already has 50 entries; this one is dropped");
        }
        if (c.Is(SCRIPT_CLASS_ENEMY, false, ENEMY_M_SHOT_TYPE) &&
            (c.N(0) < 0 || c.N(0) >= kShotTypes))
            check.Error(At(c.ArgAt(0)), w + ": there is no shot type " + std::to_string(c.N(0)) +
                                            " (0 to 9); the game ignores it");
        if (c.Is(SCRIPT_CLASS_ENEMY, false, ENEMY_M_FIRE) && !Has(shotTypes, c, c.N(0)))
            check.Error(At(c.ArgAt(0)), w + ": shot type " + std::to_string(c.N(0)) +
                                            " is never set; nothing is fired");
        if (c.Is(SCRIPT_CLASS_ENEMY, false, ENEMY_M_SWITCH_LIST) && c.N(0) <= kRandomAbove &&
            !Has(programs, c, c.N(0)))
            check.Error(At(c.ArgAt(0)), w + ": programme " + std::to_string(c.N(0)) +
                                            " is never begun; the switch is skipped");
        if (c.Is(SCRIPT_CLASS_ENEMY, false, ENEMY_M_SPAWN)) {
            if (!Has(programs, c, c.N(4)))
                check.Error(At(c.ArgAt(4)), w + ": programme " + std::to_string(c.N(4)) +
                                                " is never begun; nothing spawns");
            long nLast = (c.N(2) - 1) * c.N(3);
            if (c.N(2) > 1 && c.N(3) < 0)
                check.Warning(At(c.ArgAt(3)),
                              w + ": a negative spacing starts the whole group at once");
            else if (nLast > kLongestWait)
                check.Warning(At(c.ArgAt(3)), w + ": the last of the group would wait " +
                                                  std::to_string(nLast) +
                                                  " frames; start delays stop at 65535");
        }
    }
}

} // namespace

std::string LineTableText(const std::vector<QSLINE>& lines) {
    std::string s = std::string(kLineTableHead) + "\n";
    std::map<std::string, size_t> files;
    for (const auto& l : lines)
        if (files.emplace(l.sFile, files.size()).second)
            s += "file " + l.sFile + "\n";
    for (const auto& l : lines)
        s += std::to_string(l.nOffset) + " " + std::to_string(files[l.sFile]) + " " +
             std::to_string(l.nLine) + "\n";
    return s;
}

CHECKRESULT CheckDataFolder(const std::string& sDir, const std::vector<std::string>& sources,
                            const std::string& sShownDir) {
    const std::string& sName = sShownDir.empty() ? sDir : sShownDir;
    CHECKRESULT result;
    CHECKER check(result);

    // The sources given are compiled here, for their line table; without them the folder's
    // compiled scripts are read, with the line table the build wrote beside them.
    COMPILED compiled;
    compiled.sObjectName = sName + "/Kipo.O";
    bool bCompiled = false;
    if (!sources.empty()) {
        QSOUTPUT out;
        std::vector<std::string> errors;
        if (!CompileQsFiles(sources, out, errors)) {
            for (const auto& e : errors)
                check.Error(e);
            return result;
        }
        compiled.sObject = out.sObject;
        compiled.sKeywords = out.sKeywords;
        for (const auto& l : out.lines)
            compiled.lines[l.nOffset] = {l.sFile, l.nLine};
        bCompiled = true;
    }

    // Names are looked up the way the game opens them, from inside the data folder.
    char aCwd[PATH_MAX];
    std::string sCwd = getcwd(aCwd, sizeof(aCwd)) ? aCwd : "";
    if (chdir(sDir.c_str()) != 0) {
        check.Error(sName, std::string("cannot enter the data folder: ") + strerror(errno));
        return result;
    }
    ResetDataPathCache();

    for (const char* psz : kapszEngineFiles)
        if (!Present(psz))
            check.Error(sName, "missing " + Quote(psz) + ", which the game reads");
    if (!bCompiled) {
        std::string sO = ResolveDataPath("Kipo.O"), sK = ResolveDataPath("Kipo.KWI");
        bCompiled = !sO.empty() && !sK.empty() && ReadFileBytes(sO, compiled.sObject) &&
                    ReadFileBytes(sK, compiled.sKeywords);
        std::string sL = ResolveDataPath("Kipo.LIN");
        if (bCompiled && !sL.empty())
            compiled.lines = ReadLines(sL);
    }
    if (Present("Lumorian.Tdp")) {
        CTDPL pack;
        if (!pack.Open("Lumorian.Tdp")) {
            check.Error(sName, "\"Lumorian.Tdp\" is not a whole pack");
        } else {
            for (int i = 0; i < kMainPictures; ++i) {
                tagSSPR* p = pack.LoadSpr(i);
                if (!p)
                    check.Error(sName, "\"Lumorian.Tdp\" has no picture " + std::to_string(i) +
                                           ", which the game draws");
                else
                    ReleaseSpr(p);
            }
        }
    }

    SCRIPTS scripts;
    if (bCompiled && !ReadScripts(compiled, scripts))
        check.Error(sName + "/Kipo.KWI", "not a keyword table the game can read");
    const std::vector<CALL>& calls = scripts.calls;

    for (const auto& c : calls)
        for (const auto& m : kaFileMembers) {
            if (!c.Is(m.nClass, false, m.nMember))
                continue;
            for (int i = 0; i < m.nFiles; ++i) {
                const std::string& s = c.S(static_cast<size_t>(i));
                const WHERE& at = c.ArgAt(static_cast<size_t>(i));
                if (m.bDotStops && !s.empty() && s[0] == '.')
                    continue;
                if (!Present(s)) {
                    check.Error(At(at), Quote(s) + " is not in the data folder");
                    continue;
                }
                CTDPL pack;
                if (m.bPacks && !pack.Open(s.c_str()))
                    check.Error(At(at), Quote(s) + " is not a pack the game can read");
            }
        }

    // Animation numbers against the packs in force where they are used: an enemy's or a
    // character's the last it loaded; the common shot pack is the one the stage in play opened,
    // whichever stage set the shot type, so a shot type is checked against the smallest common
    // pack any stage opens.
    struct PACKINFORCE {
        std::string sPack;
        int nAnis = -1;
    };
    PACKINFORCE common;
    for (const auto& c : calls)
        if (c.Is(SCRIPT_CLASS_STAGE, false, STAGE_M_SHOT_PICTURES)) {
            int n = AnimationsOf(c.S(1), kCommonAnis);
            if (n >= 0 && (common.nAnis < 0 || n < common.nAnis))
                common = {c.S(1), n};
        }
    auto AniError = [&](const WHERE& at, const std::string& sWhat, long nAni,
                        const PACKINFORCE& p) {
        if (p.nAnis < 0)
            return; // no pack, or one already reported missing
        if (nAni < 0 || nAni >= p.nAnis)
            check.Error(At(at), sWhat + ": animation " + std::to_string(nAni) + " is not in " +
                                    Quote(p.sPack) + ", which has " + Range(p.nAnis));
    };
    std::map<int, PACKINFORCE> enemyPacks;
    for (const auto& c : calls) {
        if (c.nClass == SCRIPT_CLASS_ENEMY && c.pMember->bProperty)
            for (const auto& p : kaEnemyAnis)
                if (c.pMember->nNumber == p.nMember && !(p.bNoneOk && c.N(0) == -1))
                    AniError(c.ArgAt(0), c.sWhat, c.N(0), enemyPacks[c.nObject]);
        if (c.Is(SCRIPT_CLASS_ENEMY, false, ENEMY_M_LOAD_PACKS))
            enemyPacks[c.nObject] = {c.S(1), AnimationsOf(c.S(1), kEnemyAnis)};
        if (c.Is(SCRIPT_CLASS_ENEMY, false, ENEMY_M_MELEE_ATTACK))
            AniError(c.ArgAt(0), c.sWhat, c.N(0), enemyPacks[c.nObject]);
        if (c.Is(SCRIPT_CLASS_ENEMY, false, ENEMY_M_SHOT_TYPE))
            AniError(c.ArgAt(1), c.sWhat, c.N(1), common);
        // The hero's poses and shot pictures.
        if (c.Is(SCRIPT_CLASS_CHARACTER, false, CHARACTER_M_LOAD_PACKS)) {
            int nHave = AnimationsOf(c.S(1), kCharacterAnis);
            std::vector<int> missing;
            for (int i = std::max(nHave, 0); i < kHeroAnis && nHave >= 0; ++i)
                if (i != kHeroUnused)
                    missing.push_back(i);
            std::string sList;
            for (int n : missing)
                sList += (sList.empty() ? "" : ", ") + std::to_string(n);
            if (!missing.empty())
                check.Error(At(c.ArgAt(1)),
                            c.sWhat + ": the hero's " +
                                (missing.size() == 1 ? "animation " + sList + " is"
                                                     : "animations " + sList + " are") +
                                " not in " + Quote(c.S(1)) + ", which has " + Range(nHave));
        }
    }

    // Placed sprites against the sprite packs their stage opens (or, for a stage that opens
    // none, every pack the scripts open: the last stage's stays in force).
    std::map<std::string, std::vector<const CALL*>> spritePacks; // stage -> its packs
    std::vector<const CALL*> allSpritePacks;
    for (const auto& c : calls)
        if (c.Is(SCRIPT_CLASS_STAGE, false, STAGE_M_OPEN_SPRITE_PACK) && Present(c.S(0))) {
            spritePacks[StageOf(c.sEntry)].push_back(&c);
            allSpritePacks.push_back(&c);
        }
    for (const auto& c : calls) {
        if (!c.Is(SCRIPT_CLASS_STAGE, false, STAGE_M_DECORATE))
            continue;
        auto it = spritePacks.find(StageOf(c.sEntry));
        for (const CALL* p : it != spritePacks.end() ? it->second : allSpritePacks) {
            CTDPL pack;
            tagSSPR* pSpr =
                pack.Open(p->S(0).c_str()) ? pack.LoadSpr(static_cast<int>(c.N(3))) : nullptr;
            if (pSpr) {
                ReleaseSpr(pSpr);
                continue;
            }
            check.Error(At(c.ArgAt(3)), c.sWhat + ": picture " + std::to_string(c.N(3)) +
                                            " is not in " + Quote(p->S(0)) + ", which has " +
                                            Range(pack.GetTDN()));
            break;
        }
    }

    // Each animation pack once with its sprite pack: frame sounds and hit boxes.
    std::set<std::pair<std::string, std::string>> loaded;
    for (const auto& c : calls) {
        int nSlots = c.nClass == SCRIPT_CLASS_ENEMY ? kEnemyAnis : kCommonAnis;
        if (!c.Is(SCRIPT_CLASS_STAGE, false, STAGE_M_SHOT_PICTURES) &&
            !c.Is(SCRIPT_CLASS_ENEMY, false, ENEMY_M_LOAD_PACKS) &&
            !c.Is(SCRIPT_CLASS_CHARACTER, false, CHARACTER_M_LOAD_PACKS))
            continue;
        if (!Present(c.S(0)) || !Present(c.S(1)) || !loaded.insert({c.S(0), c.S(1)}).second)
            continue;
        LOADEDPACK pack = LoadPack(c.S(0), c.S(1), nSlots);
        for (const auto& s : pack.missingSounds)
            check.Error(At(c.ArgAt(1)),
                        Quote(c.S(1)) + " plays \"" + s + "\", which is not in the data folder");
        for (const auto& o : pack.outside)
            check.Error(At(c.ArgAt(1)),
                        Quote(c.S(1)) + " animation " + std::to_string(o.nAni) + ", frame " +
                            std::to_string(o.nFrame) + ": piece " + std::to_string(o.nPiece) +
                            " shows sprite " + std::to_string(o.nSpr) +
                            ", outside the hit table (" +
                            (pack.nHitBoxes > 0 ? "boxes 0 to " + std::to_string(pack.nHitBoxes - 1)
                                                : std::string("no boxes")) +
                            ")");
    }

    CheckValues(scripts, check);

    if (bCompiled) {
        for (const char* psz : kapszEngineEntries)
            if (!scripts.entries.count(psz))
                check.Error(sName, std::string("no entry \"") + psz +
                                       "\", which the game runs at start-up");
        std::set<std::string> reported;
        for (const auto& c : calls) {
            if (!c.Is(SCRIPT_CLASS_STAGE, false, STAGE_M_SET_STAGE))
                continue;
            const std::string sStage = Cp949ToUtf8(c.S(1));
            const WHERE& at = c.ArgAt(1);
            if (!scripts.entries.count(sStage + ".시작"))
                check.Error(At(at), "stage \"" + sStage + "\" has no entry \"" + sStage +
                                        ".시작\", which starts it");
            if (!scripts.entries.count(sStage + ".적설정"))
                check.Warning(At(at), "stage \"" + sStage + "\" has no entry \"" + sStage +
                                          ".적설정\": it defines no enemies");
            // An end phase other than the tally (10) and the end of the game (20) runs the
            // stage's end-phase waves "S.끝0", "S.끝1", ...; without one nothing ends the stage.
            const std::string sWaves = sStage + ".끝";
            bool bWaves = false;
            for (auto it = scripts.entries.lower_bound(sWaves);
                 it != scripts.entries.end() && it->first.compare(0, sWaves.size(), sWaves) == 0;
                 ++it) {
                std::string sRest = it->first.substr(sWaves.size());
                bWaves = bWaves || (!sRest.empty() &&
                                    sRest.find_first_not_of("0123456789") == std::string::npos);
            }
            for (const auto& e : calls) {
                bool bEnd = e.Is(SCRIPT_CLASS_STAGE, false, STAGE_M_END_STAGE) ||
                            e.Is(SCRIPT_CLASS_DIALOG, false, DIALOG_M_END_STAGE);
                if (bEnd && !bWaves && StageOf(e.sEntry) == sStage && e.N(0) != 0 && e.N(0) != 10 &&
                    e.N(0) != 20 && reported.insert(sWaves).second)
                    check.Error(At(e.ArgAt(0)),
                                "stage \"" + sStage +
                                    "\" asks for its end here, but has no end-phase wave (\"" +
                                    sWaves + "0\", \"" + sWaves + "1\", ...) to end it");
            }
        }
    }

    ResetDataPathCache();
    if (!sCwd.empty() && chdir(sCwd.c_str()) != 0)
        check.Error(sCwd, "cannot go back to the working directory");
    return result;
}
