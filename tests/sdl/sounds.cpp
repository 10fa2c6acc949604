/*
 * Builds WAV and MIDI test inputs in memory and writes each out in one go, then measures loudness
 * in raw audio read back from disk. ReadDiskAudio fills the sample vector, Peak scans a time range
 * of it, and Bursts calls Peak on successive 10 ms windows to find when sound starts and stops.
 */
#include "sounds.h"

#include "platform/core/midi.h"
#include "platform/core/wavfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

constexpr int kRate = 44100;

void WriteAll(const std::string& sPath, const std::string& sData) {
    std::ofstream(sPath, std::ios::binary)
        .write(sData.data(), static_cast<std::streamsize>(sData.size()));
}

} // namespace

void WriteSquareWav(const std::string& sPath, int nMillis, int nAmplitude, int nHalfPeriod) {
    int nFrames = kRate / 1000 * nMillis;
    std::vector<int16_t> samples;
    for (int i = 0; i < nFrames; ++i) {
        // i counts frames, so the default half period of 50 gives a 100-frame cycle, 441 Hz.
        // nHalfPeriod must not be 0.
        auto v = static_cast<int16_t>((i / nHalfPeriod) % 2 ? -nAmplitude : nAmplitude);
        samples.push_back(v); // left
        samples.push_back(v); // right
    }
    WriteAll(sPath, WavFile(kRate, 2, samples));
}

void WriteMidi(const std::string& sPath, const std::vector<MIDINOTE>& notes, int nEndMillis,
               int nTempo) {
    // 480 ticks a quarter note at 120 beats a minute: 0.96 ticks a millisecond.
    auto Ticks = [](int nMillis) { return static_cast<unsigned long>(nMillis * 24 / 25); };
    std::vector<MIDIEVENT> events;
    // 500000 is MIDI's default tempo and needs no event. Ticks are not rescaled for others: at
    // 250000, a note at 1000 ms (tick 960) sounds at 500 ms.
    if (nTempo != 500000)
        events.push_back({0, 0, MidiTempo(static_cast<unsigned>(nTempo))});
    // The braced list keeps the zero data byte, which a plain string literal would lose as its
    // terminator.
    events.push_back({0, 0, std::string{'\xC0', 0}}); // piano
    for (const auto& n : notes) {
        // Note-offs before note-ons at the same tick.
        events.push_back({Ticks(n.nStart), 2, std::string{'\x90', char(n.nKey), '\x7F'}});
        events.push_back({Ticks(n.nStart + n.nLength), 1, std::string{'\x80', char(n.nKey), 0}});
    }
    WriteAll(sPath, MidiHeader(0, 1, 480) + MidiTrack(events, Ticks(nEndMillis)));
}

AUDIO ReadDiskAudio(const std::string& sPath) {
    AUDIO a;
    std::ifstream in(sPath, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An odd last byte is dropped; an unreadable file gives no samples.
    a.samples.resize(s.size() / 2);
    for (size_t i = 0; i < a.samples.size(); ++i)
        a.samples[i] = static_cast<short>(static_cast<uint8_t>(s[2 * i]) |
                                          (static_cast<uint8_t>(s[2 * i + 1]) << 8));
    return a;
}

int AUDIO::Peak(int nFrom, int nTo) const {
    // Doubling after the division keeps the index on a left sample: 10 ms is frame 441, index 882.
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
        // With nGap 30 and a burst ending at 50, a loud window at 70 extends it, but one at 80
        // starts a new burst.
        if (!v.empty() && t - v.back().second < nGap)
            v.back().second = t + 10;
        else
            v.push_back({t, t + 10});
    }
    return v;
}
