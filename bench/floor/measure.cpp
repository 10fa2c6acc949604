// quill_measure: runs one program on the X display and measures it from /proc, for
// scripts/bench --running.
//
//   quill_measure run [options] -- PROGRAM [ARGS...]
//   quill_measure report RECORDS...
//
// `run` starts PROGRAM (pinned to a core with --cpu), takes the time from the start to the first
// picture with content on the display (the screen's centre read back with MIT-SHM every 2 ms and
// the whole screen every 50 ms until a pixel is not black; the server must start with a black
// root window, Xvfb -br), and then measures
// windows of the run: processor time of the process and of each of its threads from
// /proc/PID/stat and /proc/PID/task/*/stat (utime + stime), as a share of one core over the
// window's wall time, peak memory (VmHWM) and resident memory, and the 1-minute load average.
// It prints one record a line on standard output:
//
//   program NAME key=value...        first_ms, exit, ...
//   window NAME WINDOW key=value...  seconds, cpu, slice_min/median/max, fps, hwm_mb, ...
//   thread NAME WINDOW LABEL cpu=X
//   curve NAME t=S frame=N hwm_mb=X rss_mb=X
//
// Windows come from frame markers or from the clock:
//   --markers DIR --window NAME:F0:F1 ...  the program writes DIR/NNNNNN.png at the end of each
//       marked frame N (a replay's "# screenshot" lines); a window runs from the end of frame F0
//       to the end of frame F1, its slices from marker to marker (with --slice-frames N only the
//       markers F0 + kN), and the frame rate is the frames over the markers' modification
//       times. The program ends by itself.
//   --settle S --seconds T --slice U  one window "run" of T seconds, S seconds after the first
//       picture, in slices of U seconds; then the program is sent SIGTERM.
// Other options: --name NAME, --cwd DIR, --env NAME=VALUE, --log FILE (the program's standard
// output and error), --cpu N, --timeout S (the longest the program may run), --server PID (a
// process whose share is measured alongside, the X server), --poll-ms N (how often the screen is
// read back while waiting for the first picture; 2).
//
// `report` reads the records of one or more runs of the whole measurement and prints the tables
// that go into docs/performance.md.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sched.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

void SleepSeconds(double d) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(d);
    ts.tv_nsec = static_cast<long>((d - static_cast<double>(ts.tv_sec)) * 1e9);
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

std::string ReadText(const std::string& sFile) {
    std::ifstream in(sFile);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

double LoadAverage() {
    return atof(ReadText("/proc/loadavg").c_str());
}

const long kTicks = sysconf(_SC_CLK_TCK);

// utime + stime of a /proc stat file, in clock ticks; -1 when it cannot be read.
long StatTicks(const std::string& sFile) {
    std::string s = ReadText(sFile);
    size_t n = s.rfind(')');
    if (n == std::string::npos)
        return -1;
    std::istringstream in(s.substr(n + 2));
    // After the name: state (3), ppid, pgrp, session, tty_nr, tpgid, flags, minflt, cminflt,
    // majflt, cmajflt, utime (14), stime (15).
    std::string sField;
    long nUser = 0, nSystem = 0;
    for (int i = 3; i <= 13; ++i)
        in >> sField;
    in >> nUser >> nSystem;
    return in ? nUser + nSystem : -1;
}

struct SAMPLE {
    double t = 0;
    long nTicks = -1;
    long nServerTicks = -1;
    std::map<int, std::pair<std::string, long>> threads; // tid -> name, ticks
    long nHwmKb = 0;
    long nRssKb = 0;
    double dLoad = 0;
};

long StatusKb(const std::string& sStatus, const char* pszKey) {
    size_t n = sStatus.find(pszKey);
    return n == std::string::npos ? 0 : atol(sStatus.c_str() + n + strlen(pszKey));
}

SAMPLE Sample(pid_t pid, pid_t server) {
    SAMPLE s;
    s.t = Now();
    std::string sDir = "/proc/" + std::to_string(pid);
    s.nTicks = StatTicks(sDir + "/stat");
    if (server > 0)
        s.nServerTicks = StatTicks("/proc/" + std::to_string(server) + "/stat");
    if (DIR* d = opendir((sDir + "/task").c_str())) {
        while (dirent* e = readdir(d)) {
            int nTid = atoi(e->d_name);
            if (nTid <= 0)
                continue;
            std::string sTask = sDir + "/task/" + e->d_name;
            long n = StatTicks(sTask + "/stat");
            if (n < 0)
                continue;
            std::string sName = ReadText(sTask + "/comm");
            while (!sName.empty() && (sName.back() == '\n' || sName.back() == ' '))
                sName.pop_back();
            s.threads[nTid] = {nTid == pid ? std::string("main") : sName, n};
        }
        closedir(d);
    }
    std::string sStatus = ReadText(sDir + "/status");
    s.nHwmKb = StatusKb(sStatus, "VmHWM:");
    s.nRssKb = StatusKb(sStatus, "VmRSS:");
    s.dLoad = LoadAverage();
    return s;
}

// The screen read back into shared memory; Content() is true once any pixel is not black.
class SCREEN {
  public:
    // The whole screen, or with nPatchW and nPatchH its centred part of that size.
    bool Open(std::string& sError, int nPatchW = 0, int nPatchH = 0) {
        dpy = XOpenDisplay(nullptr);
        if (!dpy) {
            sError = "cannot open the display (DISPLAY)";
            return false;
        }
        int nScreen = DefaultScreen(dpy);
        root = RootWindow(dpy, nScreen);
        nW = DisplayWidth(dpy, nScreen);
        nH = DisplayHeight(dpy, nScreen);
        if (nPatchW > 0 && nPatchH > 0 && nPatchW < nW && nPatchH < nH) {
            nX = (nW - nPatchW) / 2;
            nY = (nH - nPatchH) / 2;
            nW = nPatchW;
            nH = nPatchH;
        }
        if (!XShmQueryExtension(dpy)) {
            sError = "the display has no MIT-SHM";
            return false;
        }
        img = XShmCreateImage(dpy, DefaultVisual(dpy, nScreen), DefaultDepth(dpy, nScreen), ZPixmap,
                              nullptr, &shm, nW, nH);
        if (!img) {
            sError = "XShmCreateImage failed";
            return false;
        }
        shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line) * img->height,
                           IPC_CREAT | 0600);
        if (shm.shmid < 0) {
            sError = "shmget failed";
            return false;
        }
        shm.shmaddr = img->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        shm.readOnly = False;
        XShmAttach(dpy, &shm);
        XSync(dpy, False);
        shmctl(shm.shmid, IPC_RMID, nullptr);
        return true;
    }
    ~SCREEN() {
        if (img) {
            XShmDetach(dpy, &shm);
            XDestroyImage(img);
            shmdt(shm.shmaddr);
        }
        if (dpy)
            XCloseDisplay(dpy);
    }
    bool Content() {
        if (!XShmGetImage(dpy, root, img, nX, nY, AllPlanes))
            return false;
        size_t nBytes = static_cast<size_t>(img->bytes_per_line) * img->height;
        const auto* p = reinterpret_cast<const uint64_t*>(img->data);
        uint64_t nMask = img->bits_per_pixel == 32 ? 0x00ffffff00ffffffull : ~0ull;
        for (size_t i = 0; i < nBytes / 8; ++i)
            if (p[i] & nMask)
                return true;
        return false;
    }

  private:
    Display* dpy = nullptr;
    Window root = 0;
    int nX = 0, nY = 0, nW = 0, nH = 0;
    XImage* img = nullptr;
    XShmSegmentInfo shm{};
};

struct WINDOW {
    std::string sName;
    long nFrom = 0, nTo = 0;
};

struct OPTIONS {
    std::string sName = "program";
    std::string sCwd = ".";
    std::string sLog = "/dev/null";
    std::vector<std::pair<std::string, std::string>> env;
    int nCpu = -1;
    double dTimeout = 900;
    pid_t server = -1;
    std::string sMarkers;
    std::vector<WINDOW> windows;
    double dSettle = 2, dSeconds = 0, dSlice = 10;
    double dPoll = 0.002;
    long nSliceFrames = 0;
    std::vector<std::string> args;
};

[[noreturn]] void Usage() {
    fprintf(stderr,
            "usage: quill_measure run [--name NAME] [--cwd DIR] [--env NAME=VALUE]... "
            "[--log FILE] [--cpu N] [--timeout S] [--server PID] [--poll-ms N]\n"
            "           (--markers DIR --window NAME:F0:F1... [--slice-frames N] | --seconds T "
            "[--settle S] [--slice U]) -- PROGRAM [ARGS...]\n"
            "       quill_measure report RECORDS...\n");
    exit(2);
}

bool ParseRun(int argc, char** argv, OPTIONS& o) {
    int i = 2;
    auto Value = [&](const char* pszOpt) -> std::string {
        if (i + 1 >= argc) {
            fprintf(stderr, "quill_measure: %s needs a value\n", pszOpt);
            exit(2);
        }
        return argv[++i];
    };
    for (; i < argc; ++i) {
        std::string s = argv[i];
        if (s == "--") {
            for (++i; i < argc; ++i)
                o.args.push_back(argv[i]);
            break;
        }
        if (s == "--name") {
            o.sName = Value("--name");
        } else if (s == "--cwd") {
            o.sCwd = Value("--cwd");
        } else if (s == "--log") {
            o.sLog = Value("--log");
        } else if (s == "--env") {
            std::string v = Value("--env");
            size_t n = v.find('=');
            if (n == std::string::npos || n == 0) {
                fprintf(stderr, "quill_measure: --env %s: NAME=VALUE\n", v.c_str());
                return false;
            }
            o.env.emplace_back(v.substr(0, n), v.substr(n + 1));
        } else if (s == "--cpu") {
            o.nCpu = atoi(Value("--cpu").c_str());
        } else if (s == "--timeout") {
            o.dTimeout = atof(Value("--timeout").c_str());
        } else if (s == "--server") {
            o.server = atoi(Value("--server").c_str());
        } else if (s == "--markers") {
            o.sMarkers = Value("--markers");
        } else if (s == "--window") {
            std::string v = Value("--window");
            WINDOW w;
            size_t a = v.find(':'), b = v.rfind(':');
            if (a == std::string::npos || a == b || a == 0) {
                fprintf(stderr, "quill_measure: --window %s: NAME:F0:F1\n", v.c_str());
                return false;
            }
            w.sName = v.substr(0, a);
            w.nFrom = atol(v.c_str() + a + 1);
            w.nTo = atol(v.c_str() + b + 1);
            if (w.nFrom <= 0 || w.nTo <= w.nFrom) {
                fprintf(stderr, "quill_measure: --window %s: 0 < F0 < F1\n", v.c_str());
                return false;
            }
            o.windows.push_back(w);
        } else if (s == "--slice-frames") {
            o.nSliceFrames = atol(Value("--slice-frames").c_str());
        } else if (s == "--poll-ms") {
            o.dPoll = atof(Value("--poll-ms").c_str()) / 1000;
        } else if (s == "--settle") {
            o.dSettle = atof(Value("--settle").c_str());
        } else if (s == "--seconds") {
            o.dSeconds = atof(Value("--seconds").c_str());
        } else if (s == "--slice") {
            o.dSlice = atof(Value("--slice").c_str());
        } else {
            fprintf(stderr, "quill_measure: unknown option %s\n", s.c_str());
            return false;
        }
    }
    if (o.args.empty() || (o.sMarkers.empty() != o.windows.empty()) ||
        (o.sMarkers.empty() && o.dSeconds <= 0) || o.dSlice <= 0) {
        fprintf(stderr, "quill_measure: give a program after --, and either --markers with "
                        "--window or --seconds\n");
        return false;
    }
    return true;
}

pid_t Launch(const OPTIONS& o) {
    std::vector<char*> argv;
    for (const auto& a : o.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (o.nCpu >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(o.nCpu, &set);
            sched_setaffinity(0, sizeof(set), &set);
        }
        if (chdir(o.sCwd.c_str()) != 0)
            _exit(126);
        for (const auto& kv : o.env)
            setenv(kv.first.c_str(), kv.second.c_str(), 1);
        int fd = open(o.sLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        int fdNull = open("/dev/null", O_RDONLY);
        dup2(fdNull, 0);
        for (int i = 3; i < 1024; ++i)
            close(i);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

double Median(std::vector<double> a) {
    if (a.empty())
        return NAN;
    std::sort(a.begin(), a.end());
    size_t n = a.size();
    return n % 2 ? a[n / 2] : (a[n / 2 - 1] + a[n / 2]) / 2;
}

// Share of one core, in percent, between two samples.
double Share(long nTicks0, long nTicks1, double t0, double t1) {
    if (nTicks0 < 0 || nTicks1 < 0 || t1 <= t0)
        return NAN;
    return 100.0 * static_cast<double>(nTicks1 - nTicks0) / kTicks / (t1 - t0);
}

// Thread names grouped into what they are: SDL's audio thread runs the mixer and FluidSynth.
std::string ThreadLabel(const std::string& sName) {
    if (sName.rfind("SDLAudio", 0) == 0)
        return "audio";
    if (sName == "main")
        return "main";
    return "other";
}

// One measured window: its samples at start and end and at the slice boundaries in between.
struct SPAN {
    std::string sName;
    std::vector<SAMPLE> samples;
    double dFps = NAN;
    long nFrames = 0;
};

void PrintSpan(const OPTIONS& o, const SPAN& w) {
    const SAMPLE& a = w.samples.front();
    const SAMPLE& b = w.samples.back();
    // The slices' shares; a short last slice (under half the longest) is left out of them.
    double dLongest = 0;
    for (size_t i = 1; i < w.samples.size(); ++i)
        dLongest = std::max(dLongest, w.samples[i].t - w.samples[i - 1].t);
    std::vector<double> slices;
    for (size_t i = 1; i < w.samples.size(); ++i)
        if (w.samples[i].t - w.samples[i - 1].t >= dLongest / 2)
            slices.push_back(Share(w.samples[i - 1].nTicks, w.samples[i].nTicks, w.samples[i - 1].t,
                                   w.samples[i].t));
    double dHwmGrowth = (b.nHwmKb - a.nHwmKb) / 1024.0;
    printf("window %s %s seconds=%.2f cpu=%.2f slice_min=%.2f slice_median=%.2f slice_max=%.2f "
           "slices=%zu frames=%ld fps=%.3f hwm_mb=%.1f hwm_growth_mb=%.2f rss_start_mb=%.1f "
           "rss_end_mb=%.1f server_cpu=%.2f load_start=%.1f load_end=%.1f\n",
           o.sName.c_str(), w.sName.c_str(), b.t - a.t, Share(a.nTicks, b.nTicks, a.t, b.t),
           *std::min_element(slices.begin(), slices.end()), Median(slices),
           *std::max_element(slices.begin(), slices.end()), slices.size(), w.nFrames, w.dFps,
           b.nHwmKb / 1024.0, dHwmGrowth, a.nRssKb / 1024.0, b.nRssKb / 1024.0,
           Share(a.nServerTicks, b.nServerTicks, a.t, b.t), a.dLoad, b.dLoad);
    std::map<std::string, long> labels;
    for (const auto& [nTid, t] : b.threads) {
        auto it = a.threads.find(nTid);
        long n0 = it == a.threads.end() ? 0 : it->second.second;
        labels[ThreadLabel(t.first)] += t.second - n0;
    }
    for (const char* psz : {"main", "audio", "other"})
        printf("thread %s %s %s cpu=%.2f\n", o.sName.c_str(), w.sName.c_str(), psz,
               100.0 * static_cast<double>(labels[psz]) / kTicks / (b.t - a.t));
    // The threads by their own names, for the curious.
    std::map<std::string, long> names;
    for (const auto& [nTid, t] : b.threads) {
        auto it = a.threads.find(nTid);
        names[t.first] += t.second - (it == a.threads.end() ? 0 : it->second.second);
    }
    std::string sNames;
    for (const auto& [s, n] : names)
        if (n > 0)
            sNames += " " + s + "=" + std::to_string(n);
    printf("threadnames %s %s ticks:%s\n", o.sName.c_str(), w.sName.c_str(), sNames.c_str());
}

void PrintCurve(const OPTIONS& o, double t0, const SAMPLE& s, long nFrame) {
    printf("curve %s t=%.2f frame=%ld hwm_mb=%.1f rss_mb=%.1f\n", o.sName.c_str(), s.t - t0, nFrame,
           s.nHwmKb / 1024.0, s.nRssKb / 1024.0);
}

// The markers present in the folder: frame number -> modification time (CLOCK_REALTIME).
std::map<long, double> Markers(const std::string& sDir) {
    std::map<long, double> m;
    if (DIR* d = opendir(sDir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string s = e->d_name;
            if (s.size() != 10 || s.compare(6, 4, ".png") != 0)
                continue;
            struct stat st;
            if (stat((sDir + "/" + s).c_str(), &st) != 0 || st.st_size == 0)
                continue;
            m[atol(s.c_str())] = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec * 1e-9;
        }
        closedir(d);
    }
    return m;
}

int Run(const OPTIONS& o) {
    // A centred patch is read every few milliseconds (a whole screen takes the server about 2 ms
    // to copy, which would slow the program's own requests), the whole screen every 50 ms.
    SCREEN screen, patch;
    std::string sError;
    if (!screen.Open(sError) || !patch.Open(sError, 256, 192)) {
        fprintf(stderr, "quill_measure: %s\n", sError.c_str());
        return 1;
    }
    if (screen.Content())
        fprintf(stderr,
                "quill_measure: the screen is not black before %s starts: the first "
                "picture cannot be told\n",
                o.sName.c_str());
    double dLoad0 = LoadAverage();
    double t0 = Now();
    pid_t pid = Launch(o);
    if (pid < 0) {
        fprintf(stderr, "quill_measure: fork: %s\n", strerror(errno));
        return 1;
    }
    int nStatus = 0;
    bool bEnded = false;
    auto Ended = [&]() {
        if (!bEnded && waitpid(pid, &nStatus, WNOHANG) == pid)
            bEnded = true;
        return bEnded;
    };
    // The first picture.
    double dFirst = NAN;
    double dGrab = 0;
    int nGrabs = 0;
    double tWhole = t0;
    while (!Ended() && Now() - t0 < 20) {
        double t = Now();
        bool bWhole = t - tWhole >= 0.05;
        if (bWhole)
            tWhole = t;
        bool bContent = bWhole ? screen.Content() : patch.Content();
        dGrab += Now() - t;
        ++nGrabs;
        if (bContent) {
            dFirst = t - t0;
            break;
        }
        SleepSeconds(o.dPoll);
    }
    std::vector<SPAN> spans;
    std::vector<SAMPLE> curve;
    double dDeadline = t0 + o.dTimeout;
    if (!o.sMarkers.empty()) {
        // Windows by frame markers: a sample when each marker appears.
        std::map<long, double> seen;
        std::map<long, SAMPLE> atMarker;
        for (bool bLast = false; !bLast && Now() < dDeadline;) {
            // One more look after the program has ended.
            bLast = Ended();
            std::map<long, double> m = Markers(o.sMarkers);
            for (const auto& [nFrame, dMtime] : m) {
                if (seen.count(nFrame))
                    continue;
                seen[nFrame] = dMtime;
                atMarker[nFrame] = Sample(pid, o.server);
                PrintCurve(o, t0, atMarker[nFrame], nFrame);
            }
            if (!bLast)
                SleepSeconds(0.01);
        }
        for (const WINDOW& w : o.windows) {
            SPAN s;
            s.sName = w.sName;
            for (const auto& [nFrame, sample] : atMarker)
                if (nFrame == w.nFrom || nFrame == w.nTo ||
                    (nFrame > w.nFrom && nFrame < w.nTo &&
                     (o.nSliceFrames <= 0 || (nFrame - w.nFrom) % o.nSliceFrames == 0)))
                    s.samples.push_back(sample);
            if (s.samples.size() < 2 || !atMarker.count(w.nFrom) || !atMarker.count(w.nTo)) {
                fprintf(stderr,
                        "quill_measure: %s: window %s (frames %ld to %ld): markers "
                        "missing\n",
                        o.sName.c_str(), w.sName.c_str(), w.nFrom, w.nTo);
                continue;
            }
            s.nFrames = w.nTo - w.nFrom;
            s.dFps = static_cast<double>(s.nFrames) / (seen[w.nTo] - seen[w.nFrom]);
            spans.push_back(s);
        }
    } else {
        // One window by the clock, in slices.
        SPAN s;
        s.sName = "run";
        double tStart = (std::isnan(dFirst) ? Now() : t0 + dFirst) + o.dSettle;
        int nSlices = std::max(1, static_cast<int>(std::lround(o.dSeconds / o.dSlice)));
        for (int i = 0; i <= nSlices && !Ended(); ++i) {
            double t = tStart + o.dSeconds * i / nSlices;
            double d = t - Now();
            if (d > 0)
                SleepSeconds(d);
            s.samples.push_back(Sample(pid, o.server));
            PrintCurve(o, t0, s.samples.back(), 0);
        }
        if (s.samples.size() == static_cast<size_t>(nSlices) + 1)
            spans.push_back(s);
        else
            fprintf(stderr, "quill_measure: %s ended before its window did\n", o.sName.c_str());
        if (!Ended()) {
            kill(pid, SIGTERM);
            for (int i = 0; i < 500 && !Ended(); ++i)
                SleepSeconds(0.01);
        }
    }
    if (!Ended()) {
        fprintf(stderr, "quill_measure: %s still runs: killed\n", o.sName.c_str());
        kill(pid, SIGKILL);
        waitpid(pid, &nStatus, 0);
    }
    int nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
    printf("program %s first_ms=%.1f grab_ms=%.2f exit=%d seconds=%.1f load_start=%.1f "
           "load_end=%.1f cpu=%d\n",
           o.sName.c_str(), dFirst * 1000, nGrabs ? dGrab * 1000 / nGrabs : 0.0, nExit, Now() - t0,
           dLoad0, LoadAverage(), o.nCpu);
    for (const SPAN& s : spans)
        PrintSpan(o, s);
    fflush(stdout);
    return spans.size() == (o.sMarkers.empty() ? 1 : o.windows.size()) ? 0 : 1;
}

// ---- report ----

struct RECORD {
    std::string sKind, sProgram, sWindow, sLabel;
    std::map<std::string, std::string> values;
    double Get(const std::string& s) const {
        auto it = values.find(s);
        return it == values.end() ? NAN : atof(it->second.c_str());
    }
};

std::vector<RECORD> ReadRecords(const std::string& sFile) {
    std::vector<RECORD> a;
    std::ifstream in(sFile);
    if (!in) {
        fprintf(stderr, "quill_measure: cannot read %s\n", sFile.c_str());
        exit(1);
    }
    std::string sLine;
    while (std::getline(in, sLine)) {
        std::istringstream ss(sLine);
        RECORD r;
        std::vector<std::string> words;
        std::string w;
        while (ss >> w) {
            size_t n = w.find('=');
            if (n != std::string::npos)
                r.values[w.substr(0, n)] = w.substr(n + 1);
            else
                words.push_back(w);
        }
        if (words.empty())
            continue;
        r.sKind = words[0];
        if (words.size() > 1)
            r.sProgram = words[1];
        if (words.size() > 2)
            r.sWindow = words[2];
        if (words.size() > 3)
            r.sLabel = words[3];
        a.push_back(r);
    }
    return a;
}

std::string Fixed(double d, int nDigits) {
    if (std::isnan(d))
        return "–";
    char a[32];
    snprintf(a, sizeof(a), "%.*f", nDigits, d);
    return a;
}

// "a / b" over the runs.
std::string Runs(const std::vector<double>& a, int nDigits) {
    std::string s;
    for (double d : a)
        s += (s.empty() ? "" : " / ") + Fixed(d, nDigits);
    return s.empty() ? "–" : s;
}

std::string Spread(const std::vector<double>& a) {
    std::vector<double> v;
    for (double d : a)
        if (!std::isnan(d))
            v.push_back(d);
    if (v.size() < 2)
        return "–";
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return Fixed(*hi - *lo, 2);
}

struct RUNS {
    std::vector<std::vector<RECORD>> runs;
    const RECORD* Find(size_t nRun, const std::string& sKind, const std::string& sProgram,
                       const std::string& sWindow = "", const std::string& sLabel = "") const {
        for (const RECORD& r : runs[nRun])
            if (r.sKind == sKind && r.sProgram == sProgram &&
                (sWindow.empty() || r.sWindow == sWindow) && (sLabel.empty() || r.sLabel == sLabel))
                return &r;
        return nullptr;
    }
    std::vector<double> Values(const std::string& sKind, const std::string& sProgram,
                               const std::string& sWindow, const std::string& sKey,
                               const std::string& sLabel = "") const {
        std::vector<double> a;
        for (size_t i = 0; i < runs.size(); ++i) {
            const RECORD* r = Find(i, sKind, sProgram, sWindow, sLabel);
            a.push_back(r ? r->Get(sKey) : NAN);
        }
        return a;
    }
    // Program and window names in the order they first appear.
    std::vector<std::pair<std::string, std::string>> Windows() const {
        std::vector<std::pair<std::string, std::string>> a;
        for (const auto& run : runs)
            for (const RECORD& r : run)
                if (r.sKind == "window" &&
                    std::find(a.begin(), a.end(), std::make_pair(r.sProgram, r.sWindow)) == a.end())
                    a.emplace_back(r.sProgram, r.sWindow);
        return a;
    }
};

double Mean(const std::vector<double>& a) {
    double d = 0;
    int n = 0;
    for (double v : a)
        if (!std::isnan(v)) {
            d += v;
            ++n;
        }
    return n ? d / n : NAN;
}

int Report(const std::vector<std::string>& files) {
    RUNS r;
    for (const auto& f : files)
        r.runs.push_back(ReadRecords(f));
    printf("CPU share of one core by window (run 1 / run 2 / ...), with the 10-second slices' "
           "range, the threads, the frame rate, peak memory and the load average:\n\n");
    fputs("| program | window | CPU % (runs) | spread | slices min–max | main % | audio % | "
          "other threads % | fps | peak MB (growth in window) | Xvfb % | load |\n",
          stdout);
    printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& [sProgram, sWindow] : r.Windows()) {
        std::vector<double> cpu = r.Values("window", sProgram, sWindow, "cpu");
        std::vector<double> lo = r.Values("window", sProgram, sWindow, "slice_min");
        std::vector<double> hi = r.Values("window", sProgram, sWindow, "slice_max");
        std::vector<double> hwm = r.Values("window", sProgram, sWindow, "hwm_mb");
        std::vector<double> grow = r.Values("window", sProgram, sWindow, "hwm_growth_mb");
        std::vector<double> load = r.Values("window", sProgram, sWindow, "load_end");
        std::string sSlices, sMem;
        for (size_t i = 0; i < lo.size(); ++i) {
            sSlices += (i ? " / " : "") + Fixed(lo[i], 1) + "–" + Fixed(hi[i], 1);
            sMem += (i ? " / " : "") + Fixed(hwm[i], 1) + " (+" + Fixed(grow[i], 1) + ")";
        }
        printf("| `%s` | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
               sProgram.c_str(), sWindow.c_str(), Runs(cpu, 2).c_str(), Spread(cpu).c_str(),
               sSlices.c_str(),
               Runs(r.Values("thread", sProgram, sWindow, "cpu", "main"), 2).c_str(),
               Runs(r.Values("thread", sProgram, sWindow, "cpu", "audio"), 2).c_str(),
               Runs(r.Values("thread", sProgram, sWindow, "cpu", "other"), 2).c_str(),
               Runs(r.Values("window", sProgram, sWindow, "fps"), 2).c_str(), sMem.c_str(),
               Runs(r.Values("window", sProgram, sWindow, "server_cpu"), 1).c_str(),
               Runs(load, 0).c_str());
    }
    printf("\nTime from the start to the first picture with content (ms; runs):\n\n");
    printf("| program | first picture ms | exit | peak MB: first sample … last | replay "
           "pictures equal to the headless run's |\n|---|---|---|---|---|\n");
    std::vector<std::string> programs;
    for (const auto& run : r.runs)
        for (const RECORD& rec : run)
            if (rec.sKind == "program" &&
                std::find(programs.begin(), programs.end(), rec.sProgram) == programs.end())
                programs.push_back(rec.sProgram);
    for (const auto& p : programs) {
        // Peak memory at the first and the last sample of each run: a flat curve keeps them
        // together.
        std::string sCurve, sReplay;
        for (size_t i = 0; i < r.runs.size(); ++i) {
            const RECORD* pFirst = nullptr;
            const RECORD* pLast = nullptr;
            for (const RECORD& rec : r.runs[i])
                if (rec.sKind == "curve" && rec.sProgram == p) {
                    if (!pFirst)
                        pFirst = &rec;
                    pLast = &rec;
                }
            sCurve += (i ? " / " : "") + (pFirst ? Fixed(pFirst->Get("hwm_mb"), 1) + " … " +
                                                       Fixed(pLast->Get("hwm_mb"), 1)
                                                 : std::string("–"));
            const RECORD* pReplay = r.Find(i, "replay", p);
            sReplay += (i ? " / " : "") + (pReplay ? Fixed(pReplay->Get("same_pictures"), 0) +
                                                         " of " + Fixed(pReplay->Get("of"), 0)
                                                   : std::string("–"));
        }
        printf("| `%s` | %s | %s | %s | %s |\n", p.c_str(),
               Runs(r.Values("program", p, "", "first_ms"), 0).c_str(),
               Runs(r.Values("program", p, "", "exit"), 0).c_str(), sCurve.c_str(),
               sReplay.c_str());
    }
    // The ratios, of the means over the runs: each game window against the floor of its picture
    // size and against the peer's demo loop.
    printf("\nRatios of the mean CPU shares (game window / floor, game window / peer):\n\n");
    fputs("| program | window | game % | / floor, all changing | / floor, field changing | "
          "/ peer | / peer, software renderer |\n",
          stdout);
    printf("|---|---|---|---|---|---|---|\n");
    for (const auto& [sProgram, sWindow] : r.Windows()) {
        if (sProgram != "quillobar" && sProgram != "quillobar320")
            continue;
        double dGame = Mean(r.Values("window", sProgram, sWindow, "cpu"));
        bool b640 = sProgram == "quillobar";
        double dWhole = Mean(r.Values("window", b640 ? "floor640" : "floor320", "run", "cpu"));
        double dField = b640 ? Mean(r.Values("window", "floor640field", "run", "cpu")) : NAN;
        double dPeer = Mean(r.Values("window", "chocolate-doom", "run", "cpu"));
        double dPeerSw = Mean(r.Values("window", "chocolate-doom-sw", "run", "cpu"));
        printf("| `%s` | %s | %s | %s | %s | %s | %s |\n", sProgram.c_str(), sWindow.c_str(),
               Fixed(dGame, 2).c_str(), Fixed(dGame / dWhole, 2).c_str(),
               Fixed(dGame / dField, 2).c_str(), Fixed(dGame / dPeer, 2).c_str(),
               Fixed(dGame / dPeerSw, 2).c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        Usage();
    std::string sCmd = argv[1];
    if (sCmd == "run") {
        OPTIONS o;
        if (!ParseRun(argc, argv, o))
            Usage();
        return Run(o);
    }
    if (sCmd == "report" && argc > 2)
        return Report(std::vector<std::string>(argv + 2, argv + argc));
    Usage();
}
