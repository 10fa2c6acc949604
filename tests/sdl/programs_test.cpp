// The two game programs themselves on the test display, with SDL's disk audio driver, on the
// data set built into testdata/sdl.
#include "program_run.h"
#include "sounds.h"
#include "support/run.h"
#include "tools/png.h"
#include "xdisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct PROGRAM {
    const char* pszPath;
    const char* pszProfile; // the headless runner's name for it
    bool bWide;             // 640 x 480, else 320 x 200
};

class ProgramTest : public ::testing::TestWithParam<PROGRAM> {
  protected:
    std::vector<std::pair<std::string, std::string>> Env() const {
        return {{"SDL_AUDIODRIVER", "disk"},
                {"SDL_DISKAUDIOFILE", dir / "audio.raw"},
                {"XDG_CONFIG_HOME", dir / "config"}};
    }
    // The headless runner on the same data, profile and seed; its state lines.
    std::vector<std::string> Headless(const std::string& sSeed, const std::string& sInput,
                                      const std::string& sState) {
        RUNRESULT r = RunProgram(QUILL_HEADLESS_BIN,
                                 {"--data", QUILL_SDL_TESTDATA, "--profile", GetParam().pszProfile,
                                  "--seed", sSeed, "--input", sInput, "--state", sState});
        EXPECT_EQ(r.nExit, 0) << r.sErr;
        return ReadLines(sState);
    }
    // The colours of a picture the program wrote; 0 when it cannot be read.
    static int PictureColours(const std::string& sFile, int& nW, int& nH) {
        PNGPICTURE pic;
        std::string sError;
        if (!ReadPng(sFile, pic, sError) || !pic.bIndexed)
            return 0;
        nW = pic.nW;
        nH = pic.nH;
        std::set<uint32_t> seen;
        for (BYTE i : pic.aPixels) {
            if (i >= pic.aPalette.size())
                return 0;
            const PALENTRY& e = pic.aPalette[i];
            seen.insert((e.peRed << 16) | (e.peGreen << 8) | e.peBlue);
        }
        return static_cast<int>(seen.size());
    }

    TempDir dir;
};

TEST_P(ProgramTest, ReplayShowsThePicturesLoopsTheSongAndEndsOnEscape) {
    // Return skips the logo; Escape on the title ends the program once it has faded out. The
    // title is fading in when Escape is pressed: the picture of that frame shows it.
    dir.Write("input.txt", "5 +DIK_RETURN\n6 -DIK_RETURN\n330 +DIK_ESCAPE\n# screenshot 330 " +
                               (dir / "title.png") + "\n");
    auto env = Env();
    env.push_back({"QUILLOBAR_REPLAY", dir / "input.txt"});
    env.push_back({"QUILLOBAR_RECORD", dir / "rec.txt"});
    RealRun run(GetParam().pszPath, env, dir / "err.txt");
    ASSERT_EQ(run.Wait(30000), 0) << ReadFile(dir / "err.txt");
    int nW = 0, nH = 0;
    EXPECT_GE(PictureColours(dir / "title.png", nW, nH), 50)
        << "the title picture, not a blank screen";
    EXPECT_EQ(nW, GetParam().bWide ? 640 : 320);
    EXPECT_EQ(nH, GetParam().bWide ? 480 : 200);
    std::string sErr = ReadFile(dir / "err.txt");
    EXPECT_EQ(sErr.find("quillobar:"), std::string::npos) << sErr;

    // The opening song (a chord, a second long) comes round again and again: each end reaches
    // the game as MM_MCINOTIFY on its own thread, and its handler replays the song.
    AUDIO a = ReadDiskAudio(dir / "audio.raw");
    auto bursts = a.Bursts(500, 100);
    ASSERT_GE(bursts.size(), 4u) << "a looping song";
    // Never before the song's end; the replay itself waits for the game thread's next look at
    // its queue, which a loaded machine (a sanitizer build beside other tests) can put off by
    // several hundred milliseconds (1.6 s between starts has been seen at a load of 40).
    for (size_t i = 1; i < bursts.size(); ++i) {
        EXPECT_GE(bursts[i].first - bursts[i - 1].first, 900) << i;
        EXPECT_LE(bursts[i].first - bursts[i - 1].first, 2000) << i;
    }

    // The recording is the run: the headless runner, given its seed, ends on the same frame,
    // and in the same states as from the original input.
    std::string sSeed = Comment(dir / "rec.txt", "seed");
    std::string sFrames = Comment(dir / "rec.txt", "frames");
    ASSERT_FALSE(sSeed.empty());
    ASSERT_FALSE(sFrames.empty());
    auto fromRecording = Headless(sSeed, dir / "rec.txt", dir / "a.json");
    auto fromInput = Headless(sSeed, dir / "input.txt", dir / "b.json");
    ASSERT_FALSE(fromRecording.empty());
    EXPECT_EQ(fromRecording.size(), std::stoul(sFrames));
    EXPECT_EQ(fromRecording, fromInput);
}

TEST_P(ProgramTest, KeysPressedOnTheDisplayAreRecordedAndReplayToTheSameEnd) {
    if (!HasTool("xdotool"))
        GTEST_SKIP() << "xdotool (Debian package xdotool) is needed to press keys";
    auto env = Env();
    env.push_back({"QUILLOBAR_RECORD", dir / "rec.txt"});
    RealRun run(GetParam().pszPath, env, dir / "err.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(system("xdotool key Return"), 0);
    // The logo fades out to black, then the title fades in: leave from there.
    auto tEnd = Clock::now() + std::chrono::seconds(20);
    while (run.Running() && Clock::now() < tEnd && Colours(Screenshot()) > 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (run.Running() && Clock::now() < tEnd && Colours(Screenshot()) < 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(system("xdotool key Escape"), 0);
    ASSERT_EQ(run.Wait(20000), 0) << ReadFile(dir / "err.txt") << ReadFile(dir / "rec.txt.part");

    std::string sRec = ReadFile(dir / "rec.txt");
    EXPECT_NE(sRec.find("+DIK_RETURN"), std::string::npos) << sRec;
    EXPECT_NE(sRec.find("+DIK_ESCAPE"), std::string::npos) << sRec;
    std::string sFrames = Comment(dir / "rec.txt", "frames");
    auto states = Headless(Comment(dir / "rec.txt", "seed"), dir / "rec.txt", dir / "a.json");
    ASSERT_FALSE(sFrames.empty()) << sRec;
    EXPECT_EQ(states.size(), std::stoul(sFrames)) << sRec;
}

TEST_P(ProgramTest, TerminationRequestEndsThroughTheGamesOwnShutDown) {
    auto env = Env();
    env.push_back({"QUILLOBAR_RECORD", dir / "rec.txt"});
    RealRun run(GetParam().pszPath, env, dir / "err.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    ASSERT_TRUE(run.Running()) << ReadFile(dir / "err.txt");
    if (HasTool("xdotool")) {
        // The program's window, with the program's icon.
        std::string sId = run.WindowId();
        ASSERT_FALSE(sId.empty());
        std::string sIcon = Output("xprop -id " + sId + " -f _NET_WM_ICON 32x ' $0+' _NET_WM_ICON");
        EXPECT_NE(sIcon.find(" 0x20, 0x20,"), std::string::npos) << sIcon.substr(0, 200);
    }
    run.Signal(SIGTERM); // SDL turns it into a quit request: WM_CLOSE, WM_DESTROY, quit
    EXPECT_EQ(run.Wait(10000), 0) << ReadFile(dir / "err.txt");
    EXPECT_FALSE(Comment(dir / "rec.txt", "frames").empty()) << "the recording was finished";
}

TEST_P(ProgramTest, WithoutADisplayTheFailureIsWrittenToStandardError) {
    RealRun run(GetParam().pszPath, Env(), dir / "err.txt", false);
    EXPECT_EQ(run.Wait(10000), 1) << "a game that could not start reports it";
    std::string sErr = ReadFile(dir / "err.txt");
    EXPECT_NE(sErr.find("문제발생: 다이렉트 드로우 초기화에 실패했습니다"), std::string::npos)
        << sErr;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTest,
                         ::testing::Values(PROGRAM{QUILL_BIN_640, "640", true},
                                           PROGRAM{QUILL_BIN_320, "320", false}),
                         [](const ::testing::TestParamInfo<PROGRAM>& info) {
                             return std::string("quillobar") +
                                    (std::string(info.param.pszProfile) == "320" ? "320" : "");
                         });

} // namespace
