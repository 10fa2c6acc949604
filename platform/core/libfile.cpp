// Whole files for the library's own formats.
#include "libfile.h"
#include "../files.h"

#include <cstdio>
#include <unistd.h>

// Learns the size by seeking to the end and checks it against nMax before anything is allocated.
// After false, data is empty, whatever had been read.
bool ReadDataFile(const char* pszName, std::vector<BYTE>& data, size_t nMax) {
    data.clear();
    HFILE h = _lopen(pszName, OF_READ);
    if (h == HFILE_ERROR)
        return false;
    LONG nSize = _llseek(h, 0, FILE_END);
    bool bOk = nSize >= 0 && static_cast<size_t>(nSize) <= nMax && _llseek(h, 0, FILE_BEGIN) == 0;
    if (bOk) {
        data.resize(static_cast<size_t>(nSize));
        bOk = _lread(h, data.data(), static_cast<UINT>(nSize)) == static_cast<UINT>(nSize);
    }
    _lclose(h);
    if (!bOk)
        data.clear();
    return bOk;
}

bool ReadDiskFile(const std::string& sPath, std::vector<BYTE>& data, size_t nMax) {
    data.clear();
    FILE* f = fopen(sPath.c_str(), "rb");
    if (!f)
        return false;
    bool bOk = fseek(f, 0, SEEK_END) == 0;
    long nSize = bOk ? ftell(f) : -1;
    bOk = nSize >= 0 && static_cast<size_t>(nSize) <= nMax && fseek(f, 0, SEEK_SET) == 0;
    if (bOk) {
        data.resize(static_cast<size_t>(nSize));
        // A short read counts as failure. An empty file passes with 0 == 0 and gives true with no
        // data.
        bOk = fread(data.data(), 1, data.size(), f) == data.size();
    }
    fclose(f);
    if (!bOk)
        data.clear();
    return bOk;
}

bool WriteFileAtomic(const std::string& sPath, const std::vector<BYTE>& data) {
    // The temporary file lies beside the target, so the rename stays within one folder, and the
    // process id keeps two processes from writing to the same one.
    std::string sTemp = sPath + ".tmp" + std::to_string(getpid());
    FILE* f = fopen(sTemp.c_str(), "wb");
    if (!f)
        return false;
    bool bOk = fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose stands first so that the file is closed even after a failed write. Buffered bytes may
    // fail to go out only here.
    bOk = (fclose(f) == 0) && bOk;
    if (bOk)
        bOk = rename(sTemp.c_str(), sPath.c_str()) == 0;
    if (!bOk)
        remove(sTemp.c_str());
    return bOk;
}
