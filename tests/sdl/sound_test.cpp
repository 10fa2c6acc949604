/*
 * Plays effects and songs through SDL's disk audio driver and measures the sound that lands in the
 * file: where stretches of sound begin and end in milliseconds, and how loud they are. A typical
 * test opens the device, plays, pumps messages while real time passes, and closes the device
 * through Heard, which then reads the file. Song ends are followed through the message log as
 * well. SongCacheTest adds the PCM renderings of songs, with forged cache files and a comparison
 * of a rendered song with the synthesised one.
 */
#include "platform/core/paths.h"
#include "platform/core/songcache.h"
#include "sdl_fixture.h"
#include "sounds.h"

#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// SetUp makes the window but leaves the device closed, so that a test can change the soundfont,
// the audio driver or the files before Open.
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
    // Writes the file anew at each call: the same name with another length or level replaces the
    // earlier sound, which the test of a changed file relies on.
    std::string Wav(const std::string& sName, int nMillis, int nAmplitude) {
        WriteSquareWav(dir / sName, nMillis, nAmplitude);
        return dir / sName;
    }
    // A chord of three notes from time 0. The song's end is set apart from the notes' end: with
    // 100 and 700 the chord is held for 100 ms and the song is over at 700 ms.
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
    // The second Play comes at 400 ms and the sound lasts 1000, so one unbroken burst of 1400 ms
    // is expected. A second copy mixed in would peak near 16000.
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
    // 5000 + 3000: the peak reaches 8000 only while both sound at once.
    EXPECT_NEAR(Heard().Peak(0, 100000), 8000, 100);
}

// Wave objects of one file share its decoded sound, yet each plays and stops as its own.
TEST_F(SoundTest, ObjectsOfOneFileEachRestartOnlyTheirOwnCopy) {
    Open();
    std::string sFile = Wav("one.wav", 600, 3000);
    CWAVE a(10), b(10);
    ASSERT_TRUE(a.Load(sFile.c_str()));
    ASSERT_TRUE(b.Load(sFile.c_str()));
    ASSERT_TRUE(a.Play());
    // a sounds from 0 to 600 ms, b from 800 to 1400 and a again from 1000 to 1600. The second
    // burst is thus 800 ms long, with both copies in it from 200 to 600 ms and a alone from 600 to
    // 800; the measured windows keep clear of these edges.
    PumpFor(800);
    ASSERT_TRUE(b.Play()); // takes the channel a has finished on
    PumpFor(200);
    ASSERT_TRUE(a.Play()); // a's sound is over: a starts anew beside b, not b again
    PumpFor(1000);
    AUDIO heard = Heard();
    auto bursts = heard.Bursts(1000, 50);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_NEAR(Length(bursts[0]), 600, 40);
    EXPECT_NEAR(Length(bursts[1]), 800, 60) << "b for 600 ms, a from 200 ms after it";
    int t = bursts[1].first;
    EXPECT_NEAR(heard.Peak(t + 260, t + 540), 6000, 100) << "both copies at once";
    EXPECT_NEAR(heard.Peak(t + 660, t + 740), 3000, 100) << "a alone after b's end";
}

TEST_F(SoundTest, FreeingOneObjectOfAFileCutsOnlyItsOwnCopy) {
    Open();
    std::string sFile = Wav("one.wav", 600, 3000);
    auto pA = std::make_unique<CWAVE>(10);
    CWAVE b(10);
    ASSERT_TRUE(pA->Load(sFile.c_str()));
    ASSERT_TRUE(b.Load(sFile.c_str()));
    ASSERT_TRUE(pA->Play());
    ASSERT_TRUE(b.Play());
    PumpFor(200);
    // The first copy is cut at 200 ms: the burst has 6000 until then and 3000 from there to b's
    // own end at 600. b's second start comes at 1000 ms, after a gap that separates the bursts.
    pA.reset();
    PumpFor(800);
    ASSERT_TRUE(b.Play()) << "the sound outlives the object that loaded it first";
    PumpFor(800);
    AUDIO heard = Heard();
    auto bursts = heard.Bursts(1000, 50);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_NEAR(Length(bursts[0]), 600, 40) << "b plays on to its end";
    EXPECT_NEAR(Length(bursts[1]), 600, 40);
    int t = bursts[0].first;
    EXPECT_NEAR(heard.Peak(t + 40, t + 160), 6000, 100);
    EXPECT_NEAR(heard.Peak(t + 300, t + 560), 3000, 100);
    EXPECT_NEAR(heard.Peak(bursts[1].first, bursts[1].second), 3000, 100);
}

TEST_F(SoundTest, AFileChangedOnDiskIsLoadedAfresh) {
    Open();
    std::string sFile = Wav("one.wav", 600, 3000);
    CWAVE a(10), b(10);
    ASSERT_TRUE(a.Load(sFile.c_str()));
    // Overwrites the file a has loaded. Length and level both differ, so the heard bursts tell
    // which version each object holds.
    Wav("one.wav", 300, 6000);
    ASSERT_TRUE(b.Load(sFile.c_str()));
    ASSERT_TRUE(a.Play());
    PumpFor(800);
    ASSERT_TRUE(b.Play());
    PumpFor(600);
    AUDIO heard = Heard();
    auto bursts = heard.Bursts(1000, 50);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_NEAR(Length(bursts[0]), 600, 40) << "a keeps what it loaded";
    EXPECT_NEAR(heard.Peak(bursts[0].first, bursts[0].second), 3000, 100);
    EXPECT_NEAR(Length(bursts[1]), 300, 40) << "b has the new file";
    EXPECT_NEAR(heard.Peak(bursts[1].first, bursts[1].second), 6000, 100);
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
    // The threads the device itself starts are there before the first count, so just those added
    // by loading songs would make a difference.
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
    // The chord is released at 200 ms, so a message from 390 ms on cannot come from the end of the
    // notes.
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
    // Replayed as soon as the end is reported, so the two starts lie one song apart: 1200 ms at
    // 500000 microseconds a beat become 600 at 250000.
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
    // 2500 ms leave room for starts at about 0, 700, 1400 and 2100; three are demanded, which
    // allows for delay.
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
    // The notification waits in the queue, so it must be pumped before it can be counted. A stop
    // gives 4, where a song that reached its end gives 1.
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
    // Play on an object that is playing ends the first song with the value 2 and no separate 4 for
    // a stop.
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
    // Set before Open: the missing soundfont is reported when the device is opened.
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
    // Longer than the song's 500 ms: without a soundfont its end brings no message, and only Stop
    // notifies.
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
    // Read by SDL when the device is opened, so no Setting call is needed; the next SetUp puts the
    // disk driver back.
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

// Interleaved stereo samples of a square wave: 50 samples at +8000, 50 at -8000.
std::vector<int16_t> Square(int nMillis) {
    std::vector<int16_t> v;
    // 1500 ms give 66150 frames and 132300 samples. The int product holds for up to 48695 ms.
    for (int i = 0; i < nMillis * 44100 / 1000; ++i) {
        int16_t n = (i / 50) % 2 ? -8000 : 8000;
        v.push_back(n);
        v.push_back(n);
    }
    return v;
}

// The share of the sound's samples (those not silent) that are exactly ±8000: near 1 for the
// square wave, near 0 for a synthesised piano.
double SquareShare(const AUDIO& a) {
    size_t nSound = 0, nSquare = 0;
    for (short n : a.samples) {
        // Silence is left out of the count, so quiet before and after the sound does not lower the
        // share; a wholly silent recording gives 0 instead of a division by zero.
        nSound += n != 0;
        nSquare += n == 8000 || n == -8000;
    }
    return nSound ? static_cast<double>(nSquare) / nSound : 0;
}

// Songs played from their PCM renderings: when a cache file is played, when it is not, the
// rendering in the background, and how a rendering sounds against the synthesised song.
class SongCacheTest : public SoundTest {
  protected:
    std::string CacheDir() const { return dir / "cache/quillobar"; }
    // The names in the user's cache folder.
    std::vector<std::string> CacheFiles() const {
        std::vector<std::string> v;
        std::error_code ec;
        // With an error code, a folder that does not exist gives an empty list instead of an
        // exception.
        for (const auto& e : fs::directory_iterator(CacheDir(), ec))
            v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
    // Runs the message loop until the cache folder holds a whole rendering of the song file.
    bool PumpUntilRendered(const std::string& sSong, int nMillis) {
        auto tEnd = Clock::now() + std::chrono::milliseconds(nMillis);
        while (Clock::now() < tEnd) {
            // A whole rendering's name is the song's file name, a dot, a key of 16 characters and
            // ".wav", so 21 characters more: 29 for loop.mid. A temporary file ends in another way
            // and does not match. Any key will do, so this suits a cache folder with no other
            // renderings of the song.
            for (const std::string& s : CacheFiles())
                if (s.rfind(sSong + ".", 0) == 0 && s.size() == sSong.size() + 21 &&
                    s.compare(s.size() - 4, 4, ".wav") == 0)
                    return true;
            PumpFor(50);
        }
        return false;
    }
    // The key of a song's file rendered with the soundfont the game uses.
    static std::string KeyOf(const std::string& sSong, uint64_t nFontChange = 0) {
        // The key joins the song's contents with the soundfont's checksum, so the song file must
        // exist. A nonzero nFontChange flips bits of the checksum and yields a key as if from
        // another soundfont.
        uint64_t nFont = 0;
        std::string sError;
        EXPECT_TRUE(songcache::FileChecksum(FindSoundFont(), nFont, sError)) << sError;
        return songcache::Key(ReadFile(sSong), nFont ^ nFontChange);
    }
};

TEST_F(SongCacheTest, CacheFileIsPlayedOnlyWhenWholeAndOfThisSongAndSoundfont) {
    // One state of the cache before the song is first played, with what must follow: bPlayed says
    // whether the cache file is played instead of the song being synthesised.
    struct CASE {
        const char* pszCase;
        // Writes the cache file for the song (or what stands in its place).
        std::function<void(const std::string& sSong, const std::string& sCache)> write;
        bool bPlayed;
        bool bReported; // a line names the cache file
    };
    auto Beside = [](const std::string& sSong) { return sSong + "." + KeyOf(sSong) + ".wav"; };
    // The sound is a square wave and not the song, so the recording shows whether the file was
    // played. sKey is passed apart from the name in sPath, which lets a case make the two
    // disagree.
    auto Forge = [](const std::string& sPath, const std::string& sKey) {
        std::string sError;
        ASSERT_TRUE(songcache::WriteFile(sPath, sKey, Square(1500), sError)) << sError;
    };
    std::vector<CASE> cases = {
        {"whole, beside the song",
         [&](const std::string& s, const std::string&) { Forge(Beside(s), KeyOf(s)); }, true,
         false},
        {"whole, in the user's cache folder",
         [&](const std::string& s, const std::string& sCache) {
             fs::create_directories(sCache);
             Forge(sCache + "/" + fs::path(Beside(s)).filename().string(), KeyOf(s));
         },
         true, false},
        {"one sample changed",
         [&](const std::string& s, const std::string&) {
             Forge(Beside(s), KeyOf(s));
             std::fstream f(Beside(s), std::ios::binary | std::ios::in | std::ios::out);
             // One byte among the samples changes and the length stays, so only a check of the
             // contents can notice. 8000 is 0x1F40 and -8000 is 0xE0C0: neither has a byte 0x55,
             // so the write does alter the file.
             f.seekp(-1000, std::ios::end);
             f.put('\x55');
         },
         false, true},
        {"cut short",
         [&](const std::string& s, const std::string&) {
             Forge(Beside(s), KeyOf(s));
             fs::resize_file(Beside(s), fs::file_size(Beside(s)) - 4);
         },
         false, true},
        {"made from another song",
         [&](const std::string& s, const std::string&) {
             WriteMidi(s + ".other", {{72, 0, 500}}, 500);
             // The name carries the right key but the file was written with the other song's, so
             // it is found, turned down and named in a message.
             Forge(Beside(s), KeyOf(s + ".other"));
         },
         false, true},
        {"made with another soundfont",
         [&](const std::string& s, const std::string&) {
             // Here the name carries the other key as well, so the game does not come upon the
             // file at all and reports nothing.
             Forge(s + "." + KeyOf(s, 1) + ".wav", KeyOf(s, 1));
         },
         false, false},
        {"left half-written",
         [&](const std::string& s, const std::string&) {
             Forge(Beside(s), KeyOf(s));
             fs::rename(Beside(s), Beside(s) + ".part123");
         },
         false, false},
    };
    int nCase = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszCase);
        // A song of its own for each case, so that no case's rendering serves another.
        ++nCase;
        std::string sSong =
            Song("song" + std::to_string(nCase) + ".mid", 1500 + 20 * nCase, 1500 + 20 * nCase);
        c.write(sSong, CacheDir());
        Open();
        CMIDI m;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(m.Play(sSong.c_str(), hWnd));
        PumpFor(500);
        // With a null argument SDL_mixer tells the type of the music now playing: MUS_WAV for a
        // rendering, MUS_MID for the synthesiser.
        EXPECT_EQ(Mix_GetMusicType(nullptr), c.bPlayed ? MUS_WAV : MUS_MID);
        if (!c.bPlayed) {
            // Synthesised, and rendered again into the user's cache folder: the next start of
            // the song plays the new rendering.
            ASSERT_TRUE(PumpUntilRendered(fs::path(sSong).filename().string(), 20000));
            ASSERT_TRUE(m.Replay(hWnd));
            PumpFor(100);
            EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_WAV) << "the new rendering";
        }
        std::string sErr = testing::internal::GetCapturedStderr();
        EXPECT_EQ(sErr.find(Beside(sSong)) != std::string::npos, c.bReported) << sErr;
        m.Stop();
        AUDIO a = Heard();
        // When the forged file was refused, the recording holds the synthesised song and the start
        // of its new rendering, and neither may contain the square wave.
        if (c.bPlayed)
            EXPECT_GT(SquareShare(a), 0.95) << "the cache file's square wave";
        else
            EXPECT_LT(SquareShare(a), 0.05) << "the song through the soundfont";
        EXPECT_GT(a.Peak(0, 100000), 1000);
        fs::remove_all(CacheDir());
    }
}

TEST_F(SongCacheTest, SongIsSynthesisedUntilItsRenderingIsThereThenLoopsFromIt) {
    Open();
    CMIDI m;
    std::string sSong = Song("loop.mid", 700, 700);
    ASSERT_TRUE(m.Play(sSong.c_str(), hWnd));
    EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_MID);
    ASSERT_TRUE(PumpUntilRendered("loop.mid", 20000)) << "rendered in the background";
    std::vector<std::string> files = CacheFiles();
    ASSERT_EQ(files.size(), 1u) << "one file, nothing half-written";
    EXPECT_EQ(files[0], "loop.mid." + KeyOf(sSong) + ".wav");

    // Looped on every notification: from the rendering now, ending at the song's own end.
    log.clear();
    std::vector<Clock::time_point> ends;
    auto tEnd = Clock::now() + std::chrono::milliseconds(3000);
    ASSERT_TRUE(m.Replay(hWnd));
    EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_WAV);
    auto tStart = Clock::now();
    while (Clock::now() < tEnd) {
        if (PumpUntil(MM_MCINOTIFY, 20)) {
            ends.push_back(Clock::now());
            ASSERT_TRUE(m.Replay(hWnd));
            EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_WAV);
        }
    }
    ASSERT_GE(ends.size(), 3u);
    for (size_t i = 0; i < ends.size(); ++i) {
        // The first round is measured from the Replay, the later ones from the end before, since
        // each end starts the next round.
        auto nMillis = std::chrono::duration_cast<std::chrono::milliseconds>(
                           ends[i] - (i ? ends[i - 1] : tStart))
                           .count();
        EXPECT_NEAR(nMillis, 700, 80) << i;
    }
    EXPECT_EQ(Notifications(), std::vector<WPARAM>(Notifications().size(), 1));
}

TEST_F(SongCacheTest, ClosingTheDeviceCancelsARenderingAndLeavesNothing) {
    Open();
    CMIDI m;
    // Ten minutes: its rendering takes seconds.
    ASSERT_TRUE(m.Play(Song("long.mid", 600000, 600000).c_str(), hWnd));
    // Time for the background rendering to get under way; closing must then break it off, not wait
    // for it.
    PumpFor(300);
    auto tClose = Clock::now();
    CloseDSound();
    EXPECT_LT(Clock::now() - tClose, std::chrono::milliseconds(1000)) << "not after the render";
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
}

TEST_F(SongCacheTest, WithoutSoundfontNothingIsRenderedOrPlayed) {
    std::string sSong = Song("song.mid", 1000, 1000);
    std::string sError;
    ASSERT_TRUE(songcache::WriteFile(sSong + "." + KeyOf(sSong) + ".wav", KeyOf(sSong),
                                     Square(1000), sError))
        << sError;
    // After the forged file is written: KeyOf needs the real soundfont, which is no longer the one
    // in use once this is set.
    Setting("QUILLOBAR_SOUNDFONT", dir / "none.sf2");
    Open();
    CMIDI m;
    ASSERT_TRUE(m.Play(sSong.c_str(), hWnd));
    PumpFor(1500);
    AUDIO a = Heard();
    EXPECT_EQ(a.Peak(0, 100000), 0) << "the music is silent, cache file or not";
    EXPECT_FALSE(fs::exists(CacheDir()));
}

// A process id that was in use and is no longer: a child that has ended and been waited for.
pid_t EndedPid() {
    pid_t nPid = fork();
    if (nPid == 0)
        _exit(0);
    EXPECT_GT(nPid, 0);
    // Until it is waited for, an ended child keeps its process id and would still pass for
    // existing.
    waitpid(nPid, nullptr, 0);
    return nPid;
}

// A song's new rendering clears the user's cache folder of the song's renderings under other
// keys and of the temporary files of processes that have ended; nothing else, there or beside the
// data, is touched.
TEST_F(SongCacheTest, NewRenderingRemovesTheSongsOldRenderingsAndEndedProcessesPartFiles) {
    std::string sSong = Song("tune.mid", 400, 400);
    const std::string sKey = KeyOf(sSong), sOld = KeyOf(sSong, 1), sLink = KeyOf(sSong, 2);
    const std::string sDead = std::to_string(EndedPid());
    // The runner's parent is alive; so is process 1, though not ours to signal (EPERM).
    const std::string sLive = std::to_string(getppid());
    const std::string sCache = CacheDir();
    fs::create_directories(sCache);
    auto Put = [](const std::string& sPath) { std::ofstream(sPath) << "x"; };
    std::string sError;
    ASSERT_TRUE(
        songcache::WriteFile(sCache + "/tune.mid." + sOld + ".wav", sOld, Square(500), sError))
        << sError;
    std::vector<std::string> removed = {
        "tune.mid.abcdef0123456789.wav",
        "tune.mid." + sKey + ".wav.part" + sDead,
        "tune.mid." + sOld + ".wav.part" + sDead,
    };
    // These names are not looked up again one by one: the final list must equal kept, so any left
    // over would show.
    for (const std::string& s : removed)
        Put(sCache + "/" + s);
    // Links go, not what they name, nor anything out of the folder.
    Put(dir / "outside.wav");
    // One link names a file that exists, the other nothing. Both must go, so removal cannot depend
    // on following the link.
    fs::create_symlink(dir / "outside.wav", sCache + "/tune.mid." + sLink + ".wav");
    fs::create_symlink(dir / "nowhere", sCache + "/tune.mid.2222222222222222.wav");
    // The first two are well formed but belong to live processes. The others miss the pattern in
    // some way: another song, other letter case, no key, a key of 15 or 17 characters or with a
    // character that is not lower-case hex, a different ending, or a process number that is empty,
    // 0, or has a leading zero, a sign or trailing text.
    std::vector<std::string> kept = {
        "tune.mid." + sOld + ".wav.part" + sLive,
        "tune.mid." + sKey + ".wav.part1",
        "other.mid." + sOld + ".wav",
        "other.mid." + sOld + ".wav.part" + sDead,
        "xtune.mid." + sOld + ".wav",
        "TUNE.MID." + sOld + ".wav",
        "notes.txt",
        "tune.mid.wav",
        "tune.mid." + sOld.substr(1) + ".wav",
        "tune.mid." + sOld + "0.wav",
        "tune.mid.ABCDEF0123456789.wav",
        "tune.mid.0123456789abcdeg.wav",
        "tune.mid." + sOld + ".wav.bak",
        "tune.mid." + sOld + ".wavx",
        "tune.mid." + sOld + ".wa",
        "tune.mid." + sOld + ".wav.part",
        "tune.mid." + sOld + ".wav.part0",
        "tune.mid." + sOld + ".wav.part0" + sDead,
        "tune.mid." + sOld + ".wav.part" + sDead + "x",
        "tune.mid." + sOld + ".wav.part-" + sDead,
        "tune.mid." + sOld + ".wav.prt" + sDead,
    };
    for (const std::string& s : kept)
        Put(sCache + "/" + s);
    // A folder with a rendering's name is not a rendering.
    fs::create_directory(sCache + "/tune.mid.1111111111111111.wav");
    kept.push_back("tune.mid.1111111111111111.wav");
    // Beside the data: the data's own, never the cache's to clear.
    std::vector<std::string> beside = {"tune.mid." + sOld + ".wav",
                                       "tune.mid." + sOld + ".wav.part" + sDead};
    for (const std::string& s : beside)
        Put(dir / s);

    Open();
    CMIDI m;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m.Play(sSong.c_str(), hWnd));
    std::string sNew = sCache + "/tune.mid." + sKey + ".wav";
    auto tEnd = Clock::now() + std::chrono::seconds(20);
    // PumpUntilRendered would be content at once with an old rendering's name, so the loop waits
    // for this exact file.
    while (!fs::exists(sNew) && Clock::now() < tEnd)
        PumpFor(50);
    ASSERT_TRUE(fs::exists(sNew)) << "rendered in the background";
    // Closing the device waits for the rendering thread, which clears the folder once its
    // rendering is whole.
    CloseDSound();
    std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sErr.find("cannot be removed"), std::string::npos) << sErr;

    kept.push_back("tune.mid." + sKey + ".wav");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(CacheFiles(), kept);
    EXPECT_TRUE(fs::exists(dir / "outside.wav")) << "a link's target";
    for (const std::string& s : beside)
        EXPECT_TRUE(fs::exists(dir / s)) << s;
}

// Energy of a stretch of samples (left and right summed) in bands of frequency: the squared
// magnitudes of 4096-sample Hann-windowed transforms, summed over the stretch, by band.
std::vector<double> BandEnergies(const std::vector<short>& s, size_t nFrom, size_t nTo,
                                 const std::vector<int>& edges) {
    constexpr size_t kN = 4096;
    std::vector<double> bands(edges.size() - 1, 0.0);
    // nFrom and nTo count stereo frames. Windows overlap by half; eight seconds (352800 frames)
    // give 171 of them, and a stretch shorter than 4096 frames gives zero in all bands.
    for (size_t nAt = nFrom; nAt + kN <= nTo; nAt += kN / 2) {
        std::vector<std::complex<double>> x(kN);
        for (size_t i = 0; i < kN; ++i) {
            // The weight falls to about 0 at both ends of the window, which keeps the cut edges
            // from spreading much energy into other bands.
            double w = 0.5 - 0.5 * cos(2 * M_PI * i / kN);
            x[i] = w * (s[2 * (nAt + i)] + s[2 * (nAt + i) + 1]);
        }
        // Iterative radix-2 transform.
        for (size_t i = 1, j = 0; i < kN; ++i) {
            // j counts with its bits reversed: for i = 1 it is 2048, for i = 3 it is 3072.
            // Swapping only when i < j exchanges each pair once and not back again.
            size_t bit = kN >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap(x[i], x[j]);
        }
        // Each round joins pairs of transforms half as long, so 4096 points take 12 rounds. w runs
        // through the powers of w1, and the second half of a block reuses the first half's product
        // with the sign turned.
        for (size_t len = 2; len <= kN; len <<= 1) {
            std::complex<double> w1 = std::polar(1.0, -2 * M_PI / len);
            for (size_t i = 0; i < kN; i += len) {
                std::complex<double> w = 1;
                for (size_t k = 0; k < len / 2; ++k, w *= w1) {
                    std::complex<double> a = x[i + k], b = x[i + k + len / 2] * w;
                    x[i + k] = a + b;
                    x[i + k + len / 2] = a - b;
                }
            }
        }
        // Bin 0 is the constant offset, and for real input the upper half mirrors the lower, so
        // both are left out.
        for (size_t k = 1; k < kN / 2; ++k) {
            // Bins lie about 10.77 Hz apart: bin 3, at 32.3 Hz, is the first in the band from 31
            // to 63. A frequency on an edge belongs to the band above, and one outside all edges
            // is dropped.
            double f = k * 44100.0 / kN;
            for (size_t b = 0; b + 1 < edges.size(); ++b)
                if (f >= edges[b] && f < edges[b + 1])
                    bands[b] += std::norm(x[k]);
        }
    }
    return bands;
}

double Rms(const std::vector<short>& s, size_t nFrom, size_t nTo) {
    double d = 0;
    // Both channels are taken together, two samples a frame; nTo must be greater than nFrom, or
    // the mean is over no samples.
    for (size_t i = 2 * nFrom; i < 2 * nTo; ++i)
        d += static_cast<double>(s[i]) * s[i];
    return sqrt(d / (2 * (nTo - nFrom)));
}

double Decibels(double a, double b) {
    // a and b are energies, so 100 to 1 is 20 dB; a caller with RMS values squares them first.
    return 10 * log10(a / b);
}

// The demo's first stage song synthesised as it plays, then played from the rendering the
// backend made of it meanwhile: the same loudness, the same spectrum, the same samples.
TEST_F(SongCacheTest, RenderedDemoSongSoundsAsTheSynthesisedOne) {
    fs::path demo = fs::path(QUILL_SDL_TESTDATA) / "../../data";
    ASSERT_TRUE(fs::exists(demo / "Stage1.Mid")) << demo;
    fs::create_directories(dir / "alone");
    // A rendering beside the song would be played, so the song goes alone into a new folder.
    fs::copy_file(demo / "Stage1.Mid", dir / "alone/Stage1.Mid");
    std::string sSong = dir / "alone/Stage1.Mid";
    AUDIO heard[2];
    // The first pass finds no rendering and is synthesised while one is made; the second plays it.
    for (int nRendered = 0; nRendered < 2; ++nRendered) {
        Open();
        CMIDI m;
        ASSERT_TRUE(m.Play(sSong.c_str(), hWnd));
        EXPECT_EQ(Mix_GetMusicType(nullptr), nRendered ? MUS_WAV : MUS_MID);
        PumpFor(9500);
        if (!nRendered) {
            // Closing the device would cancel a rendering still under way, so the wait comes
            // before Heard.
            ASSERT_TRUE(PumpUntilRendered("Stage1.Mid", 20000));
        }
        m.Stop();
        heard[nRendered] = Heard();
    }
    // Eight seconds from the first sound of each, lined up to the sample: the first sample that
    // is not silent, then the offset (within 10 ms of it) at which the two differ the least.
    constexpr size_t kFrames = 8 * 44100;
    const std::vector<short>& live = heard[0].samples;
    const std::vector<short>& pcm = heard[1].samples;
    size_t anStart[2];
    for (int i = 0; i < 2; ++i) {
        const std::vector<short>& s = heard[i].samples;
        size_t n = 0;
        while (n < s.size() && s[n] == 0)
            ++n;
        // n counts samples and n / 2 frames. The extra 441 frames (10 ms) let the search below go
        // back as far without passing below 0.
        anStart[i] = n / 2 + 441;
        ASSERT_GE(s.size() / 2, anStart[i] + kFrames + 441) << i;
    }
    double dBest = -1;
    size_t nBest = anStart[1];
    for (size_t nAt = anStart[1] - 441; nAt <= anStart[1] + 441; ++nAt) {
        double d = 0;
        // Half a second of both channels is compared at each of the 883 offsets.
        for (size_t i = 0; i < 2 * 22050; ++i) {
            double e = static_cast<double>(live[2 * anStart[0] + i]) - pcm[2 * nAt + i];
            d += e * e;
        }
        if (dBest < 0 || d < dBest) {
            dBest = d;
            nBest = nAt;
        }
    }
    anStart[1] = nBest;

    double dLive = Rms(live, anStart[0], anStart[0] + kFrames);
    double dPcm = Rms(pcm, anStart[1], anStart[1] + kFrames);
    EXPECT_GT(dLive, 1000) << "the song is heard";
    // RMS values are squared into energies; 0.1 dB is a difference in amplitude of about 1.2
    // percent.
    EXPECT_NEAR(Decibels(dPcm * dPcm, dLive * dLive), 0.0, 0.1) << dLive << " " << dPcm;
    // Octave bands from 31 Hz to 16 kHz.
    std::vector<int> edges = {31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    auto bandsLive = BandEnergies(live, anStart[0], anStart[0] + kFrames, edges);
    auto bandsPcm = BandEnergies(pcm, anStart[1], anStart[1] + kFrames, edges);
    // Ten edges make nine bands, each checked alone, so a loss in one cannot be hidden by the
    // loudness of another.
    for (size_t b = 0; b < bandsLive.size(); ++b)
        EXPECT_NEAR(Decibels(bandsPcm[b], bandsLive[b]), 0.0, 0.1)
            << edges[b] << "-" << edges[b + 1] << " Hz";
    // And sample by sample: what is left of their difference is far below the song.
    double dDiff = 0;
    for (size_t i = 0; i < 2 * kFrames; ++i) {
        double d = static_cast<double>(live[2 * anStart[0] + i]) - pcm[2 * anStart[1] + i];
        dDiff += d * d;
    }
    dDiff = sqrt(dDiff / (2 * kFrames));
    EXPECT_LT(dDiff, dLive / 100) << "40 dB below the song";
}

} // namespace
