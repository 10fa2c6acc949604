/*
 * Starts programs as child processes and gives the tests the means to wait for them, signal them,
 * find their window and read what they left behind. A RealRun holds the child's pid and, once the
 * child has ended, its exit code; Running is the one place that collects that code, and Wait and
 * the destructor go through it. The free functions look at screenshots, key script comments and
 * the output of shell commands.
 */
#include "program_run.h"

#include "support/run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

RealRun::RealRun(const std::string& sProgram,
                 const std::vector<std::pair<std::string, std::string>>& env,
                 const std::string& sErrFile, bool bDisplay, const std::string& sDataDir)
    : RealRun(sDataDir, {sProgram}, env, sErrFile, bDisplay) {}

RealRun::RealRun(const std::string& sCwd, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& env,
                 const std::string& sErrFile, bool bDisplay) {
    // The entries point into args, which outlives the exec; execv needs the closing null to find
    // the end.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        // The folder is changed first, so a relative program path or sErrFile is taken from sCwd.
        if (chdir(sCwd.c_str()) != 0)
            _exit(126);
        // As from a terminal: a test run started in the background would have the interrupt
        // ignored, and the program would keep that.
        for (int nSignal : {SIGINT, SIGTERM, SIGHUP})
            signal(nSignal, SIG_DFL);
        for (const auto& kv : env)
            setenv(kv.first.c_str(), kv.second.c_str(), 1);
        // After env, so that without a display a DISPLAY given in env is dropped too.
        if (!bDisplay) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
        int fd = open(sErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        int fdNull = open("/dev/null", O_RDWR);
        dup2(fdNull, 0);
        dup2(fdNull, 1);
        for (int i = 3; i < 1024; ++i)
            close(i);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit leaves alone the parent's exit handlers and
        // unflushed buffers, which fork copied.
        _exit(127);
    }
}

RealRun::~RealRun() {
    // Running collects a child that has already ended, so the kill goes only to a pid that is
    // still ours.
    if (Running()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool RealRun::Running() {
    // waitpid hands over a child's status once, so the stored code answers from then on.
    if (nExit != kRunning)
        return false;
    int nStatus = 0;
    if (waitpid(pid, &nStatus, WNOHANG) == pid) {
        // exit(1) gives 1; an end by SIGKILL (9) gives 137.
        nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
        return false;
    }
    return true;
}

int RealRun::Wait(int nMillis) {
    auto tEnd = Clock::now() + std::chrono::milliseconds(nMillis);
    while (Running() && Clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Running() ? -1 : nExit;
}

void RealRun::Signal(int nSignal) {
    kill(pid, nSignal);
}

std::string RealRun::WindowId(const std::string& sDisplay) {
    std::string sEnv = sDisplay.empty() ? "" : "DISPLAY=" + sDisplay + " ";
    std::string sId = Output(sEnv + "xdotool search --all --pid " + std::to_string(pid) +
                             " --name '^Quillobar$' | head -1");
    while (!sId.empty() && (sId.back() == '\n' || sId.back() == ' '))
        sId.pop_back();
    return sId;
}

int Colours(const SHOT& s) {
    std::set<uint32_t> seen;
    for (const RGB& p : s.pixels)
        seen.insert((p.r << 16) | (p.g << 8) | p.b);
    return static_cast<int>(seen.size());
}

std::string Comment(const std::string& sFile, const std::string& sKey) {
    // "# seed 42" with the key "seed" matches the 7 characters "# seed " and yields "42"; the
    // first match wins.
    for (const auto& s : ReadLines(sFile))
        if (s.rfind("# " + sKey + " ", 0) == 0)
            return s.substr(sKey.size() + 3);
    return "";
}

bool HasTool(const char* pszName) {
    std::string sCmd = std::string("command -v ") + pszName + " >/dev/null 2>&1";
    return system(sCmd.c_str()) == 0;
}

std::string Output(const std::string& sCmd) {
    std::string sOut;
    if (FILE* p = popen(sCmd.c_str(), "r")) {
        char a[4096];
        size_t n;
        while ((n = fread(a, 1, sizeof(a), p)) > 0)
            sOut.append(a, n);
        pclose(p);
    }
    return sOut;
}

bool WaitUntilSounding(RealRun& run, const std::string& sAudio) {
    auto tEnd = Clock::now() + std::chrono::seconds(20);
    while (run.Running() && ReadFile(sAudio).size() < 44100 && Clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Asked again, so that a program which wrote enough sound and then ended counts as a failure.
    return run.Running() && ReadFile(sAudio).size() >= 44100;
}

void ExpectEndOnLostDisplay(RealRun& run, OTHERXVFB& server, const std::string& sErrFile) {
    server.Kill();
    int nExit = run.Wait(5000);
    std::string sErr = ReadFile(sErrFile);
    ASSERT_NE(nExit, -1) << "still running five seconds after its display died\n" << sErr;
    EXPECT_EQ(nExit, 1) << sErr;
    EXPECT_NE(sErr.find("quillobar: lost the connection to the display " + server.Display()),
              std::string::npos)
        << sErr;
}
