// Small sound files for the tests of the real backend, and a reader of what SDL's disk audio
// driver wrote (signed 16-bit little-endian stereo at 44.1 kHz).
#pragma once

#include <string>
#include <vector>

// A 44.1 kHz 16-bit stereo PCM WAV file of a square wave: nHalfPeriod samples high at
// +nAmplitude, then as many low at -nAmplitude, for nMillis milliseconds.
void WriteSquareWav(const std::string& sPath, int nMillis, int nAmplitude, int nHalfPeriod = 50);

struct MIDINOTE {
    int nKey;    // 60 is middle C
    int nStart;  // milliseconds from the song's start
    int nLength; // milliseconds
};
// A type-0 standard MIDI file that plays the notes on a piano (program 0, channel 0) at full
// velocity and ends at nEndMillis, all times reckoned at 120 beats a minute. A tempo other than
// 500000 microseconds a beat is written at the start, and the song plays at that speed instead.
void WriteMidi(const std::string& sPath, const std::vector<MIDINOTE>& notes, int nEndMillis,
               int nTempo = 500000);

// The disk driver's output.
struct AUDIO {
    std::vector<short> samples; // interleaved left, right
    int Frames() const { return static_cast<int>(samples.size() / 2); }
    // The largest absolute sample value from nFrom to nTo milliseconds (clipped to the file).
    int Peak(int nFrom, int nTo) const;
    // Stretches of sound: [start, end) in milliseconds where 10 ms windows have a peak above
    // nThreshold, joined across gaps shorter than nGap milliseconds.
    std::vector<std::pair<int, int>> Bursts(int nThreshold, int nGap) const;
};
AUDIO ReadDiskAudio(const std::string& sPath);
