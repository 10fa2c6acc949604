/*
 * Finds the game's data folder, font and soundfont by trying a fixed list of places in order. A
 * setting by option or environment variable comes first and ends the search, even when it turns
 * out wrong. The other places are built from the program's own folder, the XDG folders and paths
 * set at build time, with AddUnique keeping the first of equal ones. The lists are rebuilt from
 * the environment and the disk on each call, so nothing is kept between calls.
 */
#include "paths.h"
#include "fontfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unset variable and an empty one look the same to the callers.
std::string Env(const char* pszName) {
    const char* p = getenv(pszName);
    return p ? p : "";
}

// stat follows symbolic links, so a link to a folder counts as one; IsFile treats links to files
// likewise.
bool IsDir(const std::string& s) {
    struct stat st;
    return stat(s.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& s) {
    struct stat st;
    return stat(s.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the folder holds the keyword file, in any letter case, as the data layer finds it.
bool HoldsData(const std::string& sDir) {
    DIR* d = opendir(sDir.c_str());
    if (!d)
        return false;
    bool bFound = false;
    while (dirent* e = readdir(d))
        if (strcasecmp(e->d_name, "Kipo.KWI") == 0 && IsFile(sDir + "/" + e->d_name)) {
            bFound = true;
            break;
        }
    closedir(d);
    return bFound;
}

// Empty parts are dropped: "/a::/b" gives "/a" and "/b". Setting nFrom one past the end after the
// last part stops the loop.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> v;
    size_t nFrom = 0;
    while (nFrom <= s.size()) {
        size_t nTo = s.find(':', nFrom);
        if (nTo == std::string::npos)
            nTo = s.size();
        if (nTo > nFrom)
            v.push_back(s.substr(nFrom, nTo - nFrom));
        nFrom = nTo + 1;
    }
    return v;
}

// The data folders of the XDG base directories, most personal first.
std::vector<std::string> XdgDataDirs() {
    std::vector<std::string> v;
    std::string sHome = Env("XDG_DATA_HOME");
    // Without HOME there is no personal folder, rather than a path starting at the root.
    if (sHome.empty() && !Env("HOME").empty())
        sHome = Env("HOME") + "/.local/share";
    if (!sHome.empty())
        v.push_back(sHome);
    std::string sDirs = Env("XDG_DATA_DIRS");
    if (sDirs.empty())
        sDirs = "/usr/local/share:/usr/share";
    for (const std::string& s : Split(sDirs))
        v.push_back(s);
    return v;
}

// The share folder of the prefix the program is installed under (PREFIX/bin/program).
std::string PrefixShare() {
    std::string sExe = ExecutableDir();
    return sExe.empty() ? "" : sExe + "/../share";
}

// Compares the text only, so two spellings of one folder both stay. The first place added keeps
// its rank.
void AddUnique(std::vector<std::string>& v, const std::string& s) {
    for (const std::string& t : v)
        if (t == s)
            return;
    v.push_back(s);
}

} // namespace

std::string ExecutableDir() {
    char aPath[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", aPath, sizeof(aPath) - 1);
    if (n <= 0)
        return "";
    std::string s(aPath, static_cast<size_t>(n));
    size_t slash = s.rfind('/');
    // "/opt/q/bin/prog" gives "/opt/q/bin". A program directly in the root folder gives an empty
    // string, which callers take as unknown.
    return slash == std::string::npos ? "" : s.substr(0, slash);
}

// The order is the option, the environment variable, the working directory, then the list of
// places. sDir is set only on true and sError only on false.
bool FindDataDir(const std::string& sOption, std::string& sDir, std::string& sError) {
    // A folder named by the player is taken as it is: the game reports what it lacks.
    for (const auto& given :
         {std::make_pair(std::string("--data"), sOption),
          std::make_pair(std::string("QUILLOBAR_DATA"), Env("QUILLOBAR_DATA"))}) {
        if (given.second.empty())
            continue;
        if (!IsDir(given.second)) {
            sError = given.second + " (" + given.first + "): no such data folder";
            return false;
        }
        sDir = given.second;
        return true;
    }
    // Folders that are searched for, unlike named ones, must hold the keyword file to be chosen.
    if (HoldsData("."))
        return sDir = ".", true;
    std::vector<std::string> places;
    for (const std::string& s : XdgDataDirs())
        AddUnique(places, s + "/quillobar/data");
    std::string sShare = PrefixShare();
    if (!sShare.empty())
        AddUnique(places, sShare + "/quillobar/data");
#ifdef QUILL_INSTALL_DATADIR
    AddUnique(places, std::string(QUILL_INSTALL_DATADIR) + "/quillobar/data");
#endif
    std::string sExe = ExecutableDir();
    if (!sExe.empty())
        AddUnique(places, sExe + "/data");
    for (const std::string& s : places)
        if (HoldsData(s))
            return sDir = s, true;
    // The message lists the places in the order they were tried.
    sError = "no game data (a folder holding Kipo.KWI) in the working directory";
    for (const std::string& s : places)
        sError += ", " + s;
    sError += "; name one with --data DIR or QUILLOBAR_DATA";
    return false;
}

// Only builds the list; whether a file exists is left to FindFontFile. A set QUILLOBAR_FONT shuts
// out the others, so a wrong setting is reported instead of being passed over.
std::vector<std::string> FontCandidates() {
    std::string sSetting = Env("QUILLOBAR_FONT");
    if (!sSetting.empty())
        return {sSetting};
    std::vector<std::string> v;
    std::string sExe = ExecutableDir();
    if (!sExe.empty()) {
        AddUnique(v, sExe + "/share/" + kpszFontFile); // a build folder
        AddUnique(v, sExe + "/../share/quillobar/" + kpszFontFile);
        AddUnique(v, sExe + "/" + kpszFontFile);
    }
#ifdef QUILL_INSTALL_DATADIR
    AddUnique(v, std::string(QUILL_INSTALL_DATADIR) + "/quillobar/" + kpszFontFile);
#endif
#ifdef QUILL_FONT_DIR
    AddUnique(v, std::string(QUILL_FONT_DIR) + "/" + kpszFontFile);
#endif
    return v;
}

std::string FindFontFile(std::string& sError) {
    std::vector<std::string> v = FontCandidates();
    for (const std::string& s : v)
        if (IsFile(s))
            return s;
    sError = std::string("the font ") + kpszFontFile + " is missing; looked for";
    for (size_t i = 0; i < v.size(); ++i)
        sError += (i ? ", " : " ") + v[i];
    return "";
}

std::string FindSoundFont() {
    std::string sSetting = Env("QUILLOBAR_SOUNDFONT");
    if (!sSetting.empty())
        return sSetting;
    std::vector<std::string> v;
    std::string sShare = PrefixShare();
    // The font's name outranks its place: TimGM6mb.sf2 is tried under the prefix and under /usr
    // before default-GM.sf2 is tried at all.
    for (const char* pszName : {"TimGM6mb.sf2", "default-GM.sf2"}) {
        if (!sShare.empty())
            AddUnique(v, sShare + "/sounds/sf2/" + pszName);
        AddUnique(v, std::string("/usr/share/sounds/sf2/") + pszName);
    }
    for (const std::string& s : v)
        if (IsFile(s))
            return s;
    return "/usr/share/sounds/sf2/TimGM6mb.sf2";
}
