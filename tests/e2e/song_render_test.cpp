// `quill data build` renders the data's songs to PCM beside them (docs/platform.md, Sound).
#include "platform/core/midi.h"
#include "platform/core/songcache.h"
#include "support/pack_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

// A type-0 song of one note held for nMillis at 120 beats a minute (480 ticks a beat).
std::string Song(int nKey, int nMillis) {
    // A second is 960 ticks at this tempo, so 500 ms ends at tick 480. A length of 0 puts the
    // note's start and end on the same tick.
    unsigned long nEnd = static_cast<unsigned long>(nMillis) * 960 / 1000;
    // The braces build each string from a list of chars, which keeps its zero bytes; a quoted
    // literal would stop at the first one.
    std::vector<MIDIEVENT> events = {{0, 0, std::string{'\xC0', 0}},
                                     {0, 1, std::string{'\x90', char(nKey), '\x7F'}},
                                     {nEnd, 0, std::string{'\x80', char(nKey), 0}}};
    // No tempo event is written. A MIDI file without one plays at 120 beats a minute, which the
    // tick count above relies on.
    return MidiHeader(0, 1, 480) + MidiTrack(events, nEnd);
}

// Builds the number from the last byte down, so the bytes 44 AC 00 00 give 0xAC44, which is 44100.
// The cast keeps bytes above 7F from being sign-extended. The caller must make sure the bytes
// exist and are at most four.
uint32_t Little(const std::string& s, size_t nAt, int nBytes) {
    uint32_t n = 0;
    for (int i = nBytes - 1; i >= 0; --i)
        n = (n << 8) | static_cast<unsigned char>(s[nAt + i]);
    return n;
}

// Every file under the folder, as paths relative to it.
std::vector<std::string> Files(const std::string& sDir) {
    std::vector<std::string> v;
    for (const auto& e : fs::recursive_directory_iterator(sDir))
        if (e.is_regular_file())
            v.push_back(fs::relative(e.path(), sDir).string());
    // The directory iterator promises no order, and the tests pick results by index. Bytewise
    // order puts capitals first, so Open.Mid comes before music/boss.mid.
    std::sort(v.begin(), v.end());
    return v;
}

// Names with .part count too, so a list of the expected length also shows that no unfinished file
// was left behind.
std::vector<std::string> Renderings(const std::string& sDir) {
    std::vector<std::string> v;
    for (const std::string& s : Files(sDir))
        if (s.find(".wav") != std::string::npos || s.find(".part") != std::string::npos)
            v.push_back(s);
    return v;
}

class SongRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The value is copied before the variable is removed, because the pointer from getenv may
        // not outlive that. With it removed, the machine's own setting cannot choose the
        // soundfont.
        if (const char* psz = getenv("QUILLOBAR_SOUNDFONT"))
            sFontSetting = psz;
        unsetenv("QUILLOBAR_SOUNDFONT");
        src.Write("Open.Mid", Song(60, 1000));
        ASSERT_TRUE(MakeFolder(src / "music"));
        src.Write("music/boss.mid", Song(67, 500));
        // The file header takes 14 bytes and the track header 8, so 30 bytes leave only 8 of
        // events, fewer than the track's declared length.
        src.Write("Cut.Mid", Song(62, 1000).substr(0, 30)); // a damaged copy
        src.Write("Empty.Mid", Song(64, 0));
        src.Write("Notes.txt", "not a song");
    }
    void TearDown() override {
        if (!sFontSetting.empty())
            setenv("QUILLOBAR_SOUNDFONT", sFontSetting.c_str(), 1);
        else
            unsetenv("QUILLOBAR_SOUNDFONT");
    }
    // Every call builds into the same folder, so a second build within a test meets the output of
    // the first. Checking the exit code is left to the caller.
    RUNRESULT Build(std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"data", "build", src.Path(), out / "data", "--no-check"};
        args.insert(args.end(), more.begin(), more.end());
        return RunQuill(args);
    }
    TempDir src, out;
    std::string sFontSetting;
};

TEST_F(SongRenderTest, EachWholeSongIsRenderedBesideItUnderItsKey) {
    RUNRESULT r = Build();
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    std::vector<std::string> v = Renderings(out / "data");
    ASSERT_EQ(v.size(), 2u) << "Open.Mid and music/boss.mid; not the cut and the empty song";
    std::smatch m;
    ASSERT_TRUE(std::regex_match(v[0], m, std::regex("Open\\.Mid\\.([0-9a-f]{16})\\.wav"))) << v[0];
    std::string sKey = m[1];
    EXPECT_TRUE(std::regex_match(v[1], std::regex("music/boss\\.mid\\.[0-9a-f]{16}\\.wav")))
        << v[1];

    // A 44.1 kHz 16-bit stereo WAV file whose own chunk carries the key in its name.
    std::string s = ReadFile(out / "data/" + v[0]);
    // The fixed part is 12 bytes of RIFF header, 24 of format chunk, 40 of the qsng chunk and 8 of
    // data header, 84 in all. The check comes first because the reads below index straight into
    // the string.
    ASSERT_GE(s.size(), 84u);
    EXPECT_EQ(s.substr(0, 4), "RIFF");
    EXPECT_EQ(Little(s, 4, 4), s.size() - 8);
    EXPECT_EQ(s.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Little(s, 20, 2), 1u);      // PCM
    EXPECT_EQ(Little(s, 22, 2), 2u);      // channels
    EXPECT_EQ(Little(s, 24, 4), 44100u);  // rate
    EXPECT_EQ(Little(s, 28, 4), 176400u); // bytes a second
    EXPECT_EQ(Little(s, 32, 2), 4u);      // bytes a sample frame
    EXPECT_EQ(Little(s, 34, 2), 16u);     // bits
    EXPECT_EQ(s.substr(36, 4), "qsng");
    EXPECT_EQ(s.substr(44, 16), sKey);
    EXPECT_EQ(s.substr(76, 4), "data");
    uint32_t nBytes = Little(s, 80, 4);
    EXPECT_EQ(nBytes, s.size() - 84);
    EXPECT_EQ(Little(s, 60, 4), nBytes) << "the own chunk's count of sample bytes";
    EXPECT_GE(nBytes, 176400u) << "at least the song's second of sound";
    // 4096 bytes are 1024 frames of 4 bytes. A second of sound fills a little over 43 blocks, so
    // together with the check above the file holds at least 44, or 180224 bytes.
    EXPECT_EQ(nBytes % 4096, 0u) << "whole blocks of 1024 sample frames";
    size_t nLoud = 0;
    for (size_t i = 84; i + 1 < s.size(); i += 2)
        nLoud += std::abs(static_cast<int16_t>(Little(s, i, 2))) > 1000;
    EXPECT_GT(nLoud, 10000u) << "the note is heard";
    std::string sWhy;
    EXPECT_TRUE(songcache::IsValid(out / "data/" + v[0], sKey, sWhy))
        << "one the game plays: " << sWhy;

    // The same song and soundfont make the same file again; another song another name.
    src.Write("Open.Mid", Song(61, 1000));
    r = Build();
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    std::vector<std::string> w = Renderings(out / "data");
    // Still two files: the rendering under the old key has to go when the song's contents change.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NE(w[0], v[0]) << "another song, another key";
    EXPECT_EQ(w[1], v[1]);
    // Putting the first contents back must bring back the same names and the same bytes, so
    // neither may depend on the time or on earlier builds.
    src.Write("Open.Mid", Song(60, 1000));
    r = Build();
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    EXPECT_EQ(Renderings(out / "data"), v);
    EXPECT_EQ(ReadFile(out / "data/" + v[0]), s);
}

TEST_F(SongRenderTest, WithoutSoundfontNoSongIsRenderedAndTheBuildSaysSo) {
    setenv("QUILLOBAR_SOUNDFONT", (out / "none.sf2").c_str(), 1);
    RUNRESULT r = Build();
    // A missing soundfont is only reported; the build still succeeds and copies the songs.
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    EXPECT_NE(r.sErr.find(out / "none.sf2"), std::string::npos) << r.sErr;
    EXPECT_EQ(Renderings(out / "data"), std::vector<std::string>{});
    EXPECT_TRUE(PathExists(out / "data/Open.Mid"));
}

TEST_F(SongRenderTest, ASoundfontFluidSynthCannotLoadRendersNothingAndEachSongSaysWhy) {
    // There and readable, but not a soundfont.
    out.Write("bad.sf2", "not a soundfont");
    std::string sFont = out / "bad.sf2";
    setenv("QUILLOBAR_SOUNDFONT", sFont.c_str(), 1);
    RUNRESULT r = Build();
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    EXPECT_NE(r.sErr.find("Open.Mid: warning: not rendered (the game synthesises it): " + sFont +
                          ": FluidSynth cannot load the soundfont\n"),
              std::string::npos)
        << r.sErr;
    EXPECT_NE(r.sErr.find("boss.mid: warning: not rendered (the game synthesises it): " + sFont +
                          ": FluidSynth cannot load the soundfont\n"),
              std::string::npos)
        << r.sErr;
    EXPECT_EQ(Renderings(out / "data"), std::vector<std::string>{}) << "nothing half-written";
}

TEST(SongRender, ASongThatCannotBeReadIsNamed) {
    TempDir dir;
    std::string sError;
    // Neither the song nor the soundfont exists, and the message must name the song, so the song's
    // failure is the one reported.
    EXPECT_FALSE(songcache::Render(dir / "Gone.Mid", "/nonexistent.sf2", "0123456789abcdef",
                                   dir / "Gone.Mid.0123456789abcdef.wav", nullptr, sError));
    EXPECT_EQ(sError, dir / "Gone.Mid" + ": cannot be read");
    EXPECT_FALSE(PathExists(dir / "Gone.Mid.0123456789abcdef.wav"));
}

// Only the song's own renderings under another key of 16 lowercase hexadecimal digits, and the
// temporary files of ended processes, are old renderings; every other name stays.
TEST(SongRender, OnlyNamesOfTheSongsOtherRenderingsAreRemoved) {
    TempDir dir;
    const std::string sKey = "0123456789abcdef";
    const std::vector<std::pair<std::string, bool>> names = {
        {"Open.Mid.0123456789abcdef.wav", false},              // the new rendering
        {"Open.Mid.fedcba9876543210.wav", true},               // an older one
        {"Open.Mid.fedcba987654321g.wav", false},              // not hexadecimal
        {"Open.Mid.zzzzzzzzzzzzzzzz.wav", false},              // nor this
        {"Open.Mid.FEDCBA9876543210.wav", false},              // capitals are no key
        {"Open.Mid.fedcba987654321.wav", false},               // fifteen digits
        {"Open.Mid.fedcba9876543210.wavx", false},             // another ending
        {"Boss.Mid.fedcba9876543210.wav", false},              // another song's
        {"Open.Mid.fedcba9876543210.wav.part999999999", true}, // no such process
        {"Open.Mid.fedcba9876543210.wav.part1", false},        // a live one
        {"Open.Mid.fedcba9876543210.wav.part0123", false},     // not a process id
    };
    for (const auto& n : names)
        dir.Write(n.first, "x");
    EXPECT_EQ(songcache::RemoveStale(dir.Path(), "Open.Mid", sKey), std::vector<std::string>{});
    // The flag says that the file must be gone, hence the negation. All the files were there for
    // the one call, so it had to tell them apart by name.
    for (const auto& n : names)
        EXPECT_EQ(PathExists(dir / n.first), !n.second) << n.first;
}

TEST_F(SongRenderTest, NoRenderLeavesTheSongsAsTheyAre) {
    RUNRESULT r = Build({"--no-render"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    // The exact list also shows that the damaged song, the empty one and the text file are copied,
    // and that nothing else is added.
    EXPECT_EQ(Files(out / "data"), (std::vector<std::string>{"Cut.Mid", "Empty.Mid", "Notes.txt",
                                                             "Open.Mid", "music/boss.mid"}));
}

} // namespace
