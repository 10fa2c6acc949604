// Standard MIDI files: a song's end and length from small files written out byte by byte, and
// damaged files refused with a reason.
#include "platform/core/midi.h"
#include "platform/core/wavfile.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using BYTES = std::vector<unsigned char>;

BYTES Join(std::initializer_list<BYTES> parts) {
    BYTES v;
    for (const BYTES& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// clang-format off
// Format 0 or 1, one or two tracks, 96 ticks a quarter note.
const BYTES kHead0 = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60};
const BYTES kHead1 = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 0x60};
// One quarter note of middle C, then the end of the track.
const BYTES kQuarter = {'M', 'T', 'r', 'k', 0, 0, 0, 12,
                        0, 0x90, 0x3C, 0x40,   // note on
                        0x60, 0x80, 0x3C, 0,   // 96 ticks later, note off
                        0, 0xFF, 0x2F, 0};     // end of track
// clang-format on

struct SONGCASE {
    const char* pszWhat;
    BYTES bytes;
    long nMillis;           // to the last event
    unsigned long nEndTick; // the latest end of a track
    size_t nTracks;
};

// The case's name in test listings instead of its bytes.
void PrintTo(const SONGCASE& c, std::ostream* os) {
    *os << c.pszWhat;
}

class MidiSongTest : public ::testing::TestWithParam<SONGCASE> {};

TEST_P(MidiSongTest, EndsAtItsLastEventByItsTempo) {
    const SONGCASE& c = GetParam();
    MIDISONG song;
    std::string sError;
    ASSERT_TRUE(ReadMidi(c.bytes.data(), c.bytes.size(), song, sError)) << sError;
    EXPECT_EQ(song.tracks.size(), c.nTracks);
    EXPECT_EQ(song.EndTick(), c.nEndTick);
    EXPECT_EQ(MidiMillis(song, song.EndTick()), c.nMillis);
}

// clang-format off
const SONGCASE kSongs[] = {
    // 96 ticks at 120 beats a minute.
    {"one_quarter_note", Join({kHead0, kQuarter}), 500, 96, 1},
    // A quarter at 500000 us, then one at 1000000 us (set at tick 96); a tempo set where the
    // song ends changes nothing.
    {"tempo_change", Join({kHead0, {'M', 'T', 'r', 'k', 0, 0, 0, 25,
        0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20,
        0x60, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40,
        0x60, 0xFF, 0x51, 3, 0x1E, 0x84, 0x80,
        0, 0xFF, 0x2F, 0}}), 1500, 192, 1},
    // A tempo change in another track than the notes holds for them too: 240 beats a minute.
    {"tempo_in_first_track", Join({kHead1,
        {'M', 'T', 'r', 'k', 0, 0, 0, 11, 0, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90, 0, 0xFF, 0x2F, 0},
        kQuarter}), 250, 96, 2},
    // Running status: the second note on and both note offs (note on, velocity 0) carry no
    // status byte.
    {"running_status", Join({kHead0, {'M', 'T', 'r', 'k', 0, 0, 0, 17,
        0, 0x90, 0x3C, 0x40,
        0, 0x40, 0x40,
        0x60, 0x3C, 0,
        0x30, 0x40, 0,
        0, 0xFF, 0x2F, 0}}), 750, 144, 1},
    // Text, copyright and system exclusive events are stepped over; a program change has one
    // data byte.
    {"meta_and_sysex", Join({kHead0, {'M', 'T', 'r', 'k', 0, 0, 0, 22,
        0, 0xFF, 0x01, 5, 'h', 'e', 'l', 'l', 'o',
        0, 0xF0, 3, 0x7E, 0x7F, 0xF7,
        0, 0xC0, 5,
        0x60, 0xFF, 0x2F, 0}}), 500, 96, 1},
    // Two tracks: the later end counts; 0x81 0x40 is a two-byte time of 192 ticks.
    {"latest_track_end", Join({kHead1, kQuarter,
        {'M', 'T', 'r', 'k', 0, 0, 0, 5, 0x81, 0x40, 0xFF, 0x2F, 0}}), 1000, 192, 2},
    // A chunk of another kind between the tracks is skipped.
    {"other_chunk", Join({kHead1, kQuarter, {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 0xAB, 0xCD},
        {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x60, 0xFF, 0x2F, 0}}), 500, 96, 2},
    // A longer header than six bytes: the tracks begin after it.
    {"long_header", Join({{'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0, 0x60, 0xEE, 0xEE},
        kQuarter}), 500, 96, 1},
    // 25 frames a second (-25 in the high byte), 40 ticks a frame: 1000 ticks a second;
    // 0x87 0x68 is 1000 ticks.
    {"smpte_division", Join({{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0xE7, 0x28},
        {'M', 'T', 'r', 'k', 0, 0, 0, 5, 0x87, 0x68, 0xFF, 0x2F, 0}}), 1000, 1000, 1},
    // Without an end of track event a track ends at its last event.
    {"no_end_mark", Join({kHead0, {'M', 'T', 'r', 'k', 0, 0, 0, 8,
        0, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0}}), 500, 96, 1},
    // No tracks at all: a song of no length.
    {"no_tracks", kHead0, 0, 0, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Songs, MidiSongTest, ::testing::ValuesIn(kSongs),
                         [](const auto& info) { return std::string(info.param.pszWhat); });

TEST(MidiTest, HeaderAndTrackFactsAreReported) {
    // clang-format off
    BYTES b = Join({{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0x01, 0xE0},
        // A note ended twice and a note that never ends, the end mark, then two stray bytes.
        {'M', 'T', 'r', 'k', 0, 0, 0, 22,
         0, 0x91, 0x3C, 0x40,
         0, 0x91, 0x3E, 0x40,
         0x10, 0x81, 0x3C, 0,
         0x10, 0x81, 0x3C, 0,
         0, 0xFF, 0x2F, 0, 0x00, 0x90},
        // A note off on another channel than its note on is stray, the note hangs.
        {'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x92, 0x3C, 0x40, 0, 0x83, 0x3C, 0, 0, 0xFF, 0x2F, 0}});
    // clang-format on
    MIDISONG song;
    std::string sError;
    ASSERT_TRUE(ReadMidi(b.data(), b.size(), song, sError)) << sError;
    EXPECT_EQ(song.nHeaderLength, 6u);
    EXPECT_EQ(song.nFormat, 1);
    EXPECT_EQ(song.nDeclaredTracks, 3);
    EXPECT_EQ(song.nDivision, 480u);
    ASSERT_EQ(song.tracks.size(), 2u);
    const MIDITRACK& a = song.tracks[0];
    EXPECT_EQ(a.nEnd, 32u);
    EXPECT_TRUE(a.bEndMark);
    EXPECT_TRUE(a.bAfterEnd);
    EXPECT_EQ(a.nNotes, 2);
    EXPECT_EQ(a.nStrayOffs, 1);
    EXPECT_EQ(a.nHanging, 1);
    const MIDITRACK& c = song.tracks[1];
    EXPECT_EQ(c.nEnd, 0u);
    EXPECT_FALSE(c.bAfterEnd);
    EXPECT_EQ(c.nNotes, 1);
    EXPECT_EQ(c.nStrayOffs, 1);
    EXPECT_EQ(c.nHanging, 1);
}

struct BADCASE {
    const char* pszWhat;
    BYTES bytes;
    const char* pszError;
};

void PrintTo(const BADCASE& c, std::ostream* os) {
    *os << c.pszWhat;
}

class MidiDamageTest : public ::testing::TestWithParam<BADCASE> {};

TEST_P(MidiDamageTest, IsRefusedWithItsReason) {
    const BADCASE& c = GetParam();
    MIDISONG song;
    std::string sError;
    EXPECT_FALSE(ReadMidi(c.bytes.data(), c.bytes.size(), song, sError));
    EXPECT_EQ(sError, c.pszError);
}

// clang-format off
const BADCASE kDamaged[] = {
    {"empty", {}, "not a MIDI file (no MThd header)"},
    {"wave_file", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60},
     "not a MIDI file (no MThd header)"},
    {"cut_header", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0},
     "not a MIDI file (no MThd header)"},
    {"short_header", {'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 0, 0x60},
     "the header is shorter than 6 bytes"},
    {"header_past_end", {'M', 'T', 'h', 'd', 0, 0, 0, 7, 0, 0, 0, 1, 0, 0x60},
     "the header runs past the end of the file"},
    {"zero_division", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0},
     "the header's division is 0"},
    {"chunk_past_end", Join({kHead0, {'M', 'T', 'r', 'k', 0, 0, 0, 5, 0, 0xFF, 0x2F, 0}}),
     "a chunk runs past the end of the file"},
    {"huge_chunk", Join({kHead0, {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xFF, 0}}),
     "a chunk runs past the end of the file"},
    {"cut_chunk_header", Join({kHead0, kQuarter, {'M', 'T', 'r'}}),
     "the file ends inside a chunk's header"},
    {"endless_time", Join({kHead0, {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x81, 0x82, 0x83, 0x84}}),
     "track 1: an event's time is cut off or longer than four bytes"},
    {"time_cut", Join({kHead0, {'M', 'T', 'r', 'k', 0, 0, 0, 1, 0x81}}),
     "track 1: an event's time is cut off or longer than four bytes"},
    {"time_alone", Join({kHead0, {'M', 'T', 'r', 'k', 0, 0, 0, 1, 0x60}}),
     "track 1: a track ends between an event's time and the event"},
    {"no_status", Join({kHead0, {'M', 'T', 'r', 'k', 0, 0, 0, 3, 0, 0x3C, 0x40}}),
     "track 1: an event has no status byte"},
    {"cut_note", Join({kHead0, {'M', 'T', 'r', 'k', 0, 0, 0, 3, 0, 0x90, 0x3C}}),
     "track 1: an event runs past the end of its track"},
    {"cut_meta_type", Join({kHead0, {'M', 'T', 'r', 'k', 0, 0, 0, 2, 0, 0xFF}}),
     "track 1: a meta event runs past the end of its track"},
    {"cut_meta_text", Join({kHead0, {'M', 'T', 'r', 'k', 0, 0, 0, 5, 0, 0xFF, 0x01, 0x10, 'a'}}),
     "track 1: a meta event runs past the end of its track"},
    {"cut_sysex", Join({kHead0, {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xF0, 0x05, 0x7E}}),
     "track 1: a system exclusive event runs past the end of its track"},
    {"second_track_damaged", Join({kHead1, kQuarter, {'M', 'T', 'r', 'k', 0, 0, 0, 2, 0, 0x3C}}),
     "track 2: an event has no status byte"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Files, MidiDamageTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.pszWhat); });

TEST(MidiTest, FileLengthIsMinusOneForMissingAndDamagedFiles) {
    TempDir dir;
    BYTES good = Join({kHead0, kQuarter});
    dir.Write("song.mid", std::string(good.begin(), good.end()));
    dir.Write("cut.mid", std::string(good.begin(), good.end() - 3));
    EXPECT_EQ(MidiFileLength(dir / "song.mid"), 500);
    EXPECT_EQ(MidiFileLength(dir / "cut.mid"), -1);
    EXPECT_EQ(MidiFileLength(dir / "none.mid"), -1);
}

TEST(MidiTest, SmpteDivisionWithoutTicksHasNoLength) {
    MIDISONG song;
    song.nDivision = 0xE700; // 25 frames a second, no ticks a frame
    EXPECT_EQ(MidiMillis(song, 100), -1);
}

TEST(MidiWriterTest, TrackPutsItsEventsInTimeOrderAndEndsAtTheSongsEnd) {
    // Given out of order: the note off at tick 200 before the note on at 0, two events at
    // tick 0 ordered by nOrder, one left in the order given.
    std::vector<MIDIEVENT> events = {
        {200, 0, {'\x80', 0x3C, 0}},
        {0, 2, {'\x90', 0x3C, 0x40}},
        {0, 1, MidiTempo(1000000)},
        {0, 1, {'\xC0', 5}},
    };
    std::string s = MidiHeader(0, 1, 96) + MidiTrack(events, 300);
    // clang-format off
    BYTES want = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60,
                  'M', 'T', 'r', 'k', 0, 0, 0, 23,
                  0, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40,
                  0, 0xC0, 5,
                  0, 0x90, 0x3C, 0x40,
                  0x81, 0x48, 0x80, 0x3C, 0,      // 200 ticks in two bytes
                  0x64, 0xFF, 0x2F, 0};           // 100 ticks to the end
    // clang-format on
    EXPECT_EQ(BYTES(s.begin(), s.end()), want);
    // An end before the last event: the track ends with it.
    std::string t = MidiTrack({{50, 0, {'\xC0', 1}}}, 10);
    EXPECT_EQ(BYTES(t.begin(), t.end()),
              (BYTES{'M', 'T', 'r', 'k', 0, 0, 0, 7, 0x32, 0xC0, 1, 0, 0xFF, 0x2F, 0}));
}

TEST(MidiWriterTest, WrittenSongReadsBackWithItsLength) {
    std::vector<MIDIEVENT> events = {
        {0, 0, MidiTempo(250000)}, {0, 1, {'\x90', 0x3C, 0x40}}, {960, 0, {'\x80', 0x3C, 0}}};
    std::string s = MidiHeader(0, 1, 480) + MidiTrack(events, 960);
    MIDISONG song;
    std::string sError;
    ASSERT_TRUE(ReadMidi(reinterpret_cast<const unsigned char*>(s.data()), s.size(), song, sError))
        << sError;
    ASSERT_EQ(song.tracks.size(), 1u);
    EXPECT_TRUE(song.tracks[0].bEndMark);
    EXPECT_EQ(song.tracks[0].nNotes, 1);
    EXPECT_EQ(song.tracks[0].nHanging, 0);
    EXPECT_EQ(MidiMillis(song, song.EndTick()), 500); // two quarters at 240 beats a minute
}

TEST(WavWriterTest, StereoSamplesFollowTheHeaderLittleEndian) {
    std::string s = WavFile(8000, 2, {1, -1, 0x1234, -32768});
    // clang-format off
    BYTES want = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E',
                  'f', 'm', 't', ' ', 16, 0, 0, 0,
                  1, 0,                 // PCM
                  2, 0,                 // channels
                  0x40, 0x1F, 0, 0,     // 8000 frames a second
                  0x00, 0x7D, 0, 0,     // 32000 bytes a second
                  4, 0, 16, 0,          // 4 bytes a frame, 16 bits
                  'd', 'a', 't', 'a', 8, 0, 0, 0,
                  1, 0, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80};
    // clang-format on
    EXPECT_EQ(BYTES(s.begin(), s.end()), want);
}

} // namespace
