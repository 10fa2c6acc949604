/*
 * Runs programs for tests and collects their exit code and output, and supplies temporary folders,
 * file helpers and small lookups in JSON lines. A run sends the child's output to temporary files,
 * waits for it to end and only then reads them back. The JSON helpers search the text for exact
 * patterns rather than parse it, so they match only keys written with no space around the colon.
 */
#include "run.h"

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child's writes moved the file offset it shares with this descriptor, so reading has to start
// with a rewind.
std::string Slurp(int fd) {
    std::string s;
    char a[4096];
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, a, sizeof(a))) > 0)
        s.append(a, n);
    return s;
}

// The name is removed at once; the data lives until the last descriptor closes, so nothing is left
// behind.
int TempFile() {
    char aName[] = "/tmp/quill-run-XXXXXX";
    int fd = mkstemp(aName);
    unlink(aName);
    return fd;
}

} // namespace

RUNRESULT RunProgram(const std::string& sProgram, const std::vector<std::string>& args) {
    RUNRESULT r;
    int fdOut = TempFile();
    int fdErr = TempFile();
    // Output goes to files, not pipes, so a child that writes a lot cannot block while the parent
    // waits.
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fdOut, 1);
        dup2(fdErr, 2);
        int fdNull = open("/dev/null", O_RDONLY);
        dup2(fdNull, 0);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(sProgram.c_str()));
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(sProgram.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    // A child killed by signal 9 is reported as 137, as a shell does.
    r.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
    r.sOut = Slurp(fdOut);
    r.sErr = Slurp(fdErr);
    close(fdOut);
    close(fdErr);
    return r;
}

TempDir::TempDir() {
    char aTemplate[] = "/tmp/quill-test-XXXXXX";
    sPath = mkdtemp(aTemplate);
}

TempDir::~TempDir() {
    std::string sCmd = "rm -rf '" + sPath + "'";
    if (system(sCmd.c_str()) != 0) {
    }
}

void TempDir::Clear() const {
    for (const auto& e : std::filesystem::directory_iterator(sPath))
        std::filesystem::remove_all(e.path());
}

void TempDir::Write(const std::string& sName, const std::string& sData) const {
    std::ofstream(sPath + "/" + sName, std::ios::binary) << sData;
}

bool PathExists(const std::string& sPath) {
    struct stat st;
    return stat(sPath.c_str(), &st) == 0;
}

bool MakeFolder(const std::string& sPath) {
    return mkdir(sPath.c_str(), 0777) == 0;
}

std::string ReadFile(const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> ReadLines(const std::string& sPath) {
    std::vector<std::string> v;
    std::ifstream in(sPath);
    std::string s;
    while (std::getline(in, s))
        v.push_back(s);
    return v;
}

long long JsonNumber(const std::string& sLine, const std::string& sKey, long long nMissing) {
    std::string s = "\"" + sKey + "\":";
    size_t n = sLine.find(s);
    if (n == std::string::npos)
        return nMissing;
    return strtoll(sLine.c_str() + n + s.size(), nullptr, 10);
}

// Objects must be flat: each ends at its first closing brace, and the array at its first closing
// bracket.
std::vector<std::string> JsonObjects(const std::string& sLine, const std::string& sArray) {
    std::vector<std::string> a;
    size_t n = sLine.find("\"" + sArray + "\":[");
    if (n == std::string::npos)
        return a;
    size_t nEnd = sLine.find(']', n);
    for (size_t k = sLine.find('{', n); k < nEnd; k = sLine.find('{', k + 1))
        a.push_back(sLine.substr(k, sLine.find('}', k) - k + 1));
    return a;
}

std::string JsonText(const std::string& sLine, const std::string& sKey) {
    std::string s = "\"" + sKey + "\":\"";
    size_t n = sLine.find(s);
    if (n == std::string::npos)
        return {};
    n += s.size();
    return sLine.substr(n, sLine.find('"', n) - n);
}
