/*
 * Tells whether paths are folders or the same file, and reads whole input files with a size limit.
 * The checks ask the system through stat, so a path that does not exist is neither a folder nor
 * the same as another.
 */
#include "tools/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsFolder(const std::string& sPath) {
    struct stat st;
    return stat(sPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Inode numbers are unique only within a device, so both must match.
bool SameFile(const std::string& sA, const std::string& sB) {
    struct stat a, b;
    return stat(sA.c_str(), &a) == 0 && stat(sB.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool OutputIsInput(const std::string& sOut, const std::vector<std::string>& inputs) {
    for (const auto& sIn : inputs)
        if (SameFile(sOut, sIn)) {
            fprintf(stderr, "%s: error: would replace the input %s\n", sOut.c_str(), sIn.c_str());
            return true;
        }
    return false;
}

bool ReadInputFile(const std::string& sPath, std::vector<BYTE>& data, size_t nMax,
                   std::string& sReason) {
    data.clear();
    int fd = open(sPath.c_str(), O_RDONLY);
    if (fd < 0) {
        sReason = strerror(errno);
        return false;
    }
    struct stat st;
    bool bOk = false;
    // Asks about the open descriptor, so the answers concern the very file that is read below.
    // Folders are tested before other irregular files to get the system's own wording.
    if (fstat(fd, &st) != 0)
        sReason = strerror(errno);
    else if (S_ISDIR(st.st_mode))
        sReason = strerror(EISDIR);
    else if (!S_ISREG(st.st_mode))
        sReason = "not a regular file";
    else if (static_cast<unsigned long long>(st.st_size) > nMax)
        sReason = "larger than " + std::to_string(nMax) + " bytes";
    else {
        data.resize(static_cast<size_t>(st.st_size));
        size_t nDone = 0;
        bOk = true;
        // A read may return fewer bytes than asked for. Bytes added to the file after its size was
        // taken are not read.
        while (bOk && nDone < data.size()) {
            ssize_t n = read(fd, data.data() + nDone, data.size() - nDone);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                sReason = n < 0 ? strerror(errno) : "the file shrank while it was read";
                bOk = false;
            } else {
                nDone += static_cast<size_t>(n);
            }
        }
    }
    close(fd);
    if (!bOk)
        data.clear();
    return bOk;
}
