// Standard MIDI files read without a synthesizer (the header, each track's end and notes, and
// the tempo changes, enough to tell when a song ends and whether a file is whole), and written
// from events.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct MIDITRACK {
    unsigned long nEnd = 0; // tick of its End of Track event, else of its last event
    bool bEndMark = false;  // it has an End of Track event
    bool bAfterEnd = false; // bytes follow the End of Track event (they are not read)
    int nNotes = 0;         // notes started: note on with a velocity
    int nStrayOffs = 0;     // notes ended that were not sounding
    int nHanging = 0;       // notes still sounding at the end
};

struct MIDISONG {
    unsigned nHeaderLength = 0;
    int nFormat = 0;
    int nDeclaredTracks = 0; // as the header counts them
    unsigned nDivision = 0;  // ticks a quarter note; top bit set: SMPTE frames and ticks a frame
    std::vector<MIDITRACK> tracks;
    int nOtherChunks = 0;                    // chunks that are not tracks, skipped
    std::map<unsigned long, unsigned> tempo; // tick -> microseconds a quarter note

    // The latest end of all tracks.
    unsigned long EndTick() const;
};

// Reads a standard MIDI file's bytes: running status, meta and system exclusive events, and
// chunks of other kinds (skipped) are understood. False with sError saying what is wrong when
// the bytes are not such a file or are cut short.
bool ReadMidi(const unsigned char* p, size_t n, MIDISONG& song, std::string& sError);

// Milliseconds from the start of the song to a tick: by the tempo changes before it (120 beats
// a minute before the first), or by the SMPTE rate. -1 when the division is unusable.
long MidiMillis(const MIDISONG& song, unsigned long nTick);

// The time of a MIDI file's last event in milliseconds, or -1 for a file that cannot be read or
// does not read as one. A synthesizer lets the last notes ring out after it; the song itself
// ends here, as a sequencer ends it.
long MidiFileLength(const std::string& sPath);

// One event of a track to write: its status and data bytes (or a meta event's, MidiMeta).
struct MIDIEVENT {
    unsigned long nTick;
    int nOrder; // at the same tick the lower first; equal ones stay as given
    std::string sBytes;
};

// The header chunk.
std::string MidiHeader(int nFormat, int nTracks, int nDivision);
// A meta event: 0xFF, the type, the length and the data.
std::string MidiMeta(int nType, const std::string& sData);
// A set tempo meta event.
std::string MidiTempo(unsigned nMicrosPerQuarter);
// A track chunk: the events in time order with their delta times, then the end of the track at
// nEnd, or at the last event when that is later.
std::string MidiTrack(std::vector<MIDIEVENT> events, unsigned long nEnd);
