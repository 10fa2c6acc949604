// Standard MIDI files (format 1) for the demo's songs, and the small note language the songs
// are written in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

constexpr int kTicksPerQuarter = 480;
constexpr int kTicksPerStep = kTicksPerQuarter / 4; // durations are counted in sixteenths

struct NOTE {
    int nStart; // ticks
    int nLength;
    int nPitch; // MIDI note number
    int nVelocity;
};

struct TRACK {
    std::string sName;
    int nChannel = 0; // 0..15; 9 is the General MIDI drum channel
    int nProgram = 0; // General MIDI instrument 0..127 (not sent on the drum channel)
    int nVolume = 100;
    int nPan = 64;
    int nReverb = 40;
    std::vector<NOTE> aNote;
};

struct SONG {
    int nBpm = 120;
    int nBeatsPerBar = 4;
    std::vector<TRACK> aTrack;
    int nLength = 0; // ticks; the file ends exactly here, so the song loops without a gap
};

// Writes the song; throws std::runtime_error on failure. The file is written beside its name
// and renamed into place.
void SaveMidi(const std::string& sPath, const SONG& song);

// A pitch name such as "C4", "F#5" or "Bb3" (C4 = 60); throws on a bad name.
int Pitch(const std::string& s);

// Notes written as "E5:4 D5:2 r:2 [C4 E4 G4]:16 |": a pitch or a bracketed chord or r (rest),
// a colon, the length in sixteenths; | marks a bar and is checked to fall on a bar line.
// Appends to the track from nStart ticks on and returns the end in ticks.
int Play(TRACK& t, const std::string& sNotes, int nStart, int nVelocity, int nBarSteps);

// A chord symbol ("G", "Em", "A7", "Dm7", "Cmaj7", "Dsus4", "Bb") as the pitches from its root
// in the given octave upwards.
std::vector<int> Chord(const std::string& sSymbol, int nOctave);

} // namespace demo
