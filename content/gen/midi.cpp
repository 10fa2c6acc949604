/*
 * Turns the text notation of tunes into note lists and packs finished songs into MIDI bytes. Play
 * reads notes and chords word by word, gets key numbers from Pitch and appends to a track; Chord
 * builds its tones on a root that also comes from Pitch. SaveMidi then assembles the whole file in
 * memory before it opens anything, so a note past the song's end leaves the disk untouched.
 */
#include "midi.h"

#include "../../platform/core/midi.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace demo {

namespace {

// Appending byte by byte keeps zero values, which a C string would end at.
std::string Bytes(std::initializer_list<int> a) {
    std::string s;
    for (int v : a)
        s += static_cast<char>(v);
    return s;
}

} // namespace

void SaveMidi(const std::string& sPath, const SONG& song) {
    std::string sFile = MidiHeader(1, static_cast<int>(song.aTrack.size()) + 1, kTicksPerQuarter);

    std::vector<MIDIEVENT> tempo;
    // Microseconds per quarter note: 120 bpm gives 500000. nBpm must not be zero.
    tempo.push_back({0, 0, MidiTempo(static_cast<unsigned>(60000000 / song.nBpm))});
    // The 2 is a power of two, so the beat is a quarter note.
    tempo.push_back({0, 1, MidiMeta(0x58, Bytes({song.nBeatsPerBar, 2, 24, 8}))});
    unsigned long nEnd = static_cast<unsigned long>(std::max(0, song.nLength));
    sFile += MidiTrack(tempo, nEnd);

    for (const auto& t : song.aTrack) {
        std::vector<MIDIEVENT> a;
        int ch = t.nChannel & 15;
        a.push_back({0, 0, MidiMeta(0x03, t.sName)});
        if (ch != 9)
            a.push_back({0, 1, Bytes({0xC0 | ch, t.nProgram & 0x7F})});
        a.push_back({0, 2, Bytes({0xB0 | ch, 7, t.nVolume & 0x7F})});
        a.push_back({0, 3, Bytes({0xB0 | ch, 10, t.nPan & 0x7F})});
        a.push_back({0, 4, Bytes({0xB0 | ch, 91, t.nReverb & 0x7F})});
        for (const auto& n : t.aNote) {
            if (n.nStart + n.nLength > song.nLength)
                throw std::runtime_error("track '" + t.sName + "' plays past the end of the song");
            // Velocity stops at 1 because a note-on with velocity 0 means note-off in MIDI.
            int nKey = std::clamp(n.nPitch, 0, 127), nVel = std::clamp(n.nVelocity, 1, 127);
            auto nOn = static_cast<unsigned long>(n.nStart);
            auto nOff = static_cast<unsigned long>(n.nStart + n.nLength);
            // The second number ranks events on the same tick: off (5) comes before on (6), so a
            // key struck again just as it ends is not cut off.
            a.push_back({nOn, 6, Bytes({0x90 | ch, nKey, nVel})});
            a.push_back({nOff, 5, Bytes({0x80 | ch, nKey, 0})});
        }
        sFile += MidiTrack(a, nEnd);
    }

    std::string sTemp = sPath + ".tmp";
    FILE* f = fopen(sTemp.c_str(), "wb");
    if (!f)
        throw std::runtime_error(sTemp + ": cannot write");
    bool bOk = fwrite(sFile.data(), 1, sFile.size(), f) == sFile.size();
    // fclose stands first so that it runs even after a short write; it can also report a failed
    // flush.
    bOk = fclose(f) == 0 && bOk;
    if (!bOk || rename(sTemp.c_str(), sPath.c_str()) != 0) {
        remove(sTemp.c_str());
        throw std::runtime_error(sPath + ": cannot write");
    }
}

int Pitch(const std::string& s) {
    // Semitones above C, as octave numbers change at C and not at A.
    static const int kaBase[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G')
        throw std::runtime_error("bad pitch '" + s + "'");
    int n = kaBase[s[0] - 'A'];
    size_t i = 1;
    if (s[i] == '#') {
        ++n;
        ++i;
    } else if (s[i] == 'b') {
        --n;
        ++i;
    }
    if (i >= s.size())
        throw std::runtime_error("bad pitch '" + s + "'");
    int nOctave = std::stoi(s.substr(i));
    // Bb3 gives 12 * 4 + 10 = 58.
    return 12 * (nOctave + 1) + n;
}

int Play(TRACK& t, const std::string& sNotes, int nStart, int nVelocity, int nBarSteps) {
    std::istringstream in(sNotes);
    std::string w;
    int nTick = nStart;
    while (in >> w) {
        if (w == "|") {
            // Counted from nStart, not from tick 0; with 16 steps a bar is 1920 ticks.
            if ((nTick - nStart) % (nBarSteps * kTicksPerStep) != 0)
                throw std::runtime_error("track '" + t.sName +
                                         "': a bar line falls inside a bar near '" +
                                         sNotes.substr(0, 40) + "'");
            continue;
        }
        std::vector<int> aPitch;
        int nLen = 0;
        if (w[0] == '[') {
            // A chord spans words: read on until the closing bracket.
            std::string sChord = w.substr(1);
            // "[C4 E4 G4]:16" arrives as three words and is joined to "C4 E4 G4]:16".
            while (sChord.find(']') == std::string::npos) {
                std::string sMore;
                if (!(in >> sMore))
                    throw std::runtime_error("track '" + t.sName + "': a chord is not closed");
                sChord += " " + sMore;
            }
            size_t nEnd = sChord.find(']');
            std::string sLen = sChord.substr(nEnd + 1);
            if (sLen.size() < 2 || sLen[0] != ':')
                throw std::runtime_error("track '" + t.sName + "': chord '" + sChord +
                                         "' has no length");
            nLen = std::stoi(sLen.substr(1)) * kTicksPerStep;
            std::istringstream chordIn(sChord.substr(0, nEnd));
            std::string p;
            while (chordIn >> p)
                aPitch.push_back(Pitch(p));
        } else {
            size_t nColon = w.rfind(':');
            if (nColon == std::string::npos)
                throw std::runtime_error("track '" + t.sName + "': note '" + w + "' has no length");
            nLen = std::stoi(w.substr(nColon + 1)) * kTicksPerStep;
            std::string sPitch = w.substr(0, nColon);
            // A rest leaves aPitch empty, so only the time moves on.
            if (sPitch != "r")
                aPitch.push_back(Pitch(sPitch));
        }
        // Notes sound 15 ticks short, 465 for a length of 4, which separates repeated notes; nTick
        // still advances by the full 480.
        for (int p : aPitch)
            t.aNote.push_back({nTick, nLen - kTicksPerStep / 8, p, nVelocity});
        nTick += nLen;
    }
    return nTick;
}

std::vector<int> Chord(const std::string& s, int nOctave) {
    size_t i = 1;
    // The accidental belongs to the root: "F#m7" splits into "F#" and "m7".
    if (s.size() > 1 && (s[1] == '#' || s[1] == 'b'))
        i = 2;
    int nRoot = Pitch(s.substr(0, i) + std::to_string(nOctave));
    std::string q = s.substr(i);
    std::vector<int> a;
    if (q.empty())
        a = {0, 4, 7};
    else if (q == "m")
        a = {0, 3, 7};
    else if (q == "7")
        a = {0, 4, 7, 10};
    else if (q == "m7")
        a = {0, 3, 7, 10};
    else if (q == "maj7")
        a = {0, 4, 7, 11};
    else if (q == "sus4")
        a = {0, 5, 7};
    else
        throw std::runtime_error("unknown chord '" + s + "'");
    // Offsets become key numbers: "Dm7" in octave 4 gives 62, 65, 69, 72.
    for (int& v : a)
        v += nRoot;
    return a;
}

} // namespace demo
