#include "xdisplay.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t gXvfb = -1;

// The next number of a PPM header, past white space and '#' comments.
bool HeaderNumber(std::istream& in, int& n) {
    for (;;) {
        int c = in.peek();
        if (c == '#') {
            std::string sSkip;
            std::getline(in, sSkip);
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            in.get();
        } else {
            break;
        }
    }
    return static_cast<bool>(in >> n);
}

// Starts an Xvfb of the tests' size; its display number, or an empty text when it did not start.
std::string SpawnXvfb(pid_t& pid) {
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    pid = fork();
    if (pid == 0) {
        // The server ends with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The server keeps no descriptor of ours open: a test's pipes must close when it ends.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != fds[1])
                close(fd);
        std::string sFd = std::to_string(fds[1]);
        std::string sScreen = std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
        freopen("/dev/null", "w", stderr);
        // Without -noreset the server resets whenever its last client leaves, and hangs up on
        // a client that connects meanwhile: a game starting as a screenshot ends would find no
        // display.
        execlp("Xvfb", "Xvfb", "-displayfd", sFd.c_str(), "-screen", "0", sScreen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string sNumber;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        sNumber += c;
    close(fds[0]);
    return sNumber;
}

} // namespace

bool StartXvfb(std::string& sError) {
    std::string sNumber = SpawnXvfb(gXvfb);
    if (sNumber.empty()) {
        sError = "Xvfb did not start (Debian package xvfb)";
        return false;
    }
    setenv("DISPLAY", (":" + sNumber).c_str(), 1);
    return true;
}

void StopXvfb() {
    // A failed fork leaves -1 here, and kill(-1) would signal every process we may signal.
    if (gXvfb > 0) {
        kill(gXvfb, SIGTERM);
        waitpid(gXvfb, nullptr, 0);
        gXvfb = -1;
    }
}

SHOT Screenshot() {
    SHOT shot;
    char aName[] = "/tmp/quill-shot-XXXXXX";
    int fd = mkstemp(aName);
    if (fd < 0)
        return shot;
    close(fd);
    std::string sCmd = "xwd -root -silent | convert xwd:- ppm:" + std::string(aName);
    if (system(sCmd.c_str()) == 0) {
        std::ifstream in(aName, std::ios::binary);
        char aMagic[2] = {0, 0};
        int nMax = 0;
        in.read(aMagic, 2);
        bool bOk = aMagic[0] == 'P' && aMagic[1] == '6' && HeaderNumber(in, shot.nW) &&
                   HeaderNumber(in, shot.nH) && HeaderNumber(in, nMax);
        // Eats the one white space byte after the maximum value; the pixels start right behind it.
        in.get();
        // A maximum of 255 means one byte per colour, so three bytes fill one RGB.
        if (bOk && nMax == 255 && shot.nW > 0 && shot.nH > 0) {
            shot.pixels.resize(static_cast<size_t>(shot.nW) * shot.nH);
            in.read(reinterpret_cast<char*>(shot.pixels.data()),
                    static_cast<std::streamsize>(shot.pixels.size() * 3));
            if (!in)
                shot = SHOT();
        } else {
            shot = SHOT();
        }
    }
    unlink(aName);
    return shot;
}

OTHERXVFB::OTHERXVFB() {
    std::string sNumber = SpawnXvfb(pid);
    if (!sNumber.empty())
        sDisplay = ":" + sNumber;
}

OTHERXVFB::~OTHERXVFB() {
    Kill();
}

void OTHERXVFB::Kill() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}
