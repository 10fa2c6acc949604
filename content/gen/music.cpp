// demo_music OUT: writes the demo's songs as Standard MIDI files. Every tune is our own: the
// melodies are written out note by note below, and the accompaniment (pads, broken chords,
// bass lines, drums) is played from each song's chord list by the small patterns here.
#include "midi.h"

#include <filesystem>
#include <cstdio>
#include <exception>
#include <sstream>
#include <stdexcept>

namespace demo {

namespace {

// General MIDI instruments and drum keys used.
enum : int {
    // Program numbers count from 0, as they are sent in the file.
    GM_PIANO = 0,
    GM_CELESTA = 8,
    GM_MARIMBA = 12,
    GM_NYLON_GUITAR = 24,
    GM_STEEL_GUITAR = 25,
    GM_FINGER_BASS = 33,
    GM_FRETLESS_BASS = 35,
    GM_CELLO = 42,
    GM_CONTRABASS = 43,
    GM_HARP = 46,
    GM_TIMPANI = 47,
    GM_STRINGS = 48,
    GM_SLOW_STRINGS = 49,
    GM_CHOIR = 52,
    GM_TRUMPET = 56,
    GM_FRENCH_HORN = 60,
    GM_BRASS = 61,
    GM_OBOE = 68,
    GM_FLUTE = 73,
    GM_PAN_FLUTE = 75,
};
enum : int {
    // On the drum channel the note number picks the instrument, so these are passed where other
    // tracks pass a pitch.
    DRUM_KICK = 36,
    DRUM_SNARE = 38,
    DRUM_HAT = 42,
    DRUM_OPEN_HAT = 46,
    DRUM_CRASH = 49,
    DRUM_RIDE = 51,
    DRUM_TAMBOURINE = 54,
    DRUM_HIGH_CONGA = 62,
    DRUM_LOW_CONGA = 64,
    DRUM_SHAKER = 70,
};

// One chord and the time it covers. Chords lays the spans end to end from tick 0, without gaps,
// and the accompaniment patterns take their timing from them.
struct SPAN {
    std::string sChord;
    int nStart, nLength; // ticks
};

// "G:16 Em:16 C:8 D:8": chord symbols with their lengths in sixteenths.
std::vector<SPAN> Chords(const std::string& s) {
    std::vector<SPAN> a;
    std::istringstream in(s);
    std::string w;
    int nTick = 0;
    while (in >> w) {
        // Bar lines are only for the reader here; unlike in Play, their position is not checked.
        if (w == "|")
            continue;
        size_t c = w.find(':');
        if (c == std::string::npos)
            throw std::runtime_error("chord '" + w + "' has no length");
        // "G:16" becomes 1920 ticks, one bar of four quarters.
        int n = std::stoi(w.substr(c + 1)) * kTicksPerStep;
        a.push_back({w.substr(0, c), nTick, n});
        nTick += n;
    }
    return a;
}

// The last span's end is the whole length because spans are in order and touch. An empty list
// gives 0.
int End(const std::vector<SPAN>& a) {
    return a.empty() ? 0 : a.back().nStart + a.back().nLength;
}

// Slight, repeatable differences of loudness, so repeated notes do not sound machine-stamped.
int Humanize(int nVel, int nTick, int nPitch) {
    // The hash depends only on tick and pitch, so the same song gives the same loudness on every
    // run. The arithmetic is unsigned, where overflow wraps by definition.
    uint32_t h =
        static_cast<uint32_t>(nTick) * 2654435761u ^ static_cast<uint32_t>(nPitch) * 40503u;
    // The remainder 0 to 8 less 4 shifts the loudness by -4 to +4. The result is not limited here;
    // SaveMidi clamps it to 1..127.
    return nVel + static_cast<int>((h >> 13) % 9) - 4;
}

// Every song's level, in percent of the channel volumes written below. The synthesizer takes a
// channel volume to the power of two, so 71 % of it is half the amplitude: the songs peak near
// half of full scale, which leaves the other half to the sound effects mixed over them.
constexpr int kSongLevel = 71;

TRACK NewTrack(const char* pszName, int nChannel, int nProgram, int nVolume, int nPan) {
    TRACK t;
    t.sName = pszName;
    t.nChannel = nChannel;
    t.nProgram = nProgram;
    t.nVolume = nVolume * kSongLevel / 100;
    t.nPan = nPan;
    return t;
}

void AddNote(TRACK& t, int nStart, int nLength, int nPitch, int nVel) {
    t.aNote.push_back({nStart, nLength, nPitch, Humanize(nVel, nStart, nPitch)});
}

// Held chords, one per span.
void Pad(TRACK& t, const std::vector<SPAN>& chords, int nOctave, int nVel) {
    // Each chord lets go 10 ticks before its span ends, so a pitch shared with the next chord is
    // heard being struck again.
    for (const auto& c : chords)
        for (int p : Chord(c.sChord, nOctave))
            AddNote(t, c.nStart, c.nLength - 10, p, nVel);
}

// Broken chords: the pattern indexes the chord's tones upwards over several octaves.
void Arpeggio(TRACK& t, const std::vector<SPAN>& chords, int nOctave,
              const std::vector<int>& pattern, int nSteps, int nVel) {
    // The pattern starts over with each chord. nSteps should divide the span's length, because the
    // last note is not shortened to fit.
    for (const auto& c : chords) {
        std::vector<int> tones = Chord(c.sChord, nOctave);
        int n = static_cast<int>(tones.size());
        int k = 0;
        for (int tick = c.nStart; tick < c.nStart + c.nLength;
             tick += nSteps * kTicksPerStep, ++k) {
            int i = pattern[k % pattern.size()];
            // Indexes past the chord's size climb by octaves. For D in octave 4 the tones are 62,
            // 66, 69, and index 4 gives tones[1] + 12 = 78. With a four-note chord, index 3 is the
            // seventh instead of the octave.
            int p = tones[i % n] + 12 * (i / n);
            // Notes on a quarter, counted from the chord's start, are 8 louder. With nSteps of 2
            // that is every other note.
            bool bAccent = (tick - c.nStart) % (4 * kTicksPerStep) == 0;
            AddNote(t, tick, nSteps * kTicksPerStep - 12, p, bAccent ? nVel + 8 : nVel);
        }
    }
}

// A bass line: each step of the pattern is a chord tone (0 root, 1 third, 2 fifth, 3 the octave)
// and its length in sixteenths; the pattern restarts with every chord.
void Bass(TRACK& t, const std::vector<SPAN>& chords, int nOctave,
          const std::vector<std::pair<int, int>>& pattern, int nVel) {
    for (const auto& c : chords) {
        std::vector<int> tones = Chord(c.sChord, nOctave);
        int tick = c.nStart;
        // The pattern repeats until the chord's time is used up, so every entry needs a positive
        // length for the loop to advance.
        for (size_t k = 0; tick < c.nStart + c.nLength; ++k) {
            auto [nTone, nSteps] = pattern[k % pattern.size()];
            // Tone 3 is the root an octave up even when the chord has a seventh, unlike index 3 in
            // Arpeggio. Other numbers are capped at the chord's last tone.
            int p = nTone == 3 ? tones[0] + 12 : tones[std::min<size_t>(nTone, tones.size() - 1)];
            // A step that would run into the next chord is cut at the chord's end, so bass notes
            // do not overlap a change of harmony.
            int nLen = std::min(nSteps * kTicksPerStep, c.nStart + c.nLength - tick);
            AddNote(t, tick, nLen - 20, p, k == 0 ? nVel + 6 : nVel);
            tick += nSteps * kTicksPerStep;
        }
    }
}

// Drums: per instrument a line of sixteenths for one bar ('x' hit, 'o' soft hit, '.' rest),
// played in every bar from nFromBar to nToBar (exclusive).
void Drums(TRACK& t, int nBarSteps, int nFromBar, int nToBar, int nKey, const std::string& sLine,
           int nVel) {
    // A line shorter than the bar leaves the rest of it silent, and anything beyond nBarSteps is
    // ignored.
    for (int bar = nFromBar; bar < nToBar; ++bar)
        for (int s = 0; s < static_cast<int>(sLine.size()) && s < nBarSteps; ++s) {
            if (sLine[s] == '.')
                continue;
            int tick = (bar * nBarSteps + s) * kTicksPerStep;
            // A hit lasts half a sixteenth, 60 ticks. Soft hits get two thirds of the loudness, so
            // 92 becomes 61 before Humanize shifts it.
            AddNote(t, tick, kTicksPerStep / 2, nKey, sLine[s] == 'x' ? nVel : nVel * 2 / 3);
        }
}

// Writes a tune from tick 0 and then varies its loudness. The track should be empty beforehand,
// since the last loop goes over all its notes.
void Melody(TRACK& t, const std::string& sNotes, int nVel, int nBarSteps, int nExpected) {
    int nEnd = Play(t, sNotes, 0, nVel, nBarSteps);
    // The tune must last as long as the chords, closing rests included. A wrong length that
    // happens to keep the bar lines right, such as a missing bar, is caught here.
    if (nEnd != nExpected)
        throw std::runtime_error("track '" + t.sName + "' lasts " + std::to_string(nEnd) +
                                 " ticks, the chords " + std::to_string(nExpected));
    for (auto& n : t.aNote)
        n.nVelocity = Humanize(n.nVelocity, n.nStart, n.nPitch);
}

// The title: a horn theme over strings and harp, D major.
SONG Opening() {
    // Sixteen bars of 1920 ticks, 40 seconds at this tempo. The chord list is read first because
    // its end sets the song's length, which Melody then checks the tune against.
    SONG s;
    s.nBpm = 96;
    auto chords = Chords("D:16 A:16 Bm:16 G:16 D:16 G:16 A:16 A:16 | "
                         "Bm:16 G:16 D:16 A:16 G:16 A:16 D:16 D:16");
    s.nLength = End(chords);
    TRACK horn = NewTrack("Horn", 0, GM_FRENCH_HORN, 108, 64);
    Melody(horn,
           "A4:4 D5:4 F#5:6 E5:2 | E5:4 C#5:4 A4:8 | B4:4 D5:4 F#5:4 A5:4 | G5:6 F#5:2 E5:4 D5:4 | "
           "F#5:8 A5:4 F#5:4 | G5:4 B5:4 A5:4 G5:4 | F#5:4 E5:4 C#5:4 E5:4 | A5:12 r:4 | "
           "D6:6 C#6:2 B5:8 | G5:4 B5:4 D6:4 B5:4 | A5:6 F#5:2 D5:8 | E5:4 F#5:4 G5:4 A5:4 | "
           "B5:6 A5:2 G5:4 B5:4 | A5:4 G5:4 F#5:4 E5:4 | D5:4 F#5:4 A5:4 F#5:4 | D5:12 r:4 |",
           92, 16, s.nLength);
    // This comes after Melody, so the loudness differences follow the written pitches, not the
    // lowered ones.
    for (auto& n : horn.aNote)
        n.nPitch -= 12; // the horn sounds best an octave down
    TRACK strings = NewTrack("Strings", 1, GM_STRINGS, 84, 40);
    Pad(strings, chords, 4, 58);
    TRACK harp = NewTrack("Harp", 2, GM_HARP, 90, 90);
    // Eight notes of two sixteenths fill a bar. Over D they run D4 A4 D5 F#5 A5 F#5 D5 A4,
    // skipping the low third.
    Arpeggio(harp, chords, 4, {0, 2, 3, 4, 5, 4, 3, 2}, 2, 62);
    TRACK bass = NewTrack("Contrabass", 3, GM_CONTRABASS, 96, 56);
    Bass(bass, chords, 2, {{0, 8}, {2, 8}}, 76);
    TRACK timpani = NewTrack("Timpani", 4, GM_TIMPANI, 90, 64);
    // A bar number can index the chord list because every chord in this song lasts exactly one
    // bar. The strokes take the roots of D, D, Bm and G.
    for (int bar : {0, 4, 8, 12})
        AddNote(timpani, bar * 16 * kTicksPerStep, 6 * kTicksPerStep,
                Chord(chords[bar].sChord, 2)[0], 84);
    // Eight sixteenths fill the second half of the last bar, rising in loudness from 50 to 85. Key
    // 45 is A2, the fifth of D, which leads back to the opening chord.
    for (int k = 0; k < 8; ++k) // a roll into the repeat
        AddNote(timpani, (15 * 16 + 8 + k) * kTicksPerStep, kTicksPerStep / 2, 45, 50 + k * 5);
    // The tracks are copied into the song here, so later changes to the local ones would not reach
    // the file.
    s.aTrack = {horn, strings, harp, bass, timpani};
    return s;
}

// Stage 1, the green forest: a bright flute tune over guitar, bass and light drums, G major.
SONG Forest() {
    // Sixteen one-bar chords, about 29 seconds at this tempo.
    SONG s;
    s.nBpm = 132;
    auto chords = Chords("G:16 Em:16 C:16 D:16 G:16 Em:16 Am:16 D:16 | "
                         "C:16 D:16 Bm:16 Em:16 C:16 D:16 G:16 G:16");
    s.nLength = End(chords);
    TRACK flute = NewTrack("Flute", 0, GM_FLUTE, 104, 70);
    Melody(flute,
           "D5:2 G5:2 B5:2 A5:2 G5:4 D5:4 | E5:2 G5:2 B5:2 A5:2 G5:4 E5:4 | "
           "C5:2 E5:2 G5:2 E5:2 A5:4 G5:4 | F#5:4 E5:2 F#5:2 A5:8 | "
           "B5:2 A5:2 G5:2 A5:2 B5:4 D6:4 | E6:4 D6:2 B5:2 G5:8 | "
           "A5:2 B5:2 C6:2 B5:2 A5:4 E5:4 | F#5:2 G5:2 A5:2 F#5:2 D5:8 | "
           "E5:4 G5:4 C6:6 B5:2 | A5:4 F#5:4 D5:8 | D5:2 F#5:2 B5:2 A5:2 F#5:4 D5:4 | "
           "E5:2 G5:2 B5:2 D6:2 E6:8 | E6:4 D6:4 C6:4 G5:4 | A5:4 B5:2 A5:2 F#5:4 D5:4 | "
           "G5:2 A5:2 B5:2 D6:2 B5:4 A5:4 | G5:12 r:4 |",
           96, 16, s.nLength);
    TRACK guitar = NewTrack("Guitar", 1, GM_STEEL_GUITAR, 86, 44);
    Arpeggio(guitar, chords, 3, {0, 1, 2, 3, 4, 3, 2, 1}, 2, 66);
    TRACK bass = NewTrack("Bass", 2, GM_FINGER_BASS, 100, 64);
    // The lengths 4 + 2 + 2 + 4 + 4 add up to 16, so the pattern fills each one-bar chord exactly:
    // root, fifth, octave, root, fifth.
    Bass(bass, chords, 2, {{0, 4}, {2, 2}, {3, 2}, {0, 4}, {2, 4}}, 84);
    // Channel 9 gets no program change from SaveMidi, so the 0 has no effect.
    TRACK drums = NewTrack("Drums", 9, 0, 84, 64);
    // 30720 / 1920 gives 16 bars, so the drums follow the chord list if it grows or shrinks by
    // whole bars.
    int nBars = s.nLength / (16 * kTicksPerStep);
    Drums(drums, 16, 0, nBars, DRUM_KICK, "x.....x.x.......", 92);
    Drums(drums, 16, 0, nBars, DRUM_SNARE, "....x.......x..o", 78);
    Drums(drums, 16, 0, nBars, DRUM_HAT, "x.o.x.o.x.o.x.o.", 60);
    // Bars 0 to 1, end exclusive: one crash on the first beat, heard again each time the song
    // loops.
    Drums(drums, 16, 0, 1, DRUM_CRASH, "x...............", 80);
    s.aTrack = {flute, guitar, bass, drums};
    return s;
}

// Stage 2, the sunset coast: pan flute over marimba and congas, A minor.
SONG Coast() {
    // The melody's G#4 and G#5 bars fall on the two E chords, whose major third is G#; moving
    // either chord means changing the tune with it.
    SONG s;
    s.nBpm = 104;
    auto chords = Chords("Am:16 G:16 F:16 G:16 Am:16 G:16 F:16 E:16 | "
                         "F:16 G:16 Em:16 Am:16 F:16 G:16 E:16 Am:16");
    s.nLength = End(chords);
    TRACK pan = NewTrack("Pan flute", 0, GM_PAN_FLUTE, 104, 60);
    Melody(
        pan,
        "E5:6 D5:2 C5:4 A4:4 | B4:4 D5:4 G5:8 | A5:6 G5:2 F5:4 C5:4 | D5:4 E5:4 D5:4 B4:4 | "
        "A4:4 C5:4 E5:4 A5:4 | G5:6 F#5:2 G5:4 D5:4 | F5:4 E5:4 C5:4 A4:4 | G#4:4 B4:4 E5:8 | "
        "C6:6 A5:2 F5:8 | D6:6 B5:2 G5:8 | B5:4 G5:4 E5:4 G5:4 | A5:12 r:4 | "
        "A5:4 C6:4 A5:4 F5:4 | G5:4 B5:4 D6:4 B5:4 | G#5:4 B5:4 E6:4 D6:4 | C6:4 B5:2 G#5:2 A5:8 |",
        94, 16, s.nLength);
    TRACK marimba = NewTrack("Marimba", 1, GM_MARIMBA, 92, 84);
    // The indexes zigzag instead of climbing evenly: over Am in octave 4 they give A4 E5 C5 A5 E5
    // C6 A5 C5.
    Arpeggio(marimba, chords, 4, {0, 2, 1, 3, 2, 4, 3, 1}, 2, 70);
    TRACK bass = NewTrack("Fretless bass", 2, GM_FRETLESS_BASS, 100, 64);
    Bass(bass, chords, 2, {{0, 6}, {0, 2}, {2, 4}, {3, 4}}, 82);
    TRACK guitar = NewTrack("Guitar", 3, GM_NYLON_GUITAR, 70, 30);
    Pad(guitar, chords, 3, 46);
    TRACK drums = NewTrack("Percussion", 9, 0, 80, 64);
    int nBars = s.nLength / (16 * kTicksPerStep);
    // The shaker plays every sixteenth, at 58 on the quarters and 38 between them before the small
    // variations.
    Drums(drums, 16, 0, nBars, DRUM_SHAKER, "xoooxoooxoooxooo", 58);
    // The low conga strikes on steps 0, 6 and 10, the high one on 3, 11 and 14, so the two
    // interlock and never hit together.
    Drums(drums, 16, 0, nBars, DRUM_LOW_CONGA, "x.....x...x.....", 80);
    Drums(drums, 16, 0, nBars, DRUM_HIGH_CONGA, "...x.......x..x.", 70);
    s.aTrack = {pan, marimba, bass, guitar, drums};
    return s;
}

// Stage 3, the moonlit peaks: celesta and choir over slow strings, D minor.
SONG Peaks() {
    // Each of the sixteen chords lasts one bar, which both the timpani loop and the oboe's entry
    // at bar 8 depend on.
    SONG s;
    s.nBpm = 84;
    auto chords = Chords("Dm:16 Bb:16 C:16 Am:16 Dm:16 Bb:16 Gm:16 A:16 | "
                         "Bb:16 C:16 Dm:16 Dm:16 Gm:16 A:16 Dm:16 A:16");
    s.nLength = End(chords);
    TRACK celesta = NewTrack("Celesta", 0, GM_CELESTA, 110, 70);
    Melody(celesta,
           "D5:4 F5:4 A5:8 | Bb5:4 A5:4 F5:8 | G5:4 E5:4 C5:4 E5:4 | A5:12 r:4 | "
           "D6:4 C6:4 A5:4 F5:4 | D6:6 C6:2 Bb5:8 | G5:4 Bb5:4 D6:4 Bb5:4 | C#6:8 E6:8 | "
           "F6:6 D6:2 Bb5:8 | E6:6 C6:2 G5:8 | F5:4 A5:4 D6:4 F6:4 | E6:4 D6:4 A5:8 | "
           "Bb5:4 A5:4 G5:4 D5:4 | E5:4 G5:4 C#6:4 A5:4 | D6:12 A5:4 | C#6:4 E5:4 A5:8 |",
           90, 16, s.nLength);
    // Channels 0 to 4 are taken by the other tracks, and a shared channel would also share its
    // instrument and volume.
    TRACK oboe = NewTrack("Oboe", 5, GM_OBOE, 70, 50);
    // The oboe doubles the celesta from tick 15360 on, an octave lower and 24 softer. The notes
    // are copied after Melody has varied them, so both voices swell and fade together.
    for (const auto& n : celesta.aNote)
        if (n.nStart >= 8 * 16 * kTicksPerStep) // the second half gains a second voice
            oboe.aNote.push_back({n.nStart, n.nLength, n.nPitch - 12, n.nVelocity - 24});
    TRACK choir = NewTrack("Choir", 1, GM_CHOIR, 80, 40);
    Pad(choir, chords, 4, 52);
    TRACK strings = NewTrack("Strings", 2, GM_SLOW_STRINGS, 80, 88);
    // With four sixteenths a note, every note lands on a quarter and gets the accent, so the
    // strings play at about 58, not 50.
    Arpeggio(strings, chords, 3, {0, 1, 2, 1}, 4, 50);
    TRACK cello = NewTrack("Cello", 3, GM_CELLO, 92, 64);
    Bass(cello, chords, 2, {{0, 8}, {2, 4}, {0, 4}}, 70);
    TRACK timpani = NewTrack("Timpani", 4, GM_TIMPANI, 76, 64);
    // A half-bar stroke on the chord's root every second bar, eight in all.
    for (int bar = 0; bar < 16; bar += 2)
        AddNote(timpani, bar * 16 * kTicksPerStep, 8 * kTicksPerStep,
                Chord(chords[bar].sChord, 2)[0], 60);
    s.aTrack = {celesta, oboe, choir, strings, cello, timpani};
    return s;
}

// The stage-clear fanfare: trumpet and brass, C major.
SONG Clear() {
    // Six bars with seven chords, since F and G share the fifth bar. A bar number therefore does
    // not index the chord list here, and the timpani notes are given as fixed keys.
    SONG s;
    s.nBpm = 120;
    auto chords = Chords("C:16 F:16 G:16 C:16 F:8 G:8 C:16");
    s.nLength = End(chords);
    TRACK trumpet = NewTrack("Trumpet", 0, GM_TRUMPET, 110, 64);
    Melody(trumpet,
           "G4:2 G4:2 G4:2 C5:10 | A4:2 A4:2 A4:2 F5:10 | G5:4 F5:2 E5:2 D5:4 B4:4 | "
           "C5:4 E5:4 G5:8 | A5:4 F5:4 G5:4 B5:4 | C6:12 r:4 |",
           100, 16, s.nLength);
    TRACK brass = NewTrack("Brass", 1, GM_BRASS, 88, 44);
    Pad(brass, chords, 3, 70);
    TRACK bass = NewTrack("Bass", 2, GM_CONTRABASS, 90, 64);
    // The pattern lasts half a bar, so it fits the two short chords once and goes twice into the
    // full ones.
    Bass(bass, chords, 2, {{0, 4}, {2, 4}}, 80);
    TRACK drums = NewTrack("Drums", 9, 0, 86, 64);
    // The snare and this kick stop before bar 5, the last one, which has only a single crash and
    // kick under the final chord.
    Drums(drums, 16, 0, 5, DRUM_SNARE, "x.o.x.o.x.oox.x.", 66);
    Drums(drums, 16, 0, 5, DRUM_KICK, "x.......x.......", 84);
    Drums(drums, 16, 5, 6, DRUM_CRASH, "x...............", 96);
    Drums(drums, 16, 5, 6, DRUM_KICK, "x...............", 96);
    TRACK timpani = NewTrack("Timpani", 4, GM_TIMPANI, 84, 64);
    // The roll runs over steps 68 to 79, right up to the last bar, growing from 50 to 94. Key 43
    // is G2, and it resolves to the C3 stroke (48) on step 80.
    for (int k = 0; k < 12; ++k)
        AddNote(timpani, (4 * 16 + 4 + k) * kTicksPerStep, kTicksPerStep / 2, 43, 50 + k * 4);
    AddNote(timpani, 5 * 16 * kTicksPerStep, 8 * kTicksPerStep, 48, 100);
    s.aTrack = {trumpet, brass, bass, drums, timpani};
    return s;
}

// Game over: a slow piano lament over strings, A minor.
SONG GameOver() {
    // Eight bars, about 29 seconds at this slow tempo.
    SONG s;
    s.nBpm = 66;
    auto chords = Chords("Am:16 F:16 Dm:16 E:16 Am:16 Dm:16 E:16 Am:16");
    s.nLength = End(chords);
    TRACK piano = NewTrack("Piano", 0, GM_PIANO, 104, 70);
    Melody(piano,
           "E5:4 C5:4 A4:8 | F5:4 E5:4 C5:8 | D5:4 F5:4 A5:6 G5:2 | G#5:8 B4:8 | "
           "C5:4 E5:4 A5:8 | F5:4 E5:4 D5:8 | B4:4 D5:4 G#4:8 | A4:16 |",
           80, 16, s.nLength);
    // The left hand has its own channel even though it is the same instrument, because its volume
    // and pan differ from the right hand's.
    TRACK left = NewTrack("Piano left hand", 1, GM_PIANO, 90, 50);
    Arpeggio(left, chords, 3, {0, 1, 2, 3, 2, 1, 0, 1}, 2, 50);
    TRACK strings = NewTrack("Strings", 2, GM_SLOW_STRINGS, 78, 80);
    Pad(strings, chords, 3, 48);
    TRACK bass = NewTrack("Contrabass", 3, GM_CONTRABASS, 84, 64);
    // One root note a chord, held for 1900 of the bar's 1920 ticks.
    Bass(bass, chords, 2, {{0, 16}}, 60);
    s.aTrack = {piano, left, strings, bass};
    return s;
}

// The bosses: strings and brass driving in E minor over pounding drums.
SONG Boss() {
    // Eight bars in under 13 seconds, so this loop comes round quickly.
    SONG s;
    s.nBpm = 150;
    auto chords = Chords("Em:16 C:16 D:16 B:16 Em:16 C:16 Am:16 B:16");
    s.nLength = End(chords);
    TRACK lead = NewTrack("Brass lead", 0, GM_BRASS, 104, 64);
    Melody(lead,
           "E5:2 E5:2 G5:2 E5:2 B5:4 A5:4 | G5:2 E5:2 C5:4 E5:8 | "
           "F#5:2 F#5:2 A5:2 F#5:2 D6:4 C6:4 | B5:4 A5:2 G5:2 F#5:8 | "
           "E5:2 G5:2 B5:2 E6:2 D6:4 B5:4 | C6:2 B5:2 A5:2 G5:2 E5:8 | "
           "A5:2 C6:2 E6:2 C6:2 A5:4 E5:4 | D#5:4 F#5:4 B5:8 |",
           96, 16, s.nLength);
    TRACK strings = NewTrack("Strings", 1, GM_STRINGS, 86, 40);
    Arpeggio(strings, chords, 3, {0, 1, 2, 1, 0, 1, 2, 3}, 2, 64);
    TRACK bass = NewTrack("Bass", 2, GM_FINGER_BASS, 100, 64);
    // Eight notes of two sixteenths fill the bar: mostly the root, with the fifth on the third and
    // seventh notes and the octave on the sixth.
    Bass(bass, chords, 2, {{0, 2}, {0, 2}, {2, 2}, {0, 2}, {0, 2}, {3, 2}, {2, 2}, {0, 2}}, 86);
    TRACK drums = NewTrack("Drums", 9, 0, 84, 64);
    int nBars = s.nLength / (16 * kTicksPerStep);
    Drums(drums, 16, 0, nBars, DRUM_KICK, "x...x...x...x.x.", 90);
    Drums(drums, 16, 0, nBars, DRUM_SNARE, "....x.......x...", 80);
    Drums(drums, 16, 0, nBars, DRUM_HAT, "x.x.x.x.x.x.x.x.", 56);
    Drums(drums, 16, 0, 1, DRUM_CRASH, "x...............", 84);
    s.aTrack = {lead, strings, bass, drums};
    return s;
}

// The ending: a quiet oboe over harp and strings, C major, for the last words and the credits.
SONG Ending() {
    // Eight bars, 24 seconds at this tempo. The tune closes on a rest, which counts towards the
    // length Melody checks.
    SONG s;
    s.nBpm = 80;
    auto chords = Chords("C:16 G:16 Am:16 F:16 C:16 F:16 G:16 C:16");
    s.nLength = End(chords);
    TRACK oboe = NewTrack("Oboe", 0, GM_OBOE, 100, 64);
    Melody(oboe,
           "E5:4 G5:4 C6:8 | B5:4 G5:4 D5:8 | C5:4 E5:4 A5:6 G5:2 | F5:8 A4:8 | "
           "G4:4 C5:4 E5:8 | F5:4 A5:4 C6:6 A5:2 | G5:4 F5:4 D5:8 | C5:12 r:4 |",
           84, 16, s.nLength);
    TRACK harp = NewTrack("Harp", 1, GM_HARP, 86, 90);
    // Over C the harp goes up and down C4 E4 G4 C5 E5 C5 G4 E4, one wave a bar.
    Arpeggio(harp, chords, 4, {0, 1, 2, 3, 4, 3, 2, 1}, 2, 56);
    TRACK strings = NewTrack("Strings", 2, GM_SLOW_STRINGS, 78, 40);
    Pad(strings, chords, 3, 50);
    TRACK bass = NewTrack("Contrabass", 3, GM_CONTRABASS, 84, 64);
    Bass(bass, chords, 2, {{0, 16}}, 60);
    s.aTrack = {oboe, harp, strings, bass};
    return s;
}

} // namespace

} // namespace demo

// Returns 2 for wrong usage, 1 when a song cannot be built or written, and 0 when all are written.
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: demo_music OUT-FOLDER\n");
        return 2;
    }
    try {
        std::string sOut = argv[1];
        // SaveMidi does not create folders, so this has to come first. A folder that already
        // exists is accepted.
        std::filesystem::create_directories(sOut);
        // Each song is composed completely before its file is opened. The first error ends the
        // run, and the songs already written stay in place.
        demo::SaveMidi(sOut + "/Open.Mid", demo::Opening());
        demo::SaveMidi(sOut + "/Stage1.Mid", demo::Forest());
        demo::SaveMidi(sOut + "/Stage2.Mid", demo::Coast());
        demo::SaveMidi(sOut + "/Stage3.Mid", demo::Peaks());
        demo::SaveMidi(sOut + "/Clear.Mid", demo::Clear());
        demo::SaveMidi(sOut + "/GameOver.Mid", demo::GameOver());
        demo::SaveMidi(sOut + "/Boss.Mid", demo::Boss());
        demo::SaveMidi(sOut + "/End.Mid", demo::Ending());
    } catch (const std::exception& e) {
        fprintf(stderr, "demo_music: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
