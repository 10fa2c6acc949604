#include "check.h"

#include "../platform/core/backend.h"
#include "../platform/headless/headless.h"
#include "../platform/pack.h"
#include "../platform/core/sprite.h"
#include "../sprite/ani.h"
#include "../sprite/anipack.h"
#include "qs_lexer.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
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

// Members that name data files, by their names and aliases: how many leading arguments are
// file names, and whether a name starting with '.' is a command rather than a file.
struct FILEMEMBER {
    const char* pszName;
    const char* pszAlias;
    int nFiles;
    bool bDotStops;
};
const FILEMEMBER kaFileMembers[] = {
    {"레이어팩", "OpenLayerPack", 1, false}, {"스프라이트팩", "OpenSpritePack", 1, false},
    {"얼굴팩", "OpenFacePack", 1, false},    {"장면팩", "OpenScenePack", 1, false},
    {"색상표", "ColorMap", 1, false},        {"음악", "Music", 1, true},
    {"탄그림", "ShotPictures", 2, false},    {"그림", "LoadPacks", 2, false},
};

struct WHERE {
    std::string sFile;
    int nLine = 0;
};

struct ARG {
    bool bText = false;
    std::string sText; // code page 949
    std::vector<QSTOKEN> tokens;
    WHERE at;
};

struct SCAN {
    std::map<std::string, WHERE> entries; // UTF-8 entry name -> where it is defined
    struct STAGE {
        std::string sName; // UTF-8
        WHERE at;
    };
    std::vector<STAGE> stages;
    struct FILEREF {
        std::string sName; // code page 949
        WHERE at;
    };
    std::vector<FILEREF> files;
    // Animation packs taken up and animation numbers used, in the order the sources give them:
    // sObject is an enemy's or character's name, or "" for the common shot pack.
    struct ANIOP {
        bool bPack = false;
        std::string sObject;
        std::string sPack;    // code page 949, for bPack
        std::string sSprites; // the sprite pack opened with it
        long nValue = 0;      // the animation number, for a use
        bool bNoneOk = false;
        std::string sWhat; // what names the number
        WHERE at;
    };
    std::vector<ANIOP> anis;
    std::map<std::string, long> consts;
    std::set<std::string> enemies;
    // Stage-end phases set by the scripts: the entry that sets it (UTF-8) and the value.
    struct ENDREQUEST {
        std::string sEntry;
        long nValue;
        WHERE at;
    };
    std::vector<ENDREQUEST> ends;
};

std::string Quote(const std::string& sCp949) {
    return "\"" + Cp949ToUtf8(sCp949) + "\"";
}

std::string At(const WHERE& w) {
    return w.sFile + ":" + std::to_string(w.nLine);
}

// The member call that starts at '(' after "object . member": its arguments, each either one text
// or something else.
std::vector<ARG> ReadArgs(QSLEXER& lex, const std::string& sFile) {
    std::vector<ARG> args;
    int nDepth = 0;
    std::vector<QSTOKEN> cur;
    auto Close = [&]() {
        ARG a;
        if (cur.size() == 1 && cur[0].eKind == QSTOK::Text) {
            a.bText = true;
            a.sText = cur[0].sText;
        }
        if (!cur.empty())
            a.at = {sFile, cur[0].pos.nLine};
        a.tokens = cur;
        args.push_back(a);
        cur.clear();
    };
    for (;;) {
        QSTOKEN t = lex.Next();
        if (t.eKind == QSTOK::End)
            return args;
        if (nDepth == 0 && t.Is(")")) {
            if (!cur.empty() || !args.empty())
                Close();
            return args;
        }
        if (nDepth == 0 && t.Is(",")) {
            Close();
            continue;
        }
        if (t.Is("("))
            ++nDepth;
        else if (t.Is(")"))
            --nDepth;
        cur.push_back(t);
    }
}

// Animation properties of an enemy definition: name, alias, and whether -1 (none) is allowed.
struct ANIPROP {
    const char* pszName;
    const char* pszAlias;
    bool bNoneOk;
};
const ANIPROP kaEnemyAnis[] = {
    {"대기애니", "AniWait", false},   {"이동애니", "AniMove", false},
    {"발사애니", "AniFire", false},   {"피격애니", "AniHit", false},
    {"죽음애니", "AniDie", false},    {"왼쪽애니", "AniLeft", true},
    {"방향애니1", "AniDir1", true},   {"방향애니2", "AniDir2", true},
    {"오른쪽애니", "AniRight", true},
};
const int kEnemyAnis = 20;  // animation slots of an enemy definition
const int kCommonAnis = 50; // animation slots of the common shot pack

// A value written as a number, a negative number or a constant; false for anything else.
bool ValueOf(const std::vector<QSTOKEN>& v, const std::map<std::string, long>& consts, long& n) {
    if (v.size() == 1 && v[0].eKind == QSTOK::Number) {
        n = static_cast<long>(v[0].nValue);
        return true;
    }
    if (v.size() == 2 && v[0].Is("-") && v[1].eKind == QSTOK::Number) {
        n = -static_cast<long>(v[1].nValue);
        return true;
    }
    if (v.size() == 1 && v[0].eKind == QSTOK::Name) {
        auto it = consts.find(v[0].sText);
        if (it != consts.end()) {
            n = it->second;
            return true;
        }
    }
    return false;
}

// Declarations may come after their use (in a later file), so the sources are read twice: first
// for the constants and enemy names alone (bDeclarations), then for the rest.
void ScanSource(const std::string& sPath, const std::string& sText, bool bDeclarations, SCAN& scan,
                CHECKRESULT& result) {
    QSLEXER lex(std::make_shared<const std::string>(sPath), sText);
    // The last three tokens, to see "object . member (" and "object . member =".
    QSTOKEN prev1, prev2, prev3;
    auto Shift = [&](const QSTOKEN& t) {
        prev3 = prev2;
        prev2 = prev1;
        prev1 = t;
    };
    auto Until = [&](const char* pszEnd) {
        std::vector<QSTOKEN> v;
        for (QSTOKEN t = lex.Next(); t.eKind != QSTOK::End && !t.Is(pszEnd); t = lex.Next())
            v.push_back(t);
        return v;
    };
    std::string sEntry; // the entry being read
    try {
        for (;;) {
            QSTOKEN t = lex.Next();
            if (t.eKind == QSTOK::End)
                break;
            if (t.eKind == QSTOK::Name && (t.sText == "항목" || t.sText == "entry")) {
                QSTOKEN n = lex.EntryName();
                std::string sName = n.eKind == QSTOK::Text ? Cp949ToUtf8(n.sText) : n.sText;
                scan.entries.emplace(sName, WHERE{sPath, n.pos.nLine});
                sEntry = sName;
                Shift(n);
                continue;
            }
            bool bTop = prev1.eKind == QSTOK::End || prev1.Is(";") || prev1.Is("}");
            if (bTop && t.eKind == QSTOK::Name &&
                (t.sText == "상수" || t.sText == "const" || t.sText == "적" ||
                 t.sText == "Enemy")) {
                QSTOKEN n = lex.Next();
                QSTOKEN eq = lex.Next();
                std::vector<QSTOKEN> v = Until(";");
                long nValue = 0;
                if (n.eKind == QSTOK::Name && eq.Is("=")) {
                    if (t.sText == "적" || t.sText == "Enemy")
                        scan.enemies.insert(n.sText);
                    else if (ValueOf(v, scan.consts, nValue))
                        scan.consts[n.sText] = nValue;
                }
                Shift(QSTOKEN());
                Shift(QSTOKEN());
                continue;
            }
            if (bDeclarations) {
                Shift(t);
                continue;
            }
            bool bMember =
                prev1.eKind == QSTOK::Name && prev2.Is(".") && prev3.eKind == QSTOK::Name;
            const std::string sObject = bMember ? prev3.sText : "";
            const std::string sMember = bMember ? prev1.sText : "";
            bool bEnemy = bMember && scan.enemies.count(sObject);
            if (t.Is("=") && bEnemy) {
                std::vector<QSTOKEN> v = Until(";");
                long n = 0;
                for (const auto& p : kaEnemyAnis)
                    if ((sMember == p.pszName || sMember == p.pszAlias) && !v.empty() &&
                        ValueOf(v, scan.consts, n))
                        scan.anis.push_back({false,
                                             sObject,
                                             "",
                                             "",
                                             n,
                                             p.bNoneOk,
                                             sObject + "." + sMember,
                                             {sPath, v[0].pos.nLine}});
                Shift(QSTOKEN());
                continue;
            }
            if (t.Is("(") && bMember) {
                std::vector<ARG> args = ReadArgs(lex, sPath);
                long n = 0;
                if (sMember == "스테이지" || sMember == "SetStage") {
                    if (args.size() == 2 && args[1].bText)
                        scan.stages.push_back({Cp949ToUtf8(args[1].sText), args[1].at});
                }
                if ((sMember == "스테이지끝" || sMember == "EndStage") && args.size() == 1 &&
                    ValueOf(args[0].tokens, scan.consts, n))
                    scan.ends.push_back({sEntry, n, args[0].at});
                if ((sMember == "그림" || sMember == "LoadPacks") && args.size() == 2 &&
                    args[1].bText)
                    scan.anis.push_back({true, sObject, args[1].sText,
                                         args[0].bText ? args[0].sText : "", 0, false, "",
                                         args[1].at});
                if ((sMember == "탄그림" || sMember == "ShotPictures") && args.size() == 2 &&
                    args[1].bText)
                    scan.anis.push_back({true, "", args[1].sText,
                                         args[0].bText ? args[0].sText : "", 0, false, "",
                                         args[1].at});
                if (bEnemy && (sMember == "근접공격" || sMember == "MeleeAttack") &&
                    !args.empty() && ValueOf(args[0].tokens, scan.consts, n))
                    scan.anis.push_back(
                        {false, sObject, "", "", n, false, sObject + "." + sMember, args[0].at});
                if (bEnemy && (sMember == "탄종류" || sMember == "ShotType") && args.size() >= 2 &&
                    ValueOf(args[1].tokens, scan.consts, n))
                    scan.anis.push_back(
                        {false, "", "", "", n, false, sObject + "." + sMember, args[1].at});
                for (const auto& m : kaFileMembers) {
                    if (sMember != m.pszName && sMember != m.pszAlias)
                        continue;
                    for (int i = 0; i < m.nFiles && i < static_cast<int>(args.size()); ++i) {
                        const ARG& a = args[i];
                        if (!a.bText || (m.bDotStops && !a.sText.empty() && a.sText[0] == '.'))
                            continue;
                        scan.files.push_back({a.sText, a.at});
                    }
                }
                Shift(QSTOKEN());
                Shift(QSTOKEN());
                Shift(QSTOKEN());
                continue;
            }
            Shift(t);
        }
    } catch (const QSERROR& e) {
        if (!bDeclarations) {
            result.messages.push_back(FormatQsError(e));
            result.nErrors += 1;
        }
    }
}

class CHECKER {
  public:
    explicit CHECKER(CHECKRESULT& r) : result(r) {}

    void Error(const std::string& sWhere, const std::string& sWhat) {
        result.messages.push_back(sWhere + ": error: " + sWhat);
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

// The frame sounds of an animation pack that the folder lacks, as the game finds them: the
// pack is loaded as a character or an enemy loads it, and every file that fails to open is
// noted (UTF-8, as the data writes it).
std::vector<std::string> MissingFrameSounds(const std::string& sSprites, const std::string& sAnis,
                                            int nSlots) {
    std::vector<std::string> missing;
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
    for (CANI* p : anis) {
        if (p) {
            p->Release();
            delete p;
        }
    }
    delete pHitTable;
    delete pAniPack;
    return missing;
}

} // namespace

CHECKRESULT CheckDataFolder(const std::string& sDir, const std::vector<std::string>& sources,
                            const std::string& sShownDir) {
    const std::string& sName = sShownDir.empty() ? sDir : sShownDir;
    CHECKRESULT result;
    CHECKER check(result);

    SCAN scan;
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& sPath : sources) {
        std::ifstream in(sPath, std::ios::binary);
        if (!in) {
            check.Error(sPath, "cannot read the source file");
            continue;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        texts.push_back({sPath, ss.str()});
    }
    // Twice for the declarations, so that a constant made of one declared later has its value.
    for (int nPass = 0; nPass < 3; ++nPass)
        for (const auto& t : texts)
            ScanSource(t.first, t.second, nPass < 2, scan, result);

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

    std::set<std::string> reported;
    for (const auto& f : scan.files) {
        if (Present(f.sName))
            continue;
        check.Error(At(f.at), Quote(f.sName) + " is not in the data folder");
    }

    // Animation numbers against the packs in force where they are used: the number of
    // animations a pack gives is its entries but the last (the hit table), up to the slots.
    std::map<std::string, std::pair<std::string, int>> packs; // object -> pack, animations
    std::map<std::string, int> counts;
    const std::string kCommon = "\n"; // no object has this name
    for (const auto& op : scan.anis) {
        if (!op.bPack || !op.sObject.empty())
            continue;
        CTDPL pack;
        int n = Present(op.sPack) && pack.Open(op.sPack.c_str()) ? pack.GetTDN() - 1 : -1;
        auto it = packs.find(kCommon);
        if (n >= 0 && (it == packs.end() || n < it->second.second))
            packs[kCommon] = {op.sPack, n};
    }
    for (const auto& op : scan.anis) {
        int nSlots = op.sObject.empty() ? kCommonAnis : kEnemyAnis;
        if (op.bPack) {
            auto it = counts.find(op.sPack);
            if (it == counts.end()) {
                CTDPL pack;
                int n = Present(op.sPack) && pack.Open(op.sPack.c_str()) ? pack.GetTDN() - 1 : -1;
                it = counts.emplace(op.sPack, n).first;
            }
            packs[op.sObject] = {op.sPack, it->second};
            continue;
        }
        if (op.bNoneOk && op.nValue == -1)
            continue;
        // The common shot pack is the one the stage in play opened, whichever stage set the shot
        // type: a shot type is checked against the smallest common pack any stage opens.
        auto p = packs.find(op.sObject);
        if (op.sObject.empty())
            p = packs.find(kCommon);
        if (p == packs.end() || p->second.second < 0)
            continue; // no pack, or one already reported missing
        int nHave = std::min(p->second.second, nSlots);
        if (op.nValue < 0 || op.nValue >= nHave)
            check.Error(At(op.at), op.sWhat + ": animation " + std::to_string(op.nValue) +
                                       " is not in " + Quote(p->second.first) + ", which has " +
                                       std::to_string(nHave) + " (0 to " +
                                       std::to_string(nHave - 1) + ")");
    }

    std::set<std::pair<std::string, std::string>> loaded;
    for (const auto& op : scan.anis) {
        if (!op.bPack || !Present(op.sPack) || !Present(op.sSprites) ||
            !loaded.insert({op.sSprites, op.sPack}).second)
            continue;
        for (const auto& sName : MissingFrameSounds(op.sSprites, op.sPack,
                                                    op.sObject.empty() ? kCommonAnis : kEnemyAnis))
            check.Error(At(op.at), Quote(op.sPack) + " plays \"" + sName +
                                       "\", which is not in the data folder");
    }

    if (!sources.empty()) {
        for (const char* psz : kapszEngineEntries)
            if (!scan.entries.count(psz))
                check.Error(sName, std::string("no entry \"") + psz +
                                       "\", which the game runs at start-up");
        for (const auto& s : scan.stages) {
            if (!scan.entries.count(s.sName + ".시작"))
                check.Error(At(s.at), "stage \"" + s.sName + "\" has no entry \"" + s.sName +
                                          ".시작\", which starts it");
            if (!scan.entries.count(s.sName + ".적설정"))
                check.Warning(At(s.at), "stage \"" + s.sName + "\" has no entry \"" + s.sName +
                                            ".적설정\": it defines no enemies");
            // An end phase other than the tally (10) and the end of the game (20) runs the
            // stage's end-phase waves "S.끝0", "S.끝1", ...; without one nothing ends the stage.
            const std::string sPrefix = s.sName + ".";
            const std::string sWaves = s.sName + ".끝";
            bool bWaves = false;
            for (auto it = scan.entries.lower_bound(sWaves);
                 it != scan.entries.end() && it->first.compare(0, sWaves.size(), sWaves) == 0;
                 ++it) {
                std::string sRest = it->first.substr(sWaves.size());
                bWaves = bWaves || (!sRest.empty() &&
                                    sRest.find_first_not_of("0123456789") == std::string::npos);
            }
            for (const auto& e : scan.ends)
                if (!bWaves && e.sEntry.compare(0, sPrefix.size(), sPrefix) == 0 && e.nValue != 0 &&
                    e.nValue != 10 && e.nValue != 20 && reported.insert(sWaves).second)
                    check.Error(At(e.at), "stage \"" + s.sName +
                                              "\" asks for its end here, but has no end-phase "
                                              "wave (\"" +
                                              sWaves + "0\", \"" + sWaves + "1\", ...) to end it");
        }
    }

    ResetDataPathCache();
    if (!sCwd.empty() && chdir(sCwd.c_str()) != 0)
        check.Error(sCwd, "cannot go back to the working directory");
    return result;
}
