#include "sdl_fixture.h"
#include "sounds.h"

#include <SDL_mixer.h>

#include <chrono>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

class SoundTest : public SdlTest {
  protected:
    void SetUp() override {
        SdlTest::SetUp();
        MakeWindow();
    }
    void Open() { ASSERT_TRUE(InitDSound(hWnd, 44100, 16, 2)); }
    // Closes the device, so that everything it played is in the file.
    AUDIO Heard() {
        CloseDSound();
        return ReadDiskAudio(AudioFile());
    }
    std::string Wav(const std::string& sName, int nMillis, int nAmplitude) {
        WriteSquareWav(dir / sName, nMillis, nAmplitude);
        return dir / sName;
    }
    std::string Song(const std::string& sName, int nNoteMillis, int nEndMillis) {
        WriteMidi(dir / sName, {{60, 0, nNoteMillis}, {64, 0, nNoteMillis}, {67, 0, nNoteMillis}},
                  nEndMillis);
        return dir / sName;
    }
};

int Threads() {
    auto it = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<int>(std::distance(it, std::filesystem::directory_iterator()));
}

int Length(const std::pair<int, int>& b) {
    return b.second - b.first;
}

TEST_F(SoundTest, DeviceRunsAtFortyFourKilohertzSixteenBitStereo) {
    Open();
    int nRate = 0, nChannels = 0;
    Uint16 nFormat = 0;
    ASSERT_TRUE(Mix_QuerySpec(&nRate, &nFormat, &nChannels));
    EXPECT_EQ(nRate, 44100);
    EXPECT_EQ(nFormat, AUDIO_S16SYS);
    EXPECT_EQ(nChannels, 2);
}

TEST_F(SoundTest, EffectIsHeardForItsLengthAtItsLevel) {
    Open();
    CWAVE w(10);
    ASSERT_TRUE(w.Load(Wav("beep.wav", 300, 8000).c_str()));
    PumpFor(200);
    ASSERT_TRUE(w.Play());
    PumpFor(600);
    AUDIO a = Heard();
    auto bursts = a.Bursts(1000, 50);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(Length(bursts[0]), 300, 30);
    EXPECT_GE(bursts[0].first, 20) << "nothing before Play";
    EXPECT_NEAR(a.Peak(0, 100000), 8000, 100);
}

TEST_F(SoundTest, PlayingAnEffectAgainRestartsIt) {
    Open();
    CWAVE w(10);
    ASSERT_TRUE(w.Load(Wav("long.wav", 1000, 8000).c_str()));
    ASSERT_TRUE(w.Play());
    PumpFor(400);
    ASSERT_TRUE(w.Play());
    PumpFor(1400);
    AUDIO a = Heard();
    auto bursts = a.Bursts(1000, 50);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(Length(bursts[0]), 1400, 150) << "ignoring the second Play would end at 1000";
    EXPECT_NEAR(a.Peak(0, 100000), 8000, 100) << "not two copies on top of each other";
}

TEST_F(SoundTest, DifferentEffectsPlayTogether) {
    Open();
    CWAVE a(10), b(10);
    ASSERT_TRUE(a.Load(Wav("a.wav", 500, 5000).c_str()));
    ASSERT_TRUE(b.Load(Wav("b.wav", 500, 3000).c_str()));
    ASSERT_TRUE(a.Play());
    ASSERT_TRUE(b.Play());
    PumpFor(700);
    EXPECT_NEAR(Heard().Peak(0, 100000), 8000, 100);
}

TEST_F(SoundTest, MissingEffectFileFailsAndIsNamed) {
    Open();
    CWAVE w(10);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(w.Load((dir / "wave/none.wav").c_str()));
    std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_NE(sErr.find("none.wav"), std::string::npos) << sErr;
    EXPECT_FALSE(w.Play());
}

TEST_F(SoundTest, SongIsHeardThroughTheSoundfont) {
    Open();
    CMIDI m;
    ASSERT_TRUE(m.Play(Song("song.mid", 600, 800).c_str(), hWnd));
    PumpFor(900);
    AUDIO a = Heard();
    EXPECT_GT(a.Peak(0, 100000), 1000);
    auto bursts = a.Bursts(200, 100);
    ASSERT_FALSE(bursts.empty());
    EXPECT_GE(Length(bursts[0]), 500);
}

// FluidSynth loads a soundfont with OpenMP; a team of one thread a core costs far more than it
// saves, and its idle workers spin.
TEST_F(SoundTest, LoadingSongsStartsNoHelperThreads) {
    if (getenv("OMP_NUM_THREADS"))
        GTEST_SKIP() << "OMP_NUM_THREADS is set: the user's choice is kept";
    Open();
    PumpFor(50);
    int nBefore = Threads();
    CMIDI m;
    ASSERT_TRUE(m.Play(Song("first.mid", 300, 300).c_str(), hWnd));
    ASSERT_TRUE(m.Play(Song("second.mid", 300, 300).c_str(), hWnd));
    PumpFor(100);
    EXPECT_EQ(Threads(), nBefore);
}

TEST_F(SoundTest, SongEndReachesTheWindowThroughTheGameThreadsQueue) {
    Open();
    CMIDI m;
    ASSERT_TRUE(m.Play(Song("short.mid", 200, 400).c_str(), hWnd));
    auto tStart = Clock::now();
    ASSERT_TRUE(PumpUntil(MM_MCINOTIFY, 5000));
    auto nAfter =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - tStart).count();
    EXPECT_GE(nAfter, 390) << "not before the song's end";
    EXPECT_LT(nAfter, 1500) << "at its last event, not when the last note has died away";
    EXPECT_EQ(Notifications(), std::vector<WPARAM>{1});
    for (const auto& e : log) {
        if (e.nMsg == MM_MCINOTIFY) {
            EXPECT_EQ(e.thread, std::this_thread::get_id());
        }
    }
    EXPECT_FALSE(m.bPlaying);
    PumpFor(500);
    EXPECT_EQ(Notifications().size(), 1u) << "one notification a stop";
}

TEST_F(SoundTest, SongEndFollowsTheTempoOfTheFile) {
    Open();
    CMIDI m;
    WriteMidi(dir / "fast.mid", {{60, 0, 100}}, 1200, 250000); // twice as fast: 600 ms
    ASSERT_TRUE(m.Play((dir / "fast.mid").c_str(), hWnd));
    ASSERT_TRUE(PumpUntil(MM_MCINOTIFY, 5000));
    ASSERT_TRUE(m.Replay(hWnd));
    ASSERT_TRUE(PumpUntil(MM_MCINOTIFY, 5000));
    m.Stop();
    auto bursts = Heard().Bursts(300, 100);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_NEAR(bursts[1].first - bursts[0].first, 600, 60);
}

TEST_F(SoundTest, ReplayingOnEveryNotificationLoopsTheSong) {
    Open();
    CMIDI m;
    ASSERT_TRUE(m.Play(Song("loop.mid", 100, 700).c_str(), hWnd));
    auto tEnd = Clock::now() + std::chrono::milliseconds(2500);
    while (Clock::now() < tEnd) {
        if (PumpUntil(MM_MCINOTIFY, 50)) {
            ASSERT_TRUE(m.Replay(hWnd));
        }
    }
    AUDIO a = Heard();
    auto bursts = a.Bursts(300, 100);
    ASSERT_GE(bursts.size(), 3u);
    for (size_t i = 1; i < bursts.size(); ++i)
        EXPECT_NEAR(bursts[i].first - bursts[i - 1].first, 700, 60) << i;
    EXPECT_EQ(Notifications(), std::vector<WPARAM>(Notifications().size(), 1))
        << "replays themselves notify nothing";
}

TEST_F(SoundTest, StopNotifiesOnceAndLeavesNothingToReplay) {
    Open();
    CMIDI m;
    ASSERT_TRUE(m.Play(Song("long.mid", 3000, 3000).c_str(), hWnd));
    PumpFor(300);
    ASSERT_TRUE(m.Stop());
    PumpFor(100);
    EXPECT_EQ(Notifications(), std::vector<WPARAM>{4});
    EXPECT_FALSE(m.Replay(hWnd));
    PumpFor(400);
    AUDIO a = Heard();
    // One stretch of sound, cut short: the song heard until Stop and nothing after it.
    auto bursts = a.Bursts(300, 100);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_LT(Length(bursts[0]), 1000) << "a three-second note, stopped after 300 ms";
    EXPECT_EQ(Notifications().size(), 1u);
}

TEST_F(SoundTest, NewSongReplacesThePlayingOneWithOneNotification) {
    Open();
    CMIDI m;
    ASSERT_TRUE(m.Play(Song("first.mid", 3000, 3000).c_str(), hWnd));
    PumpFor(200);
    ASSERT_TRUE(m.Play(Song("second.mid", 3000, 3000).c_str(), hWnd));
    PumpFor(300);
    EXPECT_EQ(Notifications(), std::vector<WPARAM>{2});
    EXPECT_TRUE(m.bPlaying);
    ASSERT_TRUE(m.Replay(hWnd));
    PumpFor(100);
    EXPECT_EQ(Notifications().size(), 1u) << "a restart is not a stop";
}

TEST_F(SoundTest, MissingSongFailsWithoutANotification) {
    Open();
    CMIDI m;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m.Play((dir / "none.mid").c_str(), hWnd));
    std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_NE(sErr.find("none.mid"), std::string::npos) << sErr;
    EXPECT_FALSE(m.Replay(hWnd));
    PumpFor(100);
    EXPECT_TRUE(Notifications().empty());
}

TEST_F(SoundTest, WithoutSoundfontTheGameGoesOnSilentlyAfterOneLine) {
    Setting("QUILLOBAR_SOUNDFONT", dir / "none.sf2");
    testing::internal::CaptureStderr();
    Open();
    std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_NE(sErr.find("none.sf2"), std::string::npos) << sErr;
    EXPECT_EQ(Lines(sErr, "quillobar:"), 1) << sErr;
    CMIDI m;
    CWAVE w(10);
    ASSERT_TRUE(w.Load(Wav("beep.wav", 200, 6000).c_str()));
    ASSERT_TRUE(m.Play(Song("song.mid", 500, 500).c_str(), hWnd));
    PumpFor(800);
    EXPECT_TRUE(Notifications().empty()) << "a silent song plays on";
    EXPECT_TRUE(m.Stop());
    PumpFor(50);
    EXPECT_EQ(Notifications(), std::vector<WPARAM>{4});
    ASSERT_TRUE(w.Play());
    PumpFor(300);
    AUDIO a = Heard();
    EXPECT_NEAR(a.Peak(0, 100000), 6000, 100) << "effects still sound";
}

TEST_F(SoundTest, WithoutAudioDeviceEverythingSucceedsSilentlyAfterOneLine) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    testing::internal::CaptureStderr();
    Open();
    std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_NE(sErr.find("audio"), std::string::npos) << sErr;
    EXPECT_EQ(Lines(sErr, "quillobar:"), 1) << sErr;
    CMIDI m;
    CWAVE w(10);
    EXPECT_TRUE(w.Load(Wav("beep.wav", 200, 6000).c_str()));
    EXPECT_TRUE(w.Play());
    EXPECT_TRUE(m.Play(Song("song.mid", 200, 200).c_str(), hWnd));
    EXPECT_TRUE(m.Replay(hWnd));
    EXPECT_TRUE(m.Stop());
    PumpFor(50);
    EXPECT_EQ(Notifications(), std::vector<WPARAM>{4});
}

TEST_F(SoundTest, ObjectsOutliveTheDevice) {
    Open();
    auto pMidi = std::make_unique<CMIDI>();
    auto pWave = std::make_unique<CWAVE>(10);
    ASSERT_TRUE(pWave->Load(Wav("beep.wav", 200, 6000).c_str()));
    ASSERT_TRUE(pMidi->Play(Song("song.mid", 500, 500).c_str(), hWnd));
    ASSERT_TRUE(pWave->Play());
    CloseDSound(); // the game closes the device first and frees its objects afterwards
    EXPECT_TRUE(pWave->Play());
    pMidi.reset();
    pWave.reset();
}

} // namespace
