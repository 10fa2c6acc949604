// The game programs under faults from outside: termination and hang-up signals at every kind of
// screen, the window taken away, the display lost, no sound device, no soundfont, and a storm of
// random keys. Each ends cleanly (or plays on) with its exit code and a line naming what failed,
// and a recording is either whole under its own name or not there at all.
#include "program_run.h"
#include "support/run.h"
#include "xdisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <random>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#undef None

namespace {

using Clock = std::chrono::steady_clock;

// The demo's data with the first stage shortened: its end comes at wave 2 instead of 150, so a
// replay reaches every kind of screen within 1,400 frames. With Return pressed as below, seed
// 1234: the logo until frame 250, the title until 318, the opening dialogue scene from 320 to
// 869, play from 870, the stage's tally from 1176 to 1326.
class DemoData {
  public:
    DemoData() {
        std::string sBin = QUILL_HEADLESS_BIN;
        std::string sQuill = sBin.substr(0, sBin.rfind('/') + 1) + "quill";
        std::string sDemo = std::string(QUILL_SDL_TESTDATA) + "/../../data";
        std::string sScripts = std::string(QUILL_SOURCE_DIR) + "/content/data/scripts";
        std::string sCmd = "cp -r '" + sDemo + "' '" + (dir / "data") + "' && mkdir '" +
                           (dir / "src") + "' && cp '" + sScripts + "'/*.qs '" + (dir / "src") +
                           "' && sed -i " + "'s/^항목 푸른숲\\.150 {/항목 푸른숲.2 {/' '" +
                           (dir / "src/stage1.qs") + "' && '" + sQuill + "' script build '" +
                           (dir / "src") + "'/*.qs -o '" + (dir / "data") + "' >/dev/null";
        bOk = system(sCmd.c_str()) == 0;
    }
    std::string Path() const { return dir / "data"; }
    bool bOk = false;

  private:
    TempDir dir;
};

// Return on the logo and every 40 frames through the title and the dialogue's first lines.
std::string DemoInput() {
    std::string s = "# seed 1234\n";
    for (int f = 5; f < 400; f += 40)
        s += std::to_string(f) + " +DIK_RETURN\n" + std::to_string(f + 2) + " -DIK_RETURN\n";
    return s;
}

class FaultTest : public ::testing::Test {
  protected:
    std::vector<std::pair<std::string, std::string>> Env() const {
        return {{"SDL_AUDIODRIVER", "disk"},
                {"SDL_DISKAUDIOFILE", dir / "audio.raw"},
                {"XDG_CONFIG_HOME", dir / "config"},
                {"QUILLOBAR_RECORD", dir / "rec.txt"}};
    }
    // A replay of DemoInput that writes dir/sync.png at the end of frame nFrame.
    std::pair<std::string, std::string> ReplayTo(int nFrame) const {
        dir.Write("input.txt", DemoInput() + "# screenshot " + std::to_string(nFrame) + " " +
                                   (dir / "sync.png") + "\n");
        return {"QUILLOBAR_REPLAY", dir / "input.txt"};
    }
    // Waits for the replay's picture: the program has worked that far.
    bool Reached(RealRun& run, int nMillis) const {
        auto tEnd = Clock::now() + std::chrono::milliseconds(nMillis);
        while (run.Running() && !PathExists(dir / "sync.png") && Clock::now() < tEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return PathExists(dir / "sync.png");
    }
    std::string Err() const { return ReadFile(dir / "err.txt"); }
    // The recording is whole under its own name, from its first frame to at least nFrame.
    void ExpectWholeRecording(int nFrame) const {
        EXPECT_FALSE(PathExists(dir / "rec.txt.part")) << "a half-written recording was left";
        ASSERT_TRUE(PathExists(dir / "rec.txt")) << Err();
        EXPECT_EQ(Comment(dir / "rec.txt", "seed"), "1234");
        std::string sFrames = Comment(dir / "rec.txt", "frames");
        ASSERT_FALSE(sFrames.empty()) << ReadFile(dir / "rec.txt");
        EXPECT_GE(std::stoi(sFrames), nFrame);
    }
    // Whatever the fault, no sanitizer report (in the sanitizer build) and no crash report.
    void TearDown() override {
        std::string sErr = Err();
        EXPECT_EQ(sErr.find("Sanitizer"), std::string::npos) << sErr;
        EXPECT_EQ(sErr.find("runtime error:"), std::string::npos) << sErr;
    }

    DemoData demo;
    TempDir dir;
};

// What a window manager does when the user closes a window: WM_DELETE_WINDOW in a
// WM_PROTOCOLS message to the window. Xlib is the one SDL uses, reached as the backend does.
bool SendWindowManagersClose(const std::string& sWindow) {
    void* pLib = dlopen("libX11.so.6", RTLD_NOW);
    if (!pLib)
        return false;
    auto Sym = [&](const char* pszName) { return dlsym(pLib, pszName); };
    Display* (*pOpen)(const char*) = nullptr;
    Atom (*pAtom)(Display*, const char*, Bool) = nullptr;
    Status (*pSend)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*pSync)(Display*, Bool) = nullptr;
    int (*pClose)(Display*) = nullptr;
    void* apSym[] = {Sym("XOpenDisplay"), Sym("XInternAtom"), Sym("XSendEvent"), Sym("XSync"),
                     Sym("XCloseDisplay")};
    memcpy(&pOpen, &apSym[0], sizeof(void*));
    memcpy(&pAtom, &apSym[1], sizeof(void*));
    memcpy(&pSend, &apSym[2], sizeof(void*));
    memcpy(&pSync, &apSym[3], sizeof(void*));
    memcpy(&pClose, &apSym[4], sizeof(void*));
    bool bOk = false;
    if (Display* pDisplay =
            (pOpen && pAtom && pSend && pSync && pClose) ? pOpen(nullptr) : nullptr) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = std::stoul(sWindow);
        e.xclient.message_type = pAtom(pDisplay, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(pAtom(pDisplay, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        bOk = pSend(pDisplay, e.xclient.window, False, NoEventMask, &e) != 0;
        pSync(pDisplay, False);
        pClose(pDisplay);
    }
    dlclose(pLib);
    return bOk;
}

// ---- Requests to end the program, on every kind of screen: the signals and the window
// manager's close

struct SIGNALCASE {
    const char* pszName;
    int nSignal; // 0: the window manager's close
    int nFrame;  // the frame of the demo's replay after which it comes
};

class SignalTest : public FaultTest, public ::testing::WithParamInterface<SIGNALCASE> {};

TEST_P(SignalTest, EndsThroughTheGamesShutDownWithExitCodeZeroAndAWholeRecording) {
    if (GetParam().nSignal == 0 && !HasTool("xdotool"))
        GTEST_SKIP() << "xdotool (Debian package xdotool) is needed to find the window";
    ASSERT_TRUE(demo.bOk);
    auto env = Env();
    env.push_back(ReplayTo(GetParam().nFrame));
    RealRun run(QUILL_BIN_640, env, dir / "err.txt", true, demo.Path());
    ASSERT_TRUE(Reached(run, 60000)) << Err();
    ASSERT_TRUE(run.Running()) << Err();
    if (GetParam().nSignal == 0)
        ASSERT_TRUE(SendWindowManagersClose(run.WindowId()));
    else
        run.Signal(GetParam().nSignal);
    int nExit = run.Wait(10000);
    ASSERT_NE(nExit, -1) << "still running ten seconds after the request\n" << Err();
    EXPECT_EQ(nExit, 0) << Err();
    ExpectWholeRecording(GetParam().nFrame);
    EXPECT_EQ(Err().find("quillobar:"), std::string::npos) << Err();
}

INSTANTIATE_TEST_SUITE_P(Faults, SignalTest,
                         ::testing::Values(SIGNALCASE{"TermOnTheLogo", SIGTERM, 100},
                                           SIGNALCASE{"HangUpOnTheLogo", SIGHUP, 100},
                                           SIGNALCASE{"InterruptOnTheTitle", SIGINT, 290},
                                           SIGNALCASE{"HangUpOnTheTitle", SIGHUP, 290},
                                           SIGNALCASE{"TermInTheDialogue", SIGTERM, 500},
                                           SIGNALCASE{"InterruptInTheDialogue", SIGINT, 500},
                                           SIGNALCASE{"HangUpInTheDialogue", SIGHUP, 500},
                                           SIGNALCASE{"InterruptInPlay", SIGINT, 1000},
                                           SIGNALCASE{"HangUpInPlay", SIGHUP, 1000},
                                           SIGNALCASE{"TermOnTheTally", SIGTERM, 1200},
                                           SIGNALCASE{"HangUpOnTheTally", SIGHUP, 1200},
                                           SIGNALCASE{"WindowManagersCloseOnTheTitle", 0, 290},
                                           SIGNALCASE{"WindowManagersCloseInPlay", 0, 1000},
                                           SIGNALCASE{"WindowManagersCloseOnTheTally", 0, 1200}),
                         [](const ::testing::TestParamInfo<SIGNALCASE>& info) {
                             return info.param.pszName;
                         });

// The game's own message box, drawn in its window, waits for a key; a signal ends the box and
// then the game, which ends by itself after that box.
class SignalInBoxTest : public FaultTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalInBoxTest, EndsTheBoxAndThenTheGame) {
    auto env = Env();
    env.push_back({"QUILLOBAR_STAGE", "없는곳"});
    RealRun run(QUILL_BIN_640, env, dir / "err.txt");
    const std::string sBox = "없는곳 스테이지가 목록에 없습니다.";
    auto tEnd = Clock::now() + std::chrono::seconds(30);
    while (run.Running() && Err().find(sBox) == std::string::npos && Clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(Err().find(sBox), std::string::npos) << Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(run.Running()) << "the box waits for a key\n" << Err();
    run.Signal(GetParam());
    int nExit = run.Wait(10000);
    ASSERT_NE(nExit, -1) << "still running ten seconds after the signal\n" << Err();
    EXPECT_EQ(nExit, 0) << Err();
    EXPECT_FALSE(PathExists(dir / "rec.txt.part")) << "a half-written recording was left";
    EXPECT_FALSE(Comment(dir / "rec.txt", "frames").empty()) << Err();
}

INSTANTIATE_TEST_SUITE_P(Faults, SignalInBoxTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? "Term" : "HangUp";
                         });

// ---- The window or the display taken away during play

TEST_F(FaultTest, WindowDestroyedByAnotherProgramEndsWithExitCodeOneAndAWholeRecording) {
    if (!HasTool("xdotool"))
        GTEST_SKIP() << "xdotool (Debian package xdotool) is needed to destroy the window";
    ASSERT_TRUE(demo.bOk);
    auto env = Env();
    env.push_back(ReplayTo(1000));
    RealRun run(QUILL_BIN_640, env, dir / "err.txt", true, demo.Path());
    ASSERT_TRUE(Reached(run, 60000)) << Err();
    std::string sId = run.WindowId();
    ASSERT_FALSE(sId.empty());
    ASSERT_EQ(system(("xdotool windowclose " + sId).c_str()), 0);
    int nExit = run.Wait(10000);
    ASSERT_NE(nExit, -1) << "still running ten seconds after its window went\n" << Err();
    EXPECT_EQ(nExit, 1) << Err();
    // The first request refused is a drawing on the window or a request about the window,
    // whichever the game made first after it went.
    std::string sLine = "quillobar: the display " + std::string(getenv("DISPLAY")) +
                        " refused the game's request (";
    EXPECT_TRUE(Err().find(sLine + "BadWindow (invalid Window parameter)): the game ends\n") !=
                    std::string::npos ||
                Err().find(sLine + "BadDrawable (invalid Pixmap or Window parameter)): the "
                                   "game ends\n") != std::string::npos)
        << Err();
    EXPECT_EQ(Err().find("quillobar:", Err().find(sLine) + 1), std::string::npos) << "one line\n"
                                                                                  << Err();
    EXPECT_EQ(Err().find("X Error of failed request"), std::string::npos) << Err();
    ExpectWholeRecording(1000);
}

// The client killed by the window manager (its connection closed) or the X server gone.
struct LOSTCASE {
    const char* pszName;
    bool bKillServer; // else the window's client is killed
};

class LostDisplayInPlayTest : public FaultTest, public ::testing::WithParamInterface<LOSTCASE> {};

TEST_P(LostDisplayInPlayTest, EndsAtOnceWithExitCodeOneAndAWholeRecording) {
    if (!GetParam().bKillServer && !HasTool("xdotool"))
        GTEST_SKIP() << "xdotool (Debian package xdotool) is needed to kill the window's client";
    ASSERT_TRUE(demo.bOk);
    OTHERXVFB server;
    ASSERT_FALSE(server.Display().empty()) << "a second Xvfb did not start";
    auto env = Env();
    env.push_back(ReplayTo(1000));
    env.push_back({"DISPLAY", server.Display()});
    RealRun run(QUILL_BIN_640, env, dir / "err.txt", true, demo.Path());
    ASSERT_TRUE(Reached(run, 60000)) << Err();
    if (GetParam().bKillServer) {
        server.Kill();
    } else {
        std::string sEnv = "DISPLAY=" + server.Display() + " ";
        std::string sId = run.WindowId(server.Display());
        ASSERT_FALSE(sId.empty());
        ASSERT_EQ(system((sEnv + "xdotool windowkill " + sId).c_str()), 0);
    }
    int nExit = run.Wait(5000);
    ASSERT_NE(nExit, -1) << "still running five seconds after its display went\n" << Err();
    EXPECT_EQ(nExit, 1) << Err();
    EXPECT_NE(Err().find("quillobar: lost the connection to the display " + server.Display() +
                         ": the game ends\n"),
              std::string::npos)
        << Err();
    ExpectWholeRecording(1000);
}

INSTANTIATE_TEST_SUITE_P(Faults, LostDisplayInPlayTest,
                         ::testing::Values(LOSTCASE{"ClientKilled", false},
                                           LOSTCASE{"ServerKilled", true}),
                         [](const ::testing::TestParamInfo<LOSTCASE>& info) {
                             return info.param.pszName;
                         });

// ---- No sound: the game plays on silently after one line

struct SOUNDCASE {
    const char* pszName;
    const char* pszVariable;
    const char* pszValue;
    const char* pszLine; // the start of the one line on standard error
};

class SilentTest : public FaultTest, public ::testing::WithParamInterface<SOUNDCASE> {};

TEST_P(SilentTest, PlaysThroughTheDialogueAndEndsNormally) {
    ASSERT_TRUE(demo.bOk);
    auto env = Env();
    // The replay ends the run at frame 600, in the dialogue scene with its song.
    dir.Write("input.txt",
              DemoInput() + "# screenshot 600 " + (dir / "sync.png") + "\n# frames 600\n");
    env.push_back({"QUILLOBAR_REPLAY", dir / "input.txt"});
    env.push_back({GetParam().pszVariable, GetParam().pszValue});
    RealRun run(QUILL_BIN_640, env, dir / "err.txt", true, demo.Path());
    int nExit = run.Wait(60000);
    ASSERT_NE(nExit, -1) << Err();
    EXPECT_EQ(nExit, 0) << Err();
    EXPECT_TRUE(PathExists(dir / "sync.png")) << Err();
    ExpectWholeRecording(600);
    std::string sErr = Err();
    EXPECT_NE(sErr.find(GetParam().pszLine), std::string::npos) << sErr;
    size_t nFirst = sErr.find("quillobar:");
    EXPECT_EQ(sErr.find("quillobar:", nFirst + 1), std::string::npos) << "one line\n" << sErr;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SilentTest,
    ::testing::Values(SOUNDCASE{"NoAudioDriver", "SDL_AUDIODRIVER", "nonexistent",
                                "quillobar: no audio device ("},
                      SOUNDCASE{"NoSoundfont", "QUILLOBAR_SOUNDFONT", "/nonexistent",
                                "quillobar: /nonexistent: no soundfont there"}),
    [](const ::testing::TestParamInfo<SOUNDCASE>& info) { return info.param.pszName; });

// ---- Thirty seconds of random keys on the display

class KeyStormTest : public FaultTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeyStormTest, NeitherCrashesNorHangsAndStillEndsOnRequest) {
    if (!HasTool("xdotool"))
        GTEST_SKIP() << "xdotool (Debian package xdotool) is needed to press keys";
    ASSERT_TRUE(demo.bOk);
    RealRun run(GetParam(), Env(), dir / "err.txt", true, demo.Path());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(run.Running()) << Err();
    // The game's keys and others, F11 and Alt+Return among them; Escape is left out, or the
    // storm would quit from the title within seconds.
    static const char* const kapszKeys[] = {
        "Return",    "space",    "Tab",     "Up",     "Down",  "Left",     "Right", "Control_L",
        "Control_R", "Shift_L",  "Shift_R", "Alt_L",  "Alt_R", "Super_L",  "Home",  "End",
        "Prior",     "Next",     "Insert",  "Delete", "KP_2",  "KP_4",     "KP_5",  "KP_6",
        "KP_8",      "KP_Enter", "KP_Add",  "F1",     "F10",   "F11",      "F12",   "a",
        "c",         "e",        "h",       "n",      "x",     "z",        "q",     "1",
        "Caps_Lock", "Num_Lock", "Print",   "Pause",  "Menu",  "BackSpace"};
    std::mt19937 random(std::string(GetParam()).back() == '0' ? 2 : 1);
    std::uniform_int_distribution<size_t> key(0, std::size(kapszKeys) - 1);
    auto tEnd = Clock::now() + std::chrono::seconds(30);
    int nPresses = 0;
    while (run.Running() && Clock::now() < tEnd) {
        std::string sCmd = "xdotool ";
        for (int i = 0; i < 8; ++i) {
            static const char* const kapszWays[] = {"keydown ", "keyup ", "key "};
            sCmd += std::string(kapszWays[random() % 3]) + kapszKeys[key(random)] + " ";
        }
        ASSERT_EQ(system(sCmd.c_str()), 0) << sCmd;
        nPresses += 8;
    }
    system("xdotool keyup Control_L Control_R Shift_L Shift_R Alt_L Alt_R Super_L");
    EXPECT_GT(nPresses, 100);
    if (run.Running())
        run.Signal(SIGTERM);
    int nExit = run.Wait(10000);
    ASSERT_NE(nExit, -1) << "still running ten seconds after the termination request\n" << Err();
    EXPECT_EQ(nExit, 0) << Err();
    EXPECT_FALSE(PathExists(dir / "rec.txt.part")) << "a half-written recording was left";
    EXPECT_FALSE(Comment(dir / "rec.txt", "frames").empty()) << Err();
}

INSTANTIATE_TEST_SUITE_P(Faults, KeyStormTest, ::testing::Values(QUILL_BIN_640, QUILL_BIN_320),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).back() == '0' ? "quillobar320"
                                                                          : "quillobar";
                         });

} // namespace
