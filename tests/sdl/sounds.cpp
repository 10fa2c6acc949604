/*
 * Builds WAV and MIDI files byte by byte in a string and writes them in one go, then turns
 * recorded raw audio back into samples that can be measured. The WAV writer uses the little-endian
 * helpers and the MIDI writer the big-endian and variable-length ones. ReadDiskAudio fills an
 * AUDIO, and Bursts is built on Peak.
 */
#include "sounds.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

constexpr int kRate = 44100;

void Put16(std::string& s, unsigned n) {
    s += static_cast<char>(n & 0xFF);
    s += static_cast<char>((n >> 8) & 0xFF);
}
void Put32(std::string& s, unsigned n) {
    Put16(s, n & 0xFFFF);
    Put16(s, n >> 16);
}
void PutBig32(std::string& s, unsigned n) {
    for (int i = 3; i >= 0; --i)
        s += static_cast<char>((n >> (8 * i)) & 0xFF);
}
void PutVarLen(std::string& s, unsigned n) {
    // Seven bits go into a byte, so five hold any 32-bit value. Groups are stored lowest first and
    // written out in reverse: 480 becomes 0x83 0x60.
    char a[5];
    int i = 0;
    a[i++] = static_cast<char>(n & 0x7F);
    while (n >>= 7)
        a[i++] = static_cast<char>((n & 0x7F) | 0x80);
    while (i > 0)
        s += a[--i];
}

void WriteAll(const std::string& sPath, const std::string& sData) {
    std::ofstream(sPath, std::ios::binary)
        .write(sData.data(), static_cast<std::streamsize>(sData.size()));
}

} // namespace

void WriteSquareWav(const std::string& sPath, int nMillis, int nAmplitude, int nHalfPeriod) {
    // The division comes first and gives 44 frames a millisecond, so 300 ms are 13200 frames, or
    // 299.3 ms.
    int nFrames = kRate / 1000 * nMillis;
    std::string data;
    for (int i = 0; i < nFrames; ++i) {
        int v = (i / nHalfPeriod) % 2 ? -nAmplitude : nAmplitude;
        Put16(data, static_cast<unsigned>(v) & 0xFFFF);
        Put16(data, static_cast<unsigned>(v) & 0xFFFF);
    }
    std::string s = "RIFF";
    // The 36 bytes are "WAVE" (4), the whole fmt chunk (24) and the data chunk's header (8).
    Put32(s, 36 + static_cast<unsigned>(data.size()));
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1); // PCM
    Put16(s, 2);
    Put32(s, kRate);
    Put32(s, kRate * 4);
    Put16(s, 4);
    Put16(s, 16);
    s += "data";
    Put32(s, static_cast<unsigned>(data.size()));
    WriteAll(sPath, s + data);
}

void WriteMidi(const std::string& sPath, const std::vector<MIDINOTE>& notes, int nEndMillis,
               int nTempo) {
    // 480 ticks a quarter note at 120 beats a minute: 0.96 ticks a millisecond.
    auto Ticks = [](int nMillis) { return static_cast<unsigned>(nMillis * 24 / 25); };
    struct EVENT {
        unsigned nTick;
        int nOrder; // note-offs before note-ons at the same tick
        std::string bytes;
    };
    std::vector<EVENT> events;
    for (const auto& n : notes) {
        events.push_back({Ticks(n.nStart), 1, std::string{'\x90', char(n.nKey), '\x7F'}});
        events.push_back({Ticks(n.nStart + n.nLength), 0, std::string{'\x80', char(n.nKey), 0}});
    }
    // Offs were pushed next to their ons, not in time order. The delta times below are unsigned,
    // so ticks must never go back.
    std::stable_sort(events.begin(), events.end(), [](const EVENT& a, const EVENT& b) {
        return a.nTick != b.nTick ? a.nTick < b.nTick : a.nOrder < b.nOrder;
    });
    std::string track;
    if (nTempo != 500000) {
        PutVarLen(track, 0);
        // Three bytes, high first: 250000 is 03 D0 90. Players assume 500000 when no tempo is
        // given.
        track += std::string{
            '\xFF', '\x51', 3, char(nTempo >> 16), char((nTempo >> 8) & 0xFF), char(nTempo & 0xFF)};
    }
    PutVarLen(track, 0);
    track += std::string{'\xC0', 0}; // piano
    unsigned nLast = 0;
    for (const auto& e : events) {
        PutVarLen(track, e.nTick - nLast);
        track += e.bytes;
        nLast = e.nTick;
    }
    // An end earlier than the last event gives a delta of 0. Song's 600 and 800 ms are ticks 576
    // and 768, a delta of 192.
    PutVarLen(track, Ticks(nEndMillis) > nLast ? Ticks(nEndMillis) - nLast : 0);
    track += std::string{'\xFF', '\x2F', 0};
    std::string s = "MThd";
    PutBig32(s, 6);
    s += std::string{0, 0, 0, 1, char(480 >> 8), char(480 & 0xFF)};
    s += "MTrk";
    PutBig32(s, static_cast<unsigned>(track.size()));
    WriteAll(sPath, s + track);
}

AUDIO ReadDiskAudio(const std::string& sPath) {
    AUDIO a;
    std::ifstream in(sPath, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file gives no samples, and an odd last byte is dropped.
    a.samples.resize(s.size() / 2);
    for (size_t i = 0; i < a.samples.size(); ++i)
        a.samples[i] = static_cast<short>(static_cast<uint8_t>(s[2 * i]) |
                                          (static_cast<uint8_t>(s[2 * i + 1]) << 8));
    return a;
}

int AUDIO::Peak(int nFrom, int nTo) const {
    // The arithmetic is done in long, as 100000 ms times 44100 does not fit in 32 bits. Doubling
    // last keeps the start on a left sample.
    long nA = std::max(0L, static_cast<long>(nFrom) * kRate / 1000) * 2;
    long nB =
        std::min(static_cast<long>(samples.size()), static_cast<long>(nTo) * kRate / 1000 * 2);
    int nPeak = 0;
    for (long i = nA; i < nB; ++i)
        nPeak = std::max(nPeak, std::abs(static_cast<int>(samples[i])));
    return nPeak;
}

std::vector<std::pair<int, int>> AUDIO::Bursts(int nThreshold, int nGap) const {
    std::vector<std::pair<int, int>> v;
    int nMillis = Frames() * 1000 / kRate;
    for (int t = 0; t < nMillis; t += 10) {
        if (Peak(t, t + 10) <= nThreshold)
            continue;
        // With a gap of 50, a burst ending at 300 takes in sound at 340, while sound at 350 starts
        // a new one.
        if (!v.empty() && t - v.back().second < nGap)
            v.back().second = t + 10;
        else
            v.push_back({t, t + 10});
    }
    return v;
}
