// Data files by the names the data gives them: '\' folders, case-insensitive fallback, and
// code-page-949 names mapped to the UTF-8 names files carry here. Directory listings are
// cached because the per-frame script entry opens its file every frame.
#include "backend.h"
#include "files.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Listing {
    std::vector<std::string> names;
};

std::map<std::string, Listing>& Cache() {
    static std::map<std::string, Listing> cache;
    return cache;
}

std::map<std::string, std::string>& Resolved() {
    static std::map<std::string, std::string> resolved;
    return resolved;
}

// Changes ASCII letters only; all other bytes stay, so multi-byte characters are not damaged.
std::string Lower(const std::string& s) {
    std::string r = s;
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// A directory that cannot be opened is cached as an empty listing. Files added later stay out of a
// cached listing until ResetDataPathCache. The returned reference survives later insertions, as
// map elements do not move.
const Listing& ListDir(const std::string& dir) {
    auto it = Cache().find(dir);
    if (it != Cache().end())
        return it->second;
    Listing l;
    if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
        while (dirent* e = readdir(d))
            l.names.emplace_back(e->d_name);
        closedir(d);
    }
    return Cache().emplace(dir, std::move(l)).first->second;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Case-insensitive walk, component by component, through the cached listings.
std::string Walk(const std::string& path) {
    std::string out;
    size_t i = 0;
    if (!path.empty() && path[0] == '/') {
        out = "/";
        i = 1;
    }
    // The bound includes path.size() so that the last component is handled; j is then the size and
    // i ends one past it. Empty parts from doubled slashes are skipped.
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        std::string part = path.substr(i, j - i);
        if (!part.empty() && part != ".") {
            std::string dir = out.empty() ? "" : out;
            std::string cand = dir + part;
            // The spelling as given wins if it exists; the listing is searched only when it does
            // not. Parts already matched keep their on-disk spelling in out, so "DATA/a.txt" can
            // become "data/A.TXT".
            if (part != ".." && !Exists(cand)) {
                std::string low = Lower(part);
                bool found = false;
                for (auto& n : ListDir(dir.empty() ? "" : dir.substr(0, dir.size() - 1)).names) {
                    if (Lower(n) == low) {
                        cand = dir + n;
                        found = true;
                        break;
                    }
                }
                // One component without a match fails the whole walk, and the caller goes on to
                // its next candidate.
                if (!found)
                    return "";
            }
            out = cand;
            if (j < path.size())
                out += "/";
        }
        i = j + 1;
    }
    return out;
}

} // namespace

void ResetDataPathCache() {
    Cache().clear();
    Resolved().clear();
}

std::string ResolveDataPath(const char* pszName) {
    if (!pszName || !*pszName)
        return "";
    std::string name(pszName);
    // A remembered path is checked again, so a file that has since gone is searched for afresh.
    // Failures are not remembered here.
    auto hit = Resolved().find(name);
    if (hit != Resolved().end() && Exists(hit->second))
        return hit->second;
    std::string path = name;
    // Done on the raw bytes before conversion: no trail byte in code page 949 equals a backslash,
    // so no character is split.
    for (auto& c : path)
        if (c == '\\')
            c = '/';
    std::vector<std::string> tries{path};
    // The converted name is tried first, then the bytes as given, which covers names that are
    // already UTF-8.
    if (!IsAscii(path)) {
        tries.insert(tries.begin(), Cp949ToUtf8(path));
    }
    for (auto& t : tries) {
        std::string found = Exists(t) ? t : Walk(t);
        if (!found.empty()) {
            Resolved()[name] = found;
            return found;
        }
    }
    return "";
}

HFILE _lopen(const char* pszName, int) {
    std::string path = ResolveDataPath(pszName);
    int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st;
        // Opening a directory read-only succeeds on POSIX systems, so it has to be turned into a
        // failure here.
        if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        BackendOpenFailed(pszName ? pszName : "");
        return HFILE_ERROR;
    }
    return fd;
}

UINT _lread(HFILE hFile, void* pBuf, UINT nBytes) {
    if (hFile < 0 || (!pBuf && nBytes))
        return static_cast<UINT>(HFILE_ERROR);
    size_t nDone = 0;
    char* p = static_cast<char*>(pBuf);
    // read may deliver less than asked, so it is repeated until nBytes are in or the file ends. An
    // error after some bytes returns the count so far; HFILE_ERROR is returned only if nothing was
    // read.
    while (nDone < nBytes) {
        ssize_t n = read(hFile, p + nDone, nBytes - nDone);
        if (n < 0)
            return nDone ? static_cast<UINT>(nDone) : static_cast<UINT>(HFILE_ERROR);
        if (n == 0)
            break;
        nDone += static_cast<size_t>(n);
    }
    return static_cast<UINT>(nDone);
}

LONG _llseek(HFILE hFile, LONG nOffset, int nOrigin) {
    if (hFile < 0)
        return HFILE_ERROR;
    // Any origin other than FILE_CURRENT or FILE_END counts from the start.
    int whence = nOrigin == FILE_CURRENT ? SEEK_CUR : nOrigin == FILE_END ? SEEK_END : SEEK_SET;
    off_t r = lseek(hFile, nOffset, whence);
    return r < 0 ? HFILE_ERROR : static_cast<LONG>(r);
}

HFILE _lclose(HFILE hFile) {
    if (hFile < 0)
        return HFILE_ERROR;
    return close(hFile) == 0 ? 0 : HFILE_ERROR;
}
