// Songs that end as soon as they begin (a damaged file SDL_mixer still takes, an empty song)
// would have the game's music loop start them again at every turn of its message loop.
#include "program_run.h"
#include "sdl_fixture.h"
#include "sounds.h"

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

// A one-second chord song cut off 30 bytes in, inside its track, as an interrupted copy leaves
// it: the header is whole, so SDL_mixer loads it, and the synthesizer gives up on it at once.
void WriteCutSong(const std::string& sPath) {
    WriteMidi(sPath, {{60, 0, 300}, {64, 0, 300}, {67, 0, 300}}, 1000);
    std::string s = ReadFile(sPath);
    ASSERT_GT(s.size(), 30u);
    std::ofstream(sPath, std::ios::binary | std::ios::trunc).write(s.data(), 30);
}

class DamagedSongTest : public SdlTest {
  protected:
    void SetUp() override {
        SdlTest::SetUp();
        MakeWindow();
        ASSERT_TRUE(InitDSound(hWnd, 44100, 16, 2));
    }
    // The game's music loop: every end of the song starts it again.
    void LoopFor(CMIDI& m, int nMillis) {
        auto tEnd = Clock::now() + std::chrono::milliseconds(nMillis);
        while (Clock::now() < tEnd) {
            if (PumpUntil(MM_MCINOTIFY, 20)) {
                ASSERT_TRUE(m.Replay(hWnd));
            }
        }
    }
};

TEST_F(DamagedSongTest, CutSongIsTriedOnceThenPlaysSilentlyAfterOneMessage) {
    std::string sSong = dir / "cut.mid";
    WriteCutSong(sSong);
    CMIDI m;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m.Play(sSong.c_str(), hWnd));
    LoopFor(m, 2000);
    std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(sErr, "quillobar:"), 1) << sErr;
    EXPECT_NE(sErr.find("quillobar: " + sSong + ": the song ended as soon as it began"),
              std::string::npos)
        << sErr;
    EXPECT_LE(Lines(sErr, "fluidsynth:"), 1) << "the synthesizer was given it once\n" << sErr;
    EXPECT_TRUE(Notifications().empty()) << "a silent song plays on until it is stopped";
    EXPECT_TRUE(m.bPlaying);

    // Stopped, it notifies as any song does; played again, it is silent from the start.
    ASSERT_TRUE(m.Stop());
    PumpFor(50);
    EXPECT_EQ(Notifications(), std::vector<WPARAM>{4});
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m.Play(sSong.c_str(), hWnd));
    LoopFor(m, 500);
    sErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sErr, "");
    EXPECT_EQ(Notifications(), std::vector<WPARAM>{4});
    EXPECT_TRUE(m.bPlaying);
}

TEST_F(DamagedSongTest, EmptySongIsLeftSilentButAShortOneLoops) {
    struct CASE {
        const char* pszName;
        int nEndMillis;
        bool bLoops;
    };
    for (const CASE& c : {CASE{"empty.mid", 0, false}, CASE{"short.mid", 150, true}}) {
        log.clear();
        std::string sSong = dir / c.pszName;
        WriteMidi(sSong, {}, c.nEndMillis);
        CMIDI m;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(m.Play(sSong.c_str(), hWnd));
        LoopFor(m, 1500);
        std::string sErr = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(m.Stop());
        PumpFor(50);
        std::vector<WPARAM> got = Notifications();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), 4u) << "Stop's";
        size_t nEnds = got.size() - 1;
        if (c.bLoops) {
            // Ended and replayed again and again: never more often than every 150 ms.
            EXPECT_GE(nEnds, 3u) << c.pszName;
            EXPECT_LE(nEnds, 10u) << c.pszName;
            EXPECT_EQ(Lines(sErr, "quillobar:"), 0) << sErr;
        } else {
            EXPECT_EQ(nEnds, 0u) << c.pszName;
            EXPECT_EQ(Lines(sErr, "quillobar:"), 1) << sErr;
            EXPECT_NE(sErr.find(sSong + ": the song ended as soon as it began"), std::string::npos)
                << sErr;
        }
    }
}

TEST(DamagedSongProgramTest, CutOpeningSongGivesOneMessageAndNoStormOfRestarts) {
    // The test data set with its opening song cut short; the title loops that song.
    TempDir dir;
    std::string sData = dir / "data";
    ASSERT_EQ(system(("cp -r '" + std::string(QUILL_SDL_TESTDATA) + "' '" + sData + "'").c_str()),
              0);
    WriteCutSong(sData + "/Open.Mid");
    dir.Write("input.txt", "# frames 300\n");
    RealRun run(QUILL_BIN_640,
                {{"SDL_AUDIODRIVER", "disk"},
                 {"SDL_DISKAUDIOFILE", dir / "audio.raw"},
                 {"XDG_CONFIG_HOME", dir / "config"},
                 {"QUILLOBAR_REPLAY", dir / "input.txt"}},
                dir / "err.txt", true, sData);
    ASSERT_EQ(run.Wait(30000), 0) << ReadFile(dir / "err.txt");
    std::string sErr = ReadFile(dir / "err.txt");
    EXPECT_EQ(Lines(sErr, "quillobar:"), 1) << sErr;
    EXPECT_NE(sErr.find("quillobar: Open.Mid: the song ended as soon as it began"),
              std::string::npos)
        << sErr;
    EXPECT_LE(Lines(sErr, "fluidsynth:"), 1) << sErr.substr(0, 2000);
}

} // namespace
