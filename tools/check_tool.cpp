// quill check DIR [--src PATH...]
#include "check.h"
#include "quill.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: quill check DIR [--src PATH...]\n"
    "  reads the data folder DIR as the game does and reports what the game would miss or\n"
    "  refuse: files the engine and the scripts name, the entries it runs, the main pack's\n"
    "  pictures, animation and picture numbers, hit boxes and values out of range. Messages\n"
    "  point at the source lines through the line table DIR/Kipo.LIN.\n"
    "  --src PATH...  check these script sources (.qs files, or folders searched for them)\n"
    "                 in place of the folder's compiled scripts\n"
    "Exit code: 0 without errors (warnings allowed), 1 with errors, 2 for a wrong command line.\n";

} // namespace

// The .qs files of a source path: the file itself, or those under a folder in name order.
bool CollectQsSources(const std::string& sPath, std::vector<std::string>& out) {
    std::error_code ec;
    fs::path p = fs::u8path(sPath);
    // A path that does not exist also takes this branch, because is_directory then returns false
    // instead of throwing. It is passed on as given, whatever its extension.
    if (!fs::is_directory(p, ec)) {
        out.push_back(sPath);
        return true;
    }
    std::vector<std::string> found;
    // A failed open or step sets ec, which ends the loop and is tested below it.
    for (fs::recursive_directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".qs")
            found.push_back(it->path().u8string());
    if (ec)
        return false;
    // Directory iteration has no fixed order, so sorting keeps the sources in the same order from
    // run to run. Only this folder's files are sorted; earlier entries in out stay in front.
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
    return true;
}

int QuillCheck(int argc, char** argv) {
    std::string sDir;
    std::vector<std::string> sources;
    bool bSrc = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            fputs(kUsage, stdout);
            return 0;
        }
        // The switch stays on for the rest of the line, so DIR has to come first: "--src a.qs
        // data" takes data as a source and ends with "no data folder given".
        if (a == "--src") {
            bSrc = true;
        } else if (a.rfind("-", 0) == 0 && a.size() > 1) {
            fprintf(stderr, "quill check: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else if (bSrc) {
            if (!CollectQsSources(a, sources)) {
                fprintf(stderr, "quill check: %s: cannot read the folder\n", a.c_str());
                return 1;
            }
        } else if (sDir.empty()) {
            sDir = a;
        } else {
            fprintf(stderr, "quill check: one data folder only ('%s' is a second)\n%s", a.c_str(),
                    kUsage);
            return 2;
        }
    }
    if (sDir.empty()) {
        fprintf(stderr, "quill check: no data folder given\n%s", kUsage);
        return 2;
    }
    // A folder without .qs files is collected successfully but adds nothing. Going on with an
    // empty list would look like a run without --src.
    if (bSrc && sources.empty()) {
        fprintf(stderr, "quill check: --src names no script source\n");
        return 2;
    }
    CHECKRESULT r = CheckDataFolder(sDir, sources);
    for (const auto& s : r.messages)
        fprintf(stderr, "%s\n", s.c_str());
    // The count itself is not returned, since an exit status cut to 8 bits would turn 256 errors
    // into 0.
    return r.nErrors ? 1 : 0;
}
