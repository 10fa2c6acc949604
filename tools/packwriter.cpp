/*
 * Lays out a pack in memory and puts finished bytes on disk in one step. EncodePack writes the
 * header, a table of offsets and then the entries; WriteFileAtomically knows nothing of that
 * layout. They share no state, so the caller must encode first and write only if that succeeded.
 */
#include "packwriter.h"

#include "manifest.h"
#include "packformat.h"
#include "platform/pack.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

bool EncodePack(const std::vector<PACKENTRYDATA>& aEntry, const std::string& sWhat,
                std::vector<BYTE>& a, std::string& sError) {
    auto Fail = [&](const char* pszMessage) {
        sError = PackMessage(sWhat, 0, pszMessage);
        return false;
    };
    a.assign(kabPackMagic, kabPackMagic + 4);
    AppendU16(a, kPackVersion);
    AppendU16(a, 0);
    AppendU32(a, static_cast<DWORD>(aEntry.size()));
    // Offsets are signed 32-bit numbers in the reader.
    long long nAt = kPackHeaderSize + 4LL * aEntry.size();
    // Offsets are worked out before any entry is written, so the sum must agree with the second
    // loop: a 1-byte name and 10 data bytes take 1 + 1 + 1 + 4 + 10 = 17 bytes, and the next
    // offset is 17 higher.
    for (const auto& e : aEntry) {
        if (e.sName.size() > 255)
            return Fail("entry name longer than 255 bytes");
        if (nAt > 0x7FFFFFFF)
            return Fail("the pack would be larger than 2 GB");
        AppendU32(a, static_cast<DWORD>(nAt));
        nAt += kPackEntryFixed + static_cast<long long>(e.sName.size() + e.aData.size());
    }
    if (nAt > 0x7FFFFFFF)
        return Fail("the pack would be larger than 2 GB");
    a.reserve(static_cast<size_t>(nAt));
    for (const auto& e : aEntry) {
        a.push_back(static_cast<BYTE>(e.sName.size()));
        a.insert(a.end(), e.sName.begin(), e.sName.end());
        a.push_back(e.bKind);
        AppendU32(a, static_cast<DWORD>(e.aData.size()));
        a.insert(a.end(), e.aData.begin(), e.aData.end());
    }
    return true;
}

bool WriteFileAtomically(const std::string& sPath, const std::vector<BYTE>& aBytes,
                         std::string& sError) {
    std::string sTemp = sPath + ".XXXXXX";
    // mkstemp fills in the X's in place, so it needs a writable, zero-ended copy.
    std::vector<char> aName(sTemp.begin(), sTemp.end());
    aName.push_back(0);
    int fd = mkstemp(aName.data());
    if (fd < 0) {
        sError = PackMessage(sPath, 0, std::string("cannot write: ") + strerror(errno));
        return false;
    }
    size_t nDone = 0;
    // write may take only part of the bytes at a time.
    while (nDone < aBytes.size()) {
        ssize_t n = write(fd, aBytes.data() + nDone, aBytes.size() - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        nDone += static_cast<size_t>(n);
    }
    int nErr = nDone == aBytes.size() ? 0 : errno ? errno : EIO;
    if (close(fd) != 0 && !nErr)
        nErr = errno;
    // mkstemp makes the file readable by its owner only; a pack is ordinary data.
    mode_t nMask = umask(0);
    // The mask can be read only by setting it, so the old one goes straight back. With 022 the
    // pack gets mode 0644.
    umask(nMask);
    if (!nErr && chmod(aName.data(), 0666 & ~nMask) != 0)
        nErr = errno;
    if (!nErr && rename(aName.data(), sPath.c_str()) != 0)
        nErr = errno;
    if (nErr) {
        // Every failure after mkstemp ends up here, still with the temporary name in place.
        unlink(aName.data());
        sError = PackMessage(sPath, 0, std::string("cannot write: ") + strerror(nErr));
        return false;
    }
    return true;
}
