/*
 * Turns the command line and the QUILLOBAR_ environment variables into settings, then hands
 * control to WinMain. Options are read left to right first, and a bad one leaves through Refuse
 * with code 2. The stage, the data folder and the font are then checked in turn, so that a failure
 * is reported on stderr before the game starts. Record and replay paths are made absolute before
 * the working directory moves to the data folder. The overrides and the display profile are set
 * last, just ahead of WinMain.
 */
#include "program.h"

#include "../platform/startup.h"
#include "../shell/winmain.h"
#include "first_stage.h"
#include "profile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The %*s pads the second line by the length of the program name: "usage: " and the seven leading
// spaces match, so "quillobar" adds nine more and both option lists start in the same column.
const char kUsage[] =
    "usage: %s [--data DIR] [--window | --fullscreen] [--scale integer|fit|stretch]\n"
    "       %*s [--record FILE | --replay FILE] [--stage NAME] [--help] [--version]\n";

// A printf format with three %s, filled in this order: the profile sentence, the settings path,
// the program name. A literal percent sign added here must be doubled.
const char kHelp[] =
    "\n"
    "%s.\n"
    "\n"
    "  --data DIR      the game's data folder; else QUILLOBAR_DATA, else the working\n"
    "                  directory when it holds Kipo.KWI, else the installed data\n"
    "                  ($XDG_DATA_HOME/quillobar/data, then each of $XDG_DATA_DIRS),\n"
    "                  else the data/ folder beside the program\n"
    "  --window        play in a window (QUILLOBAR_WINDOW=1)\n"
    "  --fullscreen    play full screen (the default)\n"
    "  --scale MODE    integer: the largest whole multiple of the picture;\n"
    "                  fit: the largest 4:3 area (the default); stretch: the whole window\n"
    "  --record FILE   write the keys as the game read them to FILE (QUILLOBAR_RECORD)\n"
    "  --replay FILE   play FILE back instead of the keyboard (QUILLOBAR_REPLAY)\n"
    "  --stage NAME    skip the logo and the title and begin play at the stage NAME of\n"
    "                  the stage list, or at its number (QUILLOBAR_STAGE)\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Controls: arrows (or keypad 8 4 6 2) move, Ctrl or Space swing, Shift special,\n"
    "Alt guard, H+E and H+A trade magic for health and guard, C+X the magic attack,\n"
    "Return confirms, End pauses, Escape leaves (in the pause: quits). A game pad works\n"
    "too: d-pad or left stick move, A swing, X special, B guard, Y Return, Back Escape,\n"
    "Start pause, shoulder buttons H+E and H+A, left trigger C+X. F11 or Alt+Enter\n"
    "switch between full screen and a window.\n"
    "\n"
    "Settings (window, size, scaling, volumes, keys, pad): %s\n"
    "Other variables: QUILLOBAR_SOUNDFONT, QUILLOBAR_FONT. See %s(6).\n";

void Usage(FILE* f, const char* pszProgram) {
    // The * width takes an int, hence the cast of the size_t.
    fprintf(f, kUsage, pszProgram, static_cast<int>(strlen(pszProgram)), "");
}

// Exits with 2 after the usage text, for a bad command line.
[[noreturn]] void Refuse(const char* pszProgram, const std::string& sWhat) {
    fprintf(stderr, "%s: %s\n", pszProgram, sWhat.c_str());
    Usage(stderr, pszProgram);
    // exit does not unwind the stack, so the locals of RunGame are not destroyed on this path.
    exit(2);
}

} // namespace

int RunGame(int argc, char** argv, const char* pszProgram, const DISPLAYPROFILE* pProfile) {
    sdlbackend::OVERRIDES o;
    std::string sData;
    std::string sStage;
    bool bStageGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string sValue;
        bool bInline = false;
        size_t eq = a.find('=');
        // Splits at the first '=' only, so "--data=/a=b" gives the option "--data" and the value
        // "/a=b".
        if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
            sValue = a.substr(eq + 1);
            a = a.substr(0, eq);
            bInline = true;
        }
        // Yields the inline value or else consumes the next argument, moving i past it so the loop
        // does not read it as an option. An empty value is refused in both forms, as in "--data=".
        auto Value = [&]() {
            if (!bInline) {
                if (i + 1 >= argc)
                    Refuse(pszProgram, a + " needs a value");
                sValue = argv[++i];
            }
            if (sValue.empty())
                Refuse(pszProgram, a + " needs a value");
            return sValue;
        };
        if (a == "--help" || a == "-h") {
            Usage(stdout, pszProgram);
            std::string sFile = sdlbackend::SettingsFile();
            printf(kHelp,
                   pProfile == &gProfile320 ? "The game in the 320x200 display profile"
                                            : "The game in the 640x480 display profile",
                   sFile.empty() ? "$XDG_CONFIG_HOME/quillobar/quillobar.ini" : sFile.c_str(),
                   pszProgram);
            return 0;
        }
        if (a == "--version") {
            printf("%s %s\n", pszProgram, QUILL_VERSION);
            return 0;
        }
        // Without this check "--window=0" would be taken as "--window" and its value silently
        // dropped.
        if (bInline && (a == "--window" || a == "--fullscreen"))
            Refuse(pszProgram, a + " takes no value");
        if (a == "--data") {
            sData = Value();
        } else if (a == "--window") {
            // Both switches write the same field, so the later one on the command line wins.
            o.nWindowed = 1;
        } else if (a == "--fullscreen") {
            o.nWindowed = 0;
        } else if (a == "--scale") {
            std::string s = Value();
            sdlbackend::SCALE n;
            if (!sdlbackend::ParseScale(s, n))
                Refuse(pszProgram, "--scale must be integer, fit or stretch, not '" + s + "'");
            o.nScale = static_cast<int>(n);
        } else if (a == "--record") {
            o.sRecord = Value();
        } else if (a == "--replay") {
            o.sReplay = Value();
        } else if (a == "--stage") {
            sStage = Value();
            bStageGiven = true;
        } else {
            // Quotes argv[i] rather than a, which has lost any "=value" part by now.
            Refuse(pszProgram, "unknown option " + std::string(argv[i]));
        }
    }
    std::string sError;
    // The variable counts only without --stage. If it is set but empty, SetFirstStage is not
    // called.
    if (!bStageGiven && getenv("QUILLOBAR_STAGE"))
        sStage = getenv("QUILLOBAR_STAGE");
    if (!sStage.empty() && !SetFirstStage(sStage, sError))
        Refuse(pszProgram, sError);
    std::string sDir;
    if (!FindDataDir(sData, sDir, sError)) {
        fprintf(stderr, "%s: %s\n", pszProgram, sError.c_str());
        return 1;
    }
    if (FindFontFile(sError).empty()) {
        fprintf(stderr, "%s: %s (set QUILLOBAR_FONT to name it)\n", pszProgram, sError.c_str());
        return 1;
    }
    // Files named on the command line or in the environment are taken from where the program
    // was started, not from the data folder.
    char aCwd[4096];
    std::string sCwd = getcwd(aCwd, sizeof(aCwd)) ? aCwd : ".";
    // The option wins; the variable fills in only a path still empty.
    if (o.sRecord.empty() && getenv("QUILLOBAR_RECORD"))
        o.sRecord = getenv("QUILLOBAR_RECORD");
    if (o.sReplay.empty() && getenv("QUILLOBAR_REPLAY"))
        o.sReplay = getenv("QUILLOBAR_REPLAY");
    // Started in /tmp/run, "keys.rec" becomes "/tmp/run/keys.rec". An empty path must stay empty,
    // or it would turn into the name of a folder.
    for (std::string* p : {&o.sRecord, &o.sReplay})
        if (!p->empty() && (*p)[0] != '/')
            *p = sCwd + "/" + *p;
    // From here on relative file names resolve inside the data folder.
    if (chdir(sDir.c_str()) != 0) {
        fprintf(stderr, "%s: %s: cannot enter the data folder: %s\n", pszProgram, sDir.c_str(),
                strerror(errno));
        return 1;
    }
    sdlbackend::SetOverrides(o);
    gpProfile = pProfile;
    int nResult = WinMain(nullptr, nullptr, "", 1);
    // The result of WinMain counts only if a frame was reached and the display held; otherwise the
    // exit code is 1, even when WinMain returned 0.
    return sdlbackend::GameFrameCalled() && !sdlbackend::DisplayFailed() ? nResult : 1;
}
