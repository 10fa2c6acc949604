/*
 * Turns the text of an input script into key changes, screenshot requests and optional seed and
 * frame settings. ParseKeyScript goes line by line: the part after '#' is tried as a directive,
 * then the part before it is read as "FRAME +KEY" or "FRAME -KEY". The first bad line ends the
 * parse with its number in the message, and key changes are put in frame order only once all lines
 * are read.
 */
#include "keyscript.h"

#include "../keyboard.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

// "seed N" or "frames N" as the whole of a comment.
bool CommentNumber(const std::string& sComment, const char* pszKey, long long& nOut) {
    std::istringstream in(sComment);
    std::string sKey, sRest;
    long long n = 0;
    // The last test refuses trailing words, so "seed 5" is a setting while "seed 5 was slow" stays
    // an ordinary comment.
    if (!(in >> sKey) || sKey != pszKey || !(in >> n) || (in >> sRest))
        return false;
    nOut = n;
    return true;
}

// "screenshot N FILE": false when the comment is something else; otherwise true, with an
// error in sError for a bad one.
bool CommentShot(const std::string& sComment, SHOTREQUEST& shot, std::string& sError) {
    std::istringstream in(sComment);
    std::string sKey, sFrame;
    if (!(in >> sKey) || sKey != "screenshot" || !(in >> sFrame))
        return false;
    char* pEnd = nullptr;
    long nFrame = strtol(sFrame.c_str(), &pEnd, 10);
    // A second word that is not a number makes this plain prose, as in "screenshot of the title",
    // and not an error.
    if (*pEnd)
        return false;
    std::string sFile;
    std::getline(in, sFile);
    // The rest of the line is the file name, so it may hold spaces inside. For a blank rest both
    // searches give npos: the first erase empties the string, and npos + 1 wraps to 0 in the
    // second.
    sFile.erase(0, sFile.find_first_not_of(" \t"));
    sFile.erase(sFile.find_last_not_of(" \t\r") + 1);
    // strtol stops at the limits of long on overflow, so a huge number fails this range test as
    // well.
    if (nFrame < 1 || nFrame > 100000000)
        sError = "screenshot frame " + sFrame + " is not 1 to 100000000";
    else if (sFile.empty())
        sError = "screenshot " + sFrame + " names no file";
    shot = {static_cast<int>(nFrame), sFile};
    return true;
}

} // namespace

// On false, out may already hold what the lines before the bad one gave, so use it only after
// true.
bool ParseKeyScript(const std::string& sText, KEYSCRIPT& out, std::string& sError) {
    out = KEYSCRIPT();
    std::istringstream in(sText);
    std::string sLine;
    int nLine = 0;
    while (std::getline(in, sLine)) {
        ++nLine;
        std::string sWhere = "line " + std::to_string(nLine) + ": ";
        size_t nHash = sLine.find('#');
        if (nHash != std::string::npos) {
            std::string sComment = sLine.substr(nHash + 1);
            long long n = 0;
            SHOTREQUEST shot;
            std::string sShotError;
            if (CommentShot(sComment, shot, sShotError)) {
                if (!sShotError.empty()) {
                    sError = sWhere + sShotError;
                    return false;
                }
                out.shots.push_back(shot);
            } else if (CommentNumber(sComment, "seed", n)) {
                if (n < 0 || n > 0xFFFFFFFFLL) {
                    sError = sWhere + "seed " + std::to_string(n) + " is not 0 to 4294967295";
                    return false;
                }
                // A later seed or frames comment replaces an earlier one, while screenshots add up
                // in file order.
                out.bSeed = true;
                out.nSeed = static_cast<DWORD>(n);
            } else if (CommentNumber(sComment, "frames", n)) {
                if (n < 1 || n > 100000000) {
                    sError = sWhere + "frames " + std::to_string(n) + " is not 1 to 100000000";
                    return false;
                }
                out.nFrames = static_cast<int>(n);
            }
            // Cutting the comment off lets one line carry both parts: "12 +SPACE # seed 5" sets
            // the seed and presses a key.
            sLine.resize(nHash);
        }
        std::istringstream ls(sLine);
        std::string sFrame, sKey, sRest;
        if (!(ls >> sFrame))
            continue;
        char* pEnd = nullptr;
        long nFrame = strtol(sFrame.c_str(), &pEnd, 10);
        // *pEnd catches trailing characters, as in "12x".
        if (*pEnd || nFrame < 1 || nFrame > 100000000) {
            sError = sWhere + "bad frame number '" + sFrame + "'";
            return false;
        }
        if (!(ls >> sKey) || sKey.size() < 2 || (sKey[0] != '+' && sKey[0] != '-')) {
            sError = sWhere + "expected +KEY or -KEY after the frame";
            return false;
        }
        int nCode = KeyCodeByName(sKey.c_str() + 1);
        if (nCode < 0) {
            sError = sWhere + "unknown key '" + sKey.substr(1) + "'";
            return false;
        }
        if (ls >> sRest) {
            sError = sWhere + "unexpected '" + sRest + "'";
            return false;
        }
        out.changes.push_back({static_cast<int>(nFrame), nCode, sKey[0] == '+'});
    }
    // The sort is stable so that changes on the same frame keep their order in the script: "5 +A"
    // followed by "5 -A" stays a press and then a release.
    std::stable_sort(out.changes.begin(), out.changes.end(),
                     [](const KEYCHANGE& a, const KEYCHANGE& b) { return a.nFrame < b.nFrame; });
    return true;
}
