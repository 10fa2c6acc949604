// demo_sound OUT: synthesizes the demo's sound effects as 16-bit PCM WAV files in OUT/wave.
// Each effect is a few oscillators and filtered noise under an envelope; the noise comes from a
// fixed-seed generator, so every build writes the same bytes.
#include "../../platform/core/wavfile.h"

#include <filesystem>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

class NOISE {
  public:
    explicit NOISE(uint32_t nSeed) : s(nSeed) {}
    double Next() { // -1..1
        s = s * 1664525u + 1013904223u;
        return static_cast<double>(s >> 8) / (1u << 23) - 1.0;
    }

  private:
    uint32_t s;
};

// A one-pole low-pass filter; cutoff in Hz.
class LOWPASS {
  public:
    double Step(double x, double nCutoff) {
        double a = 1 - std::exp(-2 * kPi * nCutoff / kRate);
        y += a * (x - y);
        return y;
    }

  private:
    double y = 0;
};

using SAMPLES = std::vector<double>;

SAMPLES Make(double nSeconds) {
    return SAMPLES(static_cast<size_t>(nSeconds * kRate), 0.0);
}

// Attack and exponential decay.
double Envelope(double t, double nAttack, double nDecay) {
    if (t < nAttack)
        return t / nAttack;
    return std::exp(-(t - nAttack) / nDecay);
}

double Square(double phase) {
    return std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0;
}

// The title menu's blip: two quick square-wave notes.
SAMPLES Blip() {
    SAMPLES a = Make(0.09);
    double phase = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = t < 0.035 ? 880 : 1320;
        phase += f / kRate;
        a[i] = 0.35 * Square(phase) * Envelope(t, 0.002, 0.03);
    }
    return a;
}

// A whoosh: noise through a low-pass filter whose cutoff sweeps up and down.
SAMPLES Whoosh() {
    SAMPLES a = Make(0.55);
    NOISE n(7);
    LOWPASS lp1, lp2;
    for (size_t i = 0; i < a.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 200 + 3200 * std::sin(kPi * t / 0.55);
        double x = lp2.Step(lp1.Step(n.Next(), f), f);
        double env = std::sin(kPi * std::min(1.0, t / 0.55));
        a[i] = 1.6 * x * env;
    }
    return a;
}

// The hero's missile: a falling saw tone.
SAMPLES Shot() {
    SAMPLES a = Make(0.16);
    double phase = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 1400 * std::exp(-t * 12) + 250;
        phase += f / kRate;
        double saw = 2 * (phase - std::floor(phase)) - 1;
        a[i] = 0.3 * saw * Envelope(t, 0.003, 0.05);
    }
    return a;
}

// A hit: a noise crack over a short low thump.
SAMPLES Hit() {
    SAMPLES a = Make(0.14);
    NOISE n(11);
    LOWPASS lp;
    double phase = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        phase += (180 - t * 600) / kRate;
        double thump = std::sin(2 * kPi * phase) * Envelope(t, 0.002, 0.04);
        double crack = lp.Step(n.Next(), 5000) * Envelope(t, 0.001, 0.02);
        a[i] = 0.55 * thump + 0.6 * crack;
    }
    return a;
}

// A sword stroke: a band of noise sweeping upwards.
SAMPLES Slash() {
    SAMPLES a = Make(0.22);
    NOISE n(13);
    LOWPASS lo, hi;
    for (size_t i = 0; i < a.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 1500 + 6000 * t / 0.22;
        double x = n.Next();
        double band = lo.Step(x, f) - hi.Step(x, f * 0.5);
        a[i] = 1.8 * band * Envelope(t, 0.02, 0.06);
    }
    return a;
}

// An explosion: low-passed noise and a falling sub tone, decaying slowly.
SAMPLES Boom() {
    SAMPLES a = Make(0.9);
    NOISE n(17);
    LOWPASS lp1, lp2;
    double phase = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 1800 * std::exp(-t * 4) + 120;
        double rumble = lp2.Step(lp1.Step(n.Next(), f), f);
        phase += (70 - t * 30) / kRate;
        double sub = std::sin(2 * kPi * phase);
        double env = Envelope(t, 0.004, 0.25);
        a[i] = (2.2 * rumble + 0.5 * sub) * env;
    }
    return a;
}

// The hero gathering strength: a rising tone with vibrato and a glittering octave above.
SAMPLES Charge() {
    SAMPLES a = Make(0.65);
    double p1 = 0, p2 = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 300 * std::pow(4.0, t / 0.65) * (1 + 0.02 * std::sin(2 * kPi * 9 * t));
        p1 += f / kRate;
        p2 += 2 * f / kRate;
        double env = std::min(1.0, t / 0.05) * std::min(1.0, (0.65 - t) / 0.08);
        a[i] = (0.28 * std::sin(2 * kPi * p1) +
                0.12 * Square(p2) * (0.5 + 0.5 * std::sin(2 * kPi * 23 * t))) *
               env;
    }
    return a;
}

// Written with its loudest sample at nPeak of full scale. The mixer adds the effects to each
// other and to the music and clips the sum; the music peaks near half of full scale, so the
// effects share the rest: a few of them at once stay below it.
void SaveWav(const std::string& sPath, const SAMPLES& a, double nPeak) {
    double nMax = 0;
    for (double v : a)
        nMax = std::max(nMax, std::fabs(v));
    double nGain = nMax > 0 ? nPeak / nMax : 0;
    std::vector<int16_t> samples;
    for (double v : a)
        samples.push_back(
            static_cast<int16_t>(std::lround(std::clamp(v * nGain, -1.0, 1.0) * 32767)));
    std::string s = WavFile(kRate, 1, samples);
    std::string sTemp = sPath + ".tmp";
    FILE* f = fopen(sTemp.c_str(), "wb");
    if (!f)
        throw std::runtime_error(sTemp + ": cannot write");
    bool bOk = fwrite(s.data(), 1, s.size(), f) == s.size();
    bOk = fclose(f) == 0 && bOk;
    if (!bOk || rename(sTemp.c_str(), sPath.c_str()) != 0) {
        remove(sTemp.c_str());
        throw std::runtime_error(sPath + ": cannot write");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: demo_sound OUT-FOLDER\n");
        return 2;
    }
    try {
        std::string sDir = std::string(argv[1]) + "/wave";
        std::filesystem::create_directories(sDir);
        // The sounds of every swing and shot are the quietest, an explosion the loudest.
        SaveWav(sDir + "/Blip.wav", Blip(), 0.25);
        SaveWav(sDir + "/Whoosh.wav", Whoosh(), 0.22);
        SaveWav(sDir + "/Shot.wav", Shot(), 0.16);
        SaveWav(sDir + "/Hit.wav", Hit(), 0.24);
        SaveWav(sDir + "/Slash.wav", Slash(), 0.18);
        SaveWav(sDir + "/Boom.wav", Boom(), 0.30);
        // The name the hero's charge sound is loaded by (기모으기: gathering strength).
        SaveWav(sDir + "/Vantre \xEA\xB8\xB0\xEB\xAA\xA8\xEC\x9C\xBC\xEA\xB8\xB0.wav", Charge(),
                0.22);
    } catch (const std::exception& e) {
        fprintf(stderr, "demo_sound: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
