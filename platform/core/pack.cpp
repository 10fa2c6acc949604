// The pack reader. Open checks the whole directory and every entry header against the file's
// size, so later reads of an entry never run past the end of the file.
#include "../pack.h"

#include "../files.h"
#include "sprite.h"

#include <algorithm>
#include <cstring>

namespace {

// Least significant byte first. The casts come before the shifts because a byte promoted to int
// could overflow when shifted by 24.
DWORD GetU32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
           static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
}

// Moves the handle's one file position, so every read names its own address. A short read is a
// failure.
bool ReadAt(HFILE h, long nAddr, void* pBuf, long nBytes) {
    if (_llseek(h, static_cast<LONG>(nAddr), FILE_BEGIN) != nAddr)
        return false;
    return _lread(h, pBuf, static_cast<UINT>(nBytes)) == static_cast<UINT>(nBytes);
}

} // namespace

CTDPL::CTDPL() = default;

CTDPL::~CTDPL() {
    Close();
}

// Can be called repeatedly: the handle is reset after closing, so the destructor or the next Open
// does not close it twice.
void CTDPL::Close() {
    if (hFile != HFILE_ERROR)
        _lclose(hFile);
    hFile = HFILE_ERROR;
    aEntry.clear();
}

// Closes the old pack first, so a failed Open leaves the object empty, not with the pack it had.
// The new entries are gathered in aRead and become members only when all of them have passed.
int CTDPL::Open(const char* pszName) {
    Close();
    HFILE h = _lopen(pszName, OF_READ);
    if (h == HFILE_ERROR)
        return 0;
    std::vector<ENTRY> aRead;
    bool bOk = false;
    // The loop runs once; it lets each failed check break out to the shared clean-up, which closes
    // h.
    do {
        LONG nEnd = _llseek(h, 0, FILE_END);
        if (nEnd == HFILE_ERROR || nEnd < kPackHeaderSize)
            break;
        long long nFileSize = nEnd;
        BYTE aHeader[kPackHeaderSize];
        if (!ReadAt(h, 0, aHeader, kPackHeaderSize) || memcmp(aHeader, kabPackMagic, 4) != 0 ||
            (aHeader[4] | aHeader[5] << 8) != kPackVersion)
            break;
        long long nCount = GetU32(aHeader + 8);
        // Done in long long, so a count near the 32-bit limit cannot overflow. The test against
        // the file size comes before the allocation and keeps a false count from asking for more
        // than the file holds.
        long long nDirEnd = kPackHeaderSize + 4 * nCount;
        if (nDirEnd > nFileSize)
            break;
        std::vector<BYTE> aDir(static_cast<size_t>(4 * nCount));
        if (nCount && !ReadAt(h, kPackHeaderSize, aDir.data(), static_cast<long>(aDir.size())))
            break;
        aRead.reserve(static_cast<size_t>(nCount));
        bool bBad = false;
        for (long long i = 0; i < nCount && !bBad; ++i) {
            long long nAddr = GetU32(aDir.data() + 4 * i);
            bBad = nAddr < nDirEnd || nAddr + kPackEntryFixed > nFileSize;
            // The name length, the longest name and the five bytes after it.
            BYTE aEntry[1 + 255 + 5];
            // An entry near the end of the file may have fewer bytes left than the buffer holds,
            // so the read is cut to what is there.
            long nHave = static_cast<long>(
                bBad ? 0 : std::min<long long>(sizeof(aEntry), nFileSize - nAddr));
            bBad = bBad || !ReadAt(h, static_cast<long>(nAddr), aEntry, nHave);
            if (bBad)
                break;
            long nName = aEntry[0];
            long long nData = nAddr + kPackEntryFixed + nName;
            bBad = nData > nFileSize;
            if (bBad)
                break;
            // The kind byte follows the name and the size follows the kind: with a name of 3 bytes
            // the kind is at aEntry[4] and the size at 5 to 8.
            long long nSize = GetU32(aEntry + 1 + nName + 1);
            bBad = nData + nSize > nFileSize;
            if (!bBad)
                aRead.push_back({static_cast<long>(nAddr), static_cast<long>(nData),
                                 static_cast<long>(nSize), aEntry[1 + nName],
                                 std::string(reinterpret_cast<char*>(aEntry + 1), nName)});
        }
        bOk = !bBad;
    } while (false);
    if (!bOk) {
        _lclose(h);
        return 0;
    }
    hFile = h;
    aEntry = std::move(aRead);
    return 1;
}

// The pointer is good only until the next Open or Close, which replace or clear the entries.
const CTDPL::ENTRY* CTDPL::Entry(int nIndex) const {
    if (nIndex < 0 || nIndex >= static_cast<int>(aEntry.size()))
        return nullptr;
    return &aEntry[nIndex];
}

int CTDPL::GetTDN() const {
    return static_cast<int>(aEntry.size());
}

// The kind is checked before anything is read; a bad index, another kind or a short read gives
// null.
tagSSPR* CTDPL::LoadSpr(int nIndex) {
    const ENTRY* e = Entry(nIndex);
    if (!e || e->bKind != PACK_SPRITE)
        return nullptr;
    std::vector<BYTE> aData(static_cast<size_t>(e->nSize));
    if (!ReadAt(hFile, e->nData, aData.data(), e->nSize))
        return nullptr;
    return MakeSprite(aData.data(), aData.size());
}

// The pack still owns the handle: it turns invalid at Close, and seeking on it does not disturb
// LoadSpr, which seeks for itself.
HFILE CTDPL::GetHandle() const {
    return hFile;
}

// 0 can stand for a bad index because Open accepts no entry address inside the header or
// directory.
long CTDPL::GetAddr(int nIndex) const {
    const ENTRY* e = Entry(nIndex);
    return e ? e->nAddr : 0;
}

int CTDPL::GetKind(int nIndex) const {
    const ENTRY* e = Entry(nIndex);
    return e ? e->bKind : -1;
}

long CTDPL::GetDataAddr(int nIndex) const {
    const ENTRY* e = Entry(nIndex);
    return e ? e->nData : 0;
}

// 0 may also be the size of a real, empty entry; GetKind's -1 tells a bad index apart.
long CTDPL::GetSize(int nIndex) const {
    const ENTRY* e = Entry(nIndex);
    return e ? e->nSize : 0;
}

std::string CTDPL::GetName(int nIndex) const {
    const ENTRY* e = Entry(nIndex);
    return e ? e->sName : std::string();
}
