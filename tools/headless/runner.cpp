/*
 * Runs the whole game without a window, fed by a key script, and records what happens. Options are
 * parsed first, then the script is read and the output files are opened, so that mistakes show
 * before the game starts. Callbacks registered with the headless backend then write one state line
 * per frame, one line per event and, when asked, screenshots, while WinMain runs the game to its
 * end. The callbacks use local variables of RunHeadless and are taken away before it returns.
 * State and event files get their final names only after the run.
 */
#include "runner.h"

#include "../../platform/headless/headless.h"
#include "../../res/first_stage.h"
#include "../../res/profile.h"
#include "../../shell/winmain.h"
#include "../png.h"
#include "state.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kUsage[] =
    "usage: quillobar-headless --data DIR [--profile 640|320] [--input FILE] [--frames N]\n"
    "                          [--seed N] [--stage NAME] [--state FILE] [--events FILE]\n"
    "                          [--shots DIR --shot-every K] [--help] [--version]\n";

// The b...Given flags tell a value from the command line apart from a default. They are needed
// because a recording, or for the stage an environment variable, may supply a value that only an
// explicit option overrides.
struct OPTIONS {
    std::string sData;
    std::string sProfile = "640";
    std::string sInput;
    long nFrames = 0;
    long nSeed = 1000;
    bool bSeedGiven = false;
    bool bFramesGiven = false;
    std::string sStage;
    bool bStageGiven = false;
    std::string sState;
    std::string sEvents;
    std::string sShots;
    long nShotEvery = 0;
};

// An empty path stays empty, which means that the option is not used. Joining it to the current
// folder would turn it into a real path.
std::string Absolute(const std::string& s) {
    if (s.empty() || s[0] == '/')
        return s;
    char aCwd[PATH_MAX];
    if (!getcwd(aCwd, sizeof(aCwd)))
        return s;
    return std::string(aCwd) + "/" + s;
}

bool ParseNumber(const char* pszFlag, const char* pszValue, long nMin, long nMax, long& nOut) {
    char* pEnd = nullptr;
    errno = 0;
    long n = strtol(pszValue, &pEnd, 10);
    // errno catches numbers too large for long, *pszValue an empty text and *pEnd trailing
    // characters, so 12x is refused instead of read as 12. nOut is changed only on success.
    if (errno || !*pszValue || *pEnd || n < nMin || n > nMax) {
        fprintf(stderr, "quillobar-headless: %s: '%s' is not a number from %ld to %ld\n", pszFlag,
                pszValue, nMin, nMax);
        return false;
    }
    nOut = n;
    return true;
}

// Help and version end the process from here. In all other cases false means that a message has
// been printed, and the caller returns 2.
bool Parse(int argc, char** argv, OPTIONS& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            fputs(kUsage, stdout);
            exit(0);
        }
        if (a == "--version") {
            printf("quillobar-headless %s\n", QUILL_VERSION);
            exit(0);
        }
        // The options without a value are dealt with above, so from here on each one takes the
        // next argument, whatever it looks like.
        if (i + 1 >= argc) {
            fprintf(stderr, "quillobar-headless: %s needs a value\n%s", a.c_str(), kUsage);
            return false;
        }
        const char* v = argv[++i];
        if (a == "--data")
            o.sData = v;
        else if (a == "--profile")
            o.sProfile = v;
        else if (a == "--input")
            o.sInput = v;
        else if (a == "--frames") {
            if (!ParseNumber("--frames", v, 1, 100000000, o.nFrames))
                return false;
            o.bFramesGiven = true;
        } else if (a == "--seed") {
            if (!ParseNumber("--seed", v, 0, 4294967295L, o.nSeed))
                return false;
            o.bSeedGiven = true;
        } else if (a == "--stage") {
            o.sStage = v;
            o.bStageGiven = true;
        } else if (a == "--state")
            o.sState = v;
        else if (a == "--events")
            o.sEvents = v;
        else if (a == "--shots")
            o.sShots = v;
        else if (a == "--shot-every") {
            if (!ParseNumber("--shot-every", v, 1, 100000000, o.nShotEvery))
                return false;
        } else {
            fprintf(stderr, "quillobar-headless: unknown option %s\n%s", a.c_str(), kUsage);
            return false;
        }
    }
    if (o.sData.empty()) {
        fprintf(stderr, "quillobar-headless: --data DIR is required\n%s", kUsage);
        return false;
    }
    if (o.sProfile != "640" && o.sProfile != "320") {
        fprintf(stderr, "quillobar-headless: --profile must be 640 or 320, not '%s'\n",
                o.sProfile.c_str());
        return false;
    }
    // The variable is used only when --stage is absent. An explicit empty name therefore switches
    // it off and leaves the first stage as it is.
    if (!o.bStageGiven && getenv("QUILLOBAR_STAGE"))
        o.sStage = getenv("QUILLOBAR_STAGE");
    std::string sError;
    if (!o.sStage.empty() && !SetFirstStage(o.sStage, sError)) {
        fprintf(stderr, "quillobar-headless: %s\n", sError.c_str());
        return false;
    }
    // With --shots alone every frame is saved. The step must not stay 0, since the frame number is
    // divided by it.
    if (!o.sShots.empty() && o.nShotEvery == 0)
        o.nShotEvery = 1;
    return true;
}

// Output written beside the final name and moved into place when the run is over.
class OUTPUT {
  public:
    // An empty path opens nothing and counts as success. Line then does nothing and Finish
    // succeeds, so callers need not ask whether the output was wanted.
    bool Open(const std::string& sPath) {
        if (sPath.empty())
            return true;
        sFinal = sPath;
        sTemp = sPath + ".part";
        f = fopen(sTemp.c_str(), "wb");
        if (!f)
            fprintf(stderr, "quillobar-headless: %s: cannot write: %s\n", sPath.c_str(),
                    strerror(errno));
        return f != nullptr;
    }
    void Line(const std::string& s) {
        if (f) {
            fwrite(s.data(), 1, s.size(), f);
            fputc('\n', f);
        }
    }
    bool Finish() {
        if (!f)
            return true;
        // The file is closed first so that buffered data is written out, and it is renamed only if
        // that worked. A file from an earlier run is kept until then.
        bool ok = fclose(f) == 0 && rename(sTemp.c_str(), sFinal.c_str()) == 0;
        // Tells the destructor that the file is already closed.
        f = nullptr;
        if (!ok)
            fprintf(stderr, "quillobar-headless: %s: cannot write\n", sFinal.c_str());
        return ok;
    }
    // Reached with an open file when the runner returns early, for instance because the data
    // folder cannot be entered. The partial file is removed and the final name is left untouched.
    ~OUTPUT() {
        if (f) {
            fclose(f);
            remove(sTemp.c_str());
        }
    }

  private:
    FILE* f = nullptr;
    std::string sFinal, sTemp;
};

} // namespace

int RunHeadless(int argc, char** argv) {
    OPTIONS o;
    if (!Parse(argc, argv, o))
        return 2;
    // These paths are meant relative to the folder the user started in, but the process moves into
    // the data folder before the outputs are renamed and the shots written. The data folder itself
    // needs no such treatment, as it is used once, for that move.
    o.sInput = Absolute(o.sInput);
    o.sState = Absolute(o.sState);
    o.sEvents = Absolute(o.sEvents);
    o.sShots = Absolute(o.sShots);

    KEYSCRIPT input;
    if (!o.sInput.empty()) {
        std::ifstream in(o.sInput, std::ios::binary);
        if (!in) {
            fprintf(stderr, "quillobar-headless: %s: cannot read\n", o.sInput.c_str());
            return 2;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        std::string sError;
        if (!ParseKeyScript(ss.str(), input, sError)) {
            fprintf(stderr, "quillobar-headless: %s: %s\n", o.sInput.c_str(), sError.c_str());
            return 2;
        }
    }
    if (!o.sShots.empty()) {
        struct stat st;
        // mkdir is tried only when nothing is there, and it makes just the last folder of the
        // path; its parent must exist.
        if (stat(o.sShots.c_str(), &st) != 0 && mkdir(o.sShots.c_str(), 0777) != 0) {
            fprintf(stderr, "quillobar-headless: %s: cannot make the folder: %s\n",
                    o.sShots.c_str(), strerror(errno));
            return 2;
        }
    }
    OUTPUT state, events;
    if (!state.Open(o.sState) || !events.Open(o.sEvents))
        return 2;
    if (chdir(o.sData.c_str()) != 0) {
        fprintf(stderr, "quillobar-headless: %s: cannot enter the data folder: %s\n",
                o.sData.c_str(), strerror(errno));
        return 2;
    }

    // Set before WinMain, so that the game starts with the chosen profile.
    gpProfile = o.sProfile == "320" ? &gProfile320 : &gProfile640;
    // A recording carries its seed and length; the flags win when both are given.
    if (input.bSeed && !o.bSeedGiven)
        o.nSeed = input.nSeed;
    if (input.nFrames && !o.bFramesGiven)
        o.nFrames = input.nFrames;
    headless::Reset(static_cast<DWORD>(o.nSeed));
    headless::SetInput(input.changes);
    headless::SetFrameLimit(static_cast<int>(o.nFrames));
    headless::SetEventSink([&](const std::string& s) { events.Line(s); });
    bool bShotFailed = false;
    headless::SetFrameHook([&](int nFrame, int) {
        state.Line(GameStateJson(nFrame));
        // With a step of 10, frame 60 is saved as frame000060.png and frame 61 is not. After one
        // failure no more shots are tried, so the message appears once while the state lines go
        // on.
        if (!o.sShots.empty() && nFrame % o.nShotEvery == 0 && !bShotFailed) {
            headless::SCREENVIEW v = headless::Visible();
            // There may be no visible picture at this moment; the frame is then passed over and
            // does not count as a failure.
            if (v.pPixels) {
                char aName[32];
                snprintf(aName, sizeof(aName), "/frame%06d.png", nFrame);
                std::string sError;
                if (!WritePngIndexed(o.sShots + aName, v.nW, v.nH, v.pPixels,
                                     headless::ShownPalette(), sError)) {
                    fprintf(stderr, "quillobar-headless: %s\n", sError.c_str());
                    bShotFailed = true;
                }
            }
        }
    });
    int nExit = WinMain(nullptr, nullptr, "", 1);
    // Sent while the sink is still in place, so the event file ends with the exit code.
    headless::Event("exit", {}, {{"code", nExit}});
    // The sink and the hook hold references to local variables, which are gone once this function
    // returns.
    headless::SetEventSink(nullptr);
    headless::SetFrameHook(nullptr);
    bool ok = state.Finish() && events.Finish() && !bShotFailed;
    // The game's own exit code is passed on only when all output was written; otherwise the result
    // is 2, the code also used for bad arguments.
    return ok ? nExit : 2;
}
