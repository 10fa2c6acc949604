/*
 * Parses a MIDI file's bytes into a MIDISONG, turns ticks into milliseconds, and builds the byte
 * strings of new chunks. ReadMidi walks the chunks and gives each MTrk chunk to its own
 * TRACKREADER, which fills a MIDITRACK and adds tempo changes to the song's one tempo map.
 * MidiMillis needs that map complete, so it belongs after ReadMidi; MidiFileLength does both for a
 * file on disk. Writing runs the other way: MidiTempo and MidiMeta make event bytes, and MidiTrack
 * sorts the events, adds delta times and wraps them in a chunk.
 */
#include "midi.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

constexpr unsigned kDefaultTempo = 500000; // microseconds a quarter note: 120 beats a minute

// The most significant byte comes first: 01 E0 gives 0x01 << 8 | 0xE0 = 480.
unsigned long BigEndian(const unsigned char* p, int n) {
    unsigned long v = 0;
    for (int k = 0; k < n; ++k)
        v = (v << 8) | p[k];
    return v;
}

// One track's events from p[0] to p[n].
class TRACKREADER {
  public:
    TRACKREADER(const unsigned char* p, size_t n, MIDISONG& song) : p_(p), n_(n), song_(song) {}

    // Steps j_ through the track event by event. Lengths are compared with n_ - j_, the bytes
    // left, before j_ moves, so j_ never passes n_ and the subtraction cannot wrap. Bytes that end
    // without an End of Track event still give true; bEndMark tells the two cases apart.
    bool Read(MIDITRACK& t, std::string& sError) {
        unsigned long nTick = 0;
        unsigned nStatus = 0;
        std::map<unsigned, int> sounding; // channel and key -> notes on
        while (j_ < n_) {
            unsigned long nDelta = 0;
            if (!VarLen(nDelta))
                return Fail(sError, "an event's time is cut off or longer than four bytes");
            nTick += nDelta;
            if (j_ >= n_)
                return Fail(sError, "a track ends between an event's time and the event");
            unsigned b = p_[j_];
            if (b == 0xFF) {
                if (j_ + 2 > n_)
                    return Fail(sError, "a meta event runs past the end of its track");
                unsigned nType = p_[j_ + 1];
                j_ += 2;
                unsigned long nLen = 0;
                if (!VarLen(nLen) || nLen > n_ - j_)
                    return Fail(sError, "a meta event runs past the end of its track");
                // The map is keyed by tick for the whole song, whichever track holds the change.
                // At an equal tick the one read last replaces the earlier.
                if (nType == 0x51 && nLen == 3)
                    song_.tempo[nTick] = static_cast<unsigned>(BigEndian(p_ + j_, 3));
                j_ += nLen;
                if (nType == 0x2F) {
                    t.bEndMark = true;
                    t.bAfterEnd = j_ < n_;
                    break;
                }
            } else if (b == 0xF0 || b == 0xF7) {
                ++j_;
                unsigned long nLen = 0;
                if (!VarLen(nLen) || nLen > n_ - j_)
                    return Fail(sError, "a system exclusive event runs past the end of its track");
                j_ += nLen;
            } else {
                // Running status: a byte below 0x80 is already the first data byte of another
                // event with the last status, so j_ stays on it.
                if (b & 0x80) {
                    nStatus = b;
                    ++j_;
                } else if (!nStatus) {
                    return Fail(sError, "an event has no status byte");
                }
                unsigned nKind = nStatus & 0xF0;
                // Program change and channel pressure carry one data byte, the other kinds two.
                size_t nData = (nKind == 0xC0 || nKind == 0xD0) ? 1 : 2;
                if (nData > n_ - j_)
                    return Fail(sError, "an event runs past the end of its track");
                if (nKind == 0x80 || nKind == 0x90) {
                    // Channel in the high byte, key in the low: status 0x93 with key 60 gives
                    // 0x33C.
                    unsigned nNote = (nStatus & 0x0F) << 8 | p_[j_];
                    // A note on with velocity 0 counts as a note off and takes the branches below.
                    // The map holds counts, so a key started twice needs two ends.
                    if (nKind == 0x90 && p_[j_ + 1] != 0) {
                        ++sounding[nNote];
                        ++t.nNotes;
                    } else if (sounding[nNote] > 0) {
                        --sounding[nNote];
                    } else {
                        ++t.nStrayOffs;
                    }
                }
                j_ += nData;
            }
        }
        t.nEnd = nTick;
        // A key started three times and ended once adds 2 here.
        for (const auto& s : sounding)
            t.nHanging += s.second;
        return true;
    }

  private:
    // Seven bits a byte, with the top bit set on all but the last: 83 60 gives 3 * 128 + 96 = 480.
    // False when the track ends first or the fourth byte still has its top bit set.
    bool VarLen(unsigned long& v) {
        v = 0;
        for (int k = 0; k < 4; ++k) {
            if (j_ >= n_)
                return false;
            unsigned b = p_[j_++];
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
    static bool Fail(std::string& sError, const char* pszWhat) {
        sError = pszWhat;
        return false;
    }

    const unsigned char* p_;
    size_t n_;
    size_t j_ = 0;
    MIDISONG& song_;
};

void PutBigEndian(std::string& s, unsigned long v, int n) {
    for (int k = n - 1; k >= 0; --k)
        s += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// The groups of seven bits are gathered lowest first and written in reverse: 480 is held as 60, 83
// and comes out as 83 60.
void PutVarLen(std::string& s, unsigned long v) {
    char a[5];
    int n = 0;
    a[n++] = static_cast<char>(v & 0x7F);
    while (v >>= 7)
        a[n++] = static_cast<char>((v & 0x7F) | 0x80);
    while (n)
        s += a[--n];
}

} // namespace

unsigned long MIDISONG::EndTick() const {
    unsigned long nEnd = 0;
    for (const auto& t : tracks)
        nEnd = std::max(nEnd, t.nEnd);
    return nEnd;
}

bool ReadMidi(const unsigned char* p, size_t n, MIDISONG& song, std::string& sError) {
    song = MIDISONG();
    // The length test comes first, so the fixed fields up to byte 13 can be read below.
    if (n < 14 || std::string(reinterpret_cast<const char*>(p), 4) != "MThd") {
        sError = "not a MIDI file (no MThd header)";
        return false;
    }
    song.nHeaderLength = static_cast<unsigned>(BigEndian(p + 4, 4));
    if (song.nHeaderLength < 6) {
        sError = "the header is shorter than 6 bytes";
        return false;
    }
    // n is at least 14 here, so n - 8 cannot wrap.
    if (song.nHeaderLength > n - 8) {
        sError = "the header runs past the end of the file";
        return false;
    }
    song.nFormat = static_cast<int>(BigEndian(p + 8, 2));
    song.nDeclaredTracks = static_cast<int>(BigEndian(p + 10, 2));
    song.nDivision = static_cast<unsigned>(BigEndian(p + 12, 2));
    if (song.nDivision == 0) {
        sError = "the header's division is 0";
        return false;
    }
    // The declared length counts, not 6, so the extra bytes of a longer header are skipped.
    size_t i = 8 + song.nHeaderLength;
    while (i < n) {
        if (n - i < 8) {
            sError = "the file ends inside a chunk's header";
            return false;
        }
        size_t nLen = BigEndian(p + i + 4, 4);
        // At least 8 bytes are left, so this subtraction cannot wrap, while a sum with a huge nLen
        // might.
        if (nLen > n - i - 8) {
            sError = "a chunk runs past the end of the file";
            return false;
        }
        const unsigned char* pData = p + i + 8;
        bool bTrack = std::string(reinterpret_cast<const char*>(p + i), 4) == "MTrk";
        i += 8 + nLen;
        if (!bTrack) {
            ++song.nOtherChunks;
            continue;
        }
        MIDITRACK t;
        if (!TRACKREADER(pData, nLen, song).Read(t, sError)) {
            // Messages number the tracks from 1. Tracks read before the failed one stay in song.
            sError = "track " + std::to_string(song.tracks.size() + 1) + ": " + sError;
            return false;
        }
        song.tracks.push_back(t);
    }
    return true;
}

long MidiMillis(const MIDISONG& song, unsigned long nTick) {
    if (song.nDivision == 0)
        return -1;
    // For example, 0xE728 gives 256 - 231 = 25 frames of 40 ticks, or 1000 ticks a second, so tick
    // 500 is at 500 ms.
    if (song.nDivision & 0x8000) {
        // Frames a second (the high byte, negative) times ticks a frame.
        long nTicksPerSecond = static_cast<long>(256 - (song.nDivision >> 8)) *
                               static_cast<long>(song.nDivision & 0xFF);
        return nTicksPerSecond > 0 ? static_cast<long>(nTick * 1000 / nTicksPerSecond) : -1;
    }
    // Adds up the stretches between tempo changes, each at the tempo in force. With division 480
    // and a change to 250000 at tick 960, tick 1440 is at 960 * 500000 / 480 + 480 * 250000 / 480
    // = 1250000 microseconds, or 1250 ms.
    double fMicros = 0;
    unsigned long nAt = 0;
    unsigned nTempo = kDefaultTempo;
    for (const auto& t : song.tempo) {
        // A change at nTick itself affects only the time after it, so it is left out.
        if (t.first >= nTick)
            break;
        fMicros += static_cast<double>(t.first - nAt) * nTempo / song.nDivision;
        nAt = t.first;
        nTempo = t.second;
    }
    fMicros += static_cast<double>(nTick - nAt) * nTempo / song.nDivision;
    return static_cast<long>(fMicros / 1000);
}

// A file that cannot be opened leaves f empty, which ReadMidi rejects, so it also ends in -1.
long MidiFileLength(const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    std::string f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MIDISONG song;
    std::string sError;
    if (!ReadMidi(reinterpret_cast<const unsigned char*>(f.data()), f.size(), song, sError))
        return -1;
    return MidiMillis(song, song.EndTick());
}

std::string MidiHeader(int nFormat, int nTracks, int nDivision) {
    std::string s = "MThd";
    PutBigEndian(s, 6, 4);
    PutBigEndian(s, static_cast<unsigned>(nFormat), 2);
    PutBigEndian(s, static_cast<unsigned>(nTracks), 2);
    PutBigEndian(s, static_cast<unsigned>(nDivision), 2);
    return s;
}

std::string MidiMeta(int nType, const std::string& sData) {
    std::string s;
    s += static_cast<char>(0xFF);
    s += static_cast<char>(nType);
    PutVarLen(s, sData.size());
    return s + sData;
}

std::string MidiTempo(unsigned nMicrosPerQuarter) {
    std::string s;
    PutBigEndian(s, nMicrosPerQuarter, 3);
    return MidiMeta(0x51, s);
}

std::string MidiTrack(std::vector<MIDIEVENT> events, unsigned long nEnd) {
    // Delta times are unsigned differences from the event before, so the events must be in tick
    // order first. The stable sort keeps equal ones as given.
    std::stable_sort(events.begin(), events.end(), [](const MIDIEVENT& a, const MIDIEVENT& b) {
        return a.nTick != b.nTick ? a.nTick < b.nTick : a.nOrder < b.nOrder;
    });
    std::string sBody;
    unsigned long nNow = 0;
    for (const auto& e : events) {
        PutVarLen(sBody, e.nTick - nNow);
        sBody += e.sBytes;
        nNow = e.nTick;
    }
    // An nEnd before the last event gives delta 0 instead of a wrapped difference.
    PutVarLen(sBody, nEnd > nNow ? nEnd - nNow : 0);
    sBody += MidiMeta(0x2F, "");
    std::string s = "MTrk";
    // The length covers the end mark too, so it can be written only once the body is complete.
    PutBigEndian(s, sBody.size(), 4);
    return s + sBody;
}
