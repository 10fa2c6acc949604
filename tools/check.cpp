#include "check.h"

#include "../platform/backend.h"
#include "../platform/pack.h"
#include "../platform/sprite.h"
#include "qs_lexer.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

// Files the game reads whatever the scripts say.
const char* const kapszEngineFiles[] = {
    "Kipo.KWI",     "Kipo.O",    "Lumorian.Tdp", "Lumorian.RGB", "Stage1.RGB",
    "TavuLogo.Plt", "Title.Plt", "GameOver.Plt", "GameOver.Mid", "Open.Mid"};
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
};

std::string Quote(const std::string& sCp949) {
    return "\"" + Cp949ToUtf8(sCp949) + "\"";
}

std::string At(const WHERE& w) {
    return w.sFile + ":" + std::to_string(w.nLine);
}

// The member call that starts at '(' after "object . member": its arguments, each either one text
// or something else.
std::vector<ARG> ReadArgs(QsLexer& lex, const std::string& sFile) {
    std::vector<ARG> args;
    int nDepth = 0;
    std::vector<QsToken> cur;
    auto Close = [&]() {
        ARG a;
        if (cur.size() == 1 && cur[0].eKind == QsTok::Text) {
            a.bText = true;
            a.sText = cur[0].sText;
        }
        if (!cur.empty())
            a.at = {sFile, cur[0].pos.nLine};
        args.push_back(a);
        cur.clear();
    };
    for (;;) {
        QsToken t = lex.Next();
        if (t.eKind == QsTok::End)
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

void ScanSource(const std::string& sPath, const std::string& sText, SCAN& scan,
                CHECKRESULT& result) {
    QsLexer lex(std::make_shared<const std::string>(sPath), sText);
    // The last two tokens, to see "object . member (".
    QsToken prev1, prev2;
    try {
        for (;;) {
            QsToken t = lex.Next();
            if (t.eKind == QsTok::End)
                break;
            if (t.eKind == QsTok::Name && (t.sText == "항목" || t.sText == "entry")) {
                QsToken n = lex.EntryName();
                std::string sName = n.eKind == QsTok::Text ? Cp949ToUtf8(n.sText) : n.sText;
                scan.entries.emplace(sName, WHERE{sPath, n.pos.nLine});
                prev2 = prev1;
                prev1 = n;
                continue;
            }
            if (t.Is("(") && prev1.eKind == QsTok::Name && prev2.Is(".")) {
                const std::string& sMember = prev1.sText;
                std::vector<ARG> args = ReadArgs(lex, sPath);
                if (sMember == "스테이지" || sMember == "SetStage") {
                    if (args.size() == 2 && args[1].bText)
                        scan.stages.push_back({Cp949ToUtf8(args[1].sText), args[1].at});
                }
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
                prev1 = prev2 = QsToken();
                continue;
            }
            prev2 = prev1;
            prev1 = t;
        }
    } catch (const QsError& e) {
        result.messages.push_back(FormatQsError(e));
        result.nErrors += 1;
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

} // namespace

CHECKRESULT CheckDataFolder(const std::string& sDir, const std::vector<std::string>& sources) {
    CHECKRESULT result;
    CHECKER check(result);

    SCAN scan;
    for (const auto& sPath : sources) {
        std::ifstream in(sPath, std::ios::binary);
        if (!in) {
            check.Error(sPath, "cannot read the source file");
            continue;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        ScanSource(sPath, ss.str(), scan, result);
    }

    // Names are looked up the way the game opens them, from inside the data folder.
    char aCwd[PATH_MAX];
    std::string sCwd = getcwd(aCwd, sizeof(aCwd)) ? aCwd : "";
    if (chdir(sDir.c_str()) != 0) {
        check.Error(sDir, std::string("cannot enter the data folder: ") + strerror(errno));
        return result;
    }
    ResetDataPathCache();

    for (const char* psz : kapszEngineFiles)
        if (!Present(psz))
            check.Error(sDir, std::string("missing \"") + psz + "\", which the game reads");
    if (Present("Lumorian.Tdp")) {
        CTDPL pack;
        if (!pack.Open("Lumorian.Tdp")) {
            check.Error(sDir, "\"Lumorian.Tdp\" is not a whole pack");
        } else {
            for (int i = 0; i < kMainPictures; ++i) {
                tagSSPR* p = pack.LoadSpr(i);
                if (!p)
                    check.Error(sDir, "\"Lumorian.Tdp\" has no picture " + std::to_string(i) +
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

    if (!sources.empty()) {
        for (const char* psz : kapszEngineEntries)
            if (!scan.entries.count(psz))
                check.Error(sDir, std::string("no entry \"") + psz +
                                      "\", which the game runs at start-up");
        for (const auto& s : scan.stages) {
            if (!scan.entries.count(s.sName + ".시작"))
                check.Error(At(s.at), "stage \"" + s.sName + "\" has no entry \"" + s.sName +
                                          ".시작\", which starts it");
            if (!scan.entries.count(s.sName + ".적설정"))
                check.Warning(At(s.at), "stage \"" + s.sName + "\" has no entry \"" + s.sName +
                                            ".적설정\": it defines no enemies");
        }
    }

    ResetDataPathCache();
    if (!sCwd.empty() && chdir(sCwd.c_str()) != 0)
        check.Error(sCwd, "cannot go back to the working directory");
    return result;
}
