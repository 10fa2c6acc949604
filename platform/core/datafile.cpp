// Data files by the names the data gives them: '\' folders, case-insensitive fallback, and
// code-page-949 names mapped to the UTF-8 names files carry here. Directory listings are
// cached because the per-frame script entry opens its file every frame, and so are the bytes of
// small files opened more than once: an open of such a file that is unchanged on disk costs a
// stat, an open and an fstat, and its reads and seeks are copies from memory.
#include "backend.h"
#include "../files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <time.h>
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

std::string Lower(const std::string& s) {
    std::string r = s;
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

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

bool Exists(const std::string& path, struct stat* pSt = nullptr) {
    struct stat st;
    return stat(path.c_str(), pSt ? pSt : &st) == 0;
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
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        std::string part = path.substr(i, j - i);
        if (!part.empty() && part != ".") {
            std::string dir = out.empty() ? "" : out;
            std::string cand = dir + part;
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

// The lock of the caches: music may be looked up from the sound backend's own thread.
std::mutex& Lock() {
    static std::mutex m;
    return m;
}

// The path on disk of a data name and, when found, what stat says of it.
std::string Resolve(const char* pszName, struct stat* pSt) {
    if (!pszName || !*pszName)
        return "";
    std::string name(pszName);
    auto hit = Resolved().find(name);
    if (hit != Resolved().end() && Exists(hit->second, pSt))
        return hit->second;
    std::string path = name;
    for (auto& c : path)
        if (c == '\\')
            c = '/';
    std::vector<std::string> tries{path};
    if (!IsAscii(path)) {
        tries.insert(tries.begin(), Cp949ToUtf8(path));
    }
    for (auto& t : tries) {
        std::string found = Exists(t, pSt) ? t : Walk(t);
        if (!found.empty() && (found == t || Exists(found, pSt))) {
            Resolved()[name] = found;
            return found;
        }
    }
    return "";
}

// Files up to this size that are opened again within kOftenNs of their last open (the per-frame
// script) are read whole, kept and served from memory; other files (packs, opened once for a
// stage or now and then for a dialogue, and held open meanwhile) and larger files are read from
// disk piece by piece.
constexpr off_t kWholeFile = 1 << 20;
constexpr long long kOftenNs = 1000000000;
// The bytes of at most this much kept between opens.
constexpr size_t kKeptBytes = 8 << 20;

using Bytes = std::shared_ptr<const std::vector<char>>;

// What identifies a file's contents short of reading them. A write sets the change and
// modification times to the current coarse clock, so a file whose modification time is older
// than its bytes were read (by a margin for file systems with coarse time stamps) shows every
// later write; a newer one is read again at each open until it has aged.
struct STAMP {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
};

STAMP StampOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Same(const STAMP& a, const STAMP& b) {
    return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime == b.mtime &&
           a.ctime == b.ctime;
}

struct KEPT {
    STAMP stamp;
    timespec read{}; // when the bytes were read
    Bytes bytes;     // empty until the file is opened again soon after an open
    bool bOpened = false;
    timespec opened{}; // the last open, on the monotonic clock
};

std::map<std::string, KEPT>& Kept() {
    static std::map<std::string, KEPT> kept;
    return kept;
}

size_t& KeptSize() {
    static size_t n = 0;
    return n;
}

bool Settled(const KEPT& k) {
    constexpr time_t kMargin = 2;
    return k.stamp.mtime.tv_sec + kMargin <= k.read.tv_sec;
}

// Small files are read whole at their open; their descriptors stay open until _lclose, as
// any other, but reads and seeks on them are served from these bytes.
struct OPENFILE {
    Bytes bytes;
    long nPos = 0;
};

std::map<int, OPENFILE>& Served() {
    static std::map<int, OPENFILE> served;
    return served;
}

OPENFILE* Slot(HFILE h) {
    auto it = Served().find(h);
    return it == Served().end() ? nullptr : &it->second;
}

HFILE Serve(int fd, Bytes bytes) {
    Served()[fd] = OPENFILE{std::move(bytes), 0};
    return fd;
}

// Reads a small file whole from its descriptor; false on a read error.
bool ReadWhole(int fd, off_t nSize, std::vector<char>& out) {
    out.resize(static_cast<size_t>(nSize));
    size_t nDone = 0;
    while (nDone < out.size()) {
        ssize_t n = read(fd, out.data() + nDone, out.size() - nDone);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        nDone += static_cast<size_t>(n);
    }
    out.resize(nDone);
    return true;
}

} // namespace

void ResetDataPathCache() {
    std::lock_guard<std::mutex> lock(Lock());
    Cache().clear();
    Resolved().clear();
    Kept().clear();
    KeptSize() = 0;
}

std::string ResolveDataPath(const char* pszName) {
    std::lock_guard<std::mutex> lock(Lock());
    struct stat st;
    return Resolve(pszName, &st);
}

HFILE _lopen(const char* pszName, int) {
    std::lock_guard<std::mutex> lock(Lock());
    struct stat st;
    std::string path = Resolve(pszName, &st);
    int fd = path.empty() || S_ISDIR(st.st_mode) ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        BackendOpenFailed(pszName ? pszName : "");
        return HFILE_ERROR;
    }
    if (!S_ISREG(st.st_mode) || st.st_size > kWholeFile)
        return fd;
    KEPT& k = Kept()[path];
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const bool bOften =
        k.bOpened &&
        (now.tv_sec - k.opened.tv_sec) * 1000000000LL + (now.tv_nsec - k.opened.tv_nsec) < kOftenNs;
    k.bOpened = true;
    k.opened = now;
    if (k.bytes && Same(k.stamp, StampOf(st)) && Settled(k))
        return Serve(fd, k.bytes);
    if (!bOften)
        return fd;
    auto data = std::make_shared<std::vector<char>>();
    if (!ReadWhole(fd, st.st_size, *data)) { // let the reads report it as they would
        lseek(fd, 0, SEEK_SET);
        return fd;
    }
    if (k.bytes)
        KeptSize() -= k.bytes->size();
    k.bytes.reset();
    k.stamp = StampOf(st);
    clock_gettime(CLOCK_REALTIME, &k.read);
    if (KeptSize() + data->size() <= kKeptBytes) {
        k.bytes = data;
        KeptSize() += data->size();
    }
    return Serve(fd, std::move(data));
}

UINT _lread(HFILE hFile, void* pBuf, UINT nBytes) {
    std::lock_guard<std::mutex> lock(Lock());
    if (hFile < 0 || (!pBuf && nBytes))
        return static_cast<UINT>(HFILE_ERROR);
    if (OPENFILE* f = Slot(hFile)) {
        long nSize = static_cast<long>(f->bytes->size());
        long n = f->nPos >= nSize ? 0 : std::min<long>(nSize - f->nPos, static_cast<long>(nBytes));
        if (n > 0) {
            memcpy(pBuf, f->bytes->data() + f->nPos, static_cast<size_t>(n));
            f->nPos += n;
        }
        return static_cast<UINT>(n);
    }
    size_t nDone = 0;
    char* p = static_cast<char*>(pBuf);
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
    std::lock_guard<std::mutex> lock(Lock());
    if (hFile < 0)
        return HFILE_ERROR;
    if (OPENFILE* f = Slot(hFile)) {
        long nBase = nOrigin == FILE_CURRENT ? f->nPos
                     : nOrigin == FILE_END   ? static_cast<long>(f->bytes->size())
                                             : 0;
        long nPos = nBase + nOffset;
        if (nPos < 0 || nPos > INT32_MAX)
            return HFILE_ERROR;
        f->nPos = nPos;
        return static_cast<LONG>(nPos);
    }
    int whence = nOrigin == FILE_CURRENT ? SEEK_CUR : nOrigin == FILE_END ? SEEK_END : SEEK_SET;
    off_t r = lseek(hFile, nOffset, whence);
    return r < 0 ? HFILE_ERROR : static_cast<LONG>(r);
}

HFILE _lclose(HFILE hFile) {
    std::lock_guard<std::mutex> lock(Lock());
    if (hFile < 0)
        return HFILE_ERROR;
    Served().erase(hFile);
    return close(hFile) == 0 ? 0 : HFILE_ERROR;
}
