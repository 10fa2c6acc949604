// The millisecond clock. The game runs a frame only once the clock has passed the previous frame's
// reading plus 16, so on whole milliseconds a frame needs 17 of them: this clock makes 17 ticks in
// every 16 ms, which puts the frames 16 ms apart (62.5 a second) as the game intends.
#include "../messages.h"
#include "state.h"

#include <chrono>
#include <thread>

namespace {

using Steady = std::chrono::steady_clock;

constexpr long long kTicksPerStep = 17;
constexpr long long kMicrosPerStep = 16000;
// Busy waits read the clock thousands of times a tick; from this many reads of the same tick on,
// a read gives the processor back until the next tick.
constexpr int kSpinReads = 3;
constexpr DWORD kFrameWaitTicks = 16;

bool gbStarted = false;
Steady::time_point gStart;
DWORD gnBase = 0;
DWORD gnLast = 0;
int gnSameReads = 0;

// Where the clock starts: a replay's recorded seed, else the machine's uptime in milliseconds
// kept below 10^9, so the game's signed comparisons stay far from the 32-bit wrap.
void Start() {
    gStart = Steady::now();
    DWORD nSeed = 0;
    if (sdlbackend::ReplaySeed(nSeed)) {
        gnBase = nSeed;
    } else {
        auto nUp = std::chrono::duration_cast<std::chrono::milliseconds>(gStart.time_since_epoch())
                       .count();
        gnBase = static_cast<DWORD>(nUp % 1000000000LL);
    }
    gbStarted = true;
    // The recording opens here: from now on a termination request finishes it.
    sdlbackend::WatchQuitSignals();
    sdlbackend::RecordSeed(gnBase);
}

Steady::time_point TimeOfTick(DWORD nTick) {
    long long nSteps = static_cast<long long>(static_cast<DWORD>(nTick - gnBase));
    // Round up, so that at the returned time the clock reads nTick or later.
    long long nMicros = (nSteps * kMicrosPerStep + kTicksPerStep - 1) / kTicksPerStep;
    return gStart + std::chrono::microseconds(nMicros);
}

} // namespace

namespace sdlbackend {

DWORD ClockTicks() {
    if (!gbStarted)
        return gnBase;
    auto nMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - gStart).count();
    return gnBase + static_cast<DWORD>(nMicros * kTicksPerStep / kMicrosPerStep);
}

DWORD LastReading() {
    return gnLast;
}

void WaitUntilTick(DWORD nTick) {
    if (!gbStarted) {
        std::this_thread::sleep_for(std::chrono::microseconds(kMicrosPerStep / kTicksPerStep));
        return;
    }
    std::this_thread::sleep_until(TimeOfTick(nTick));
}

void ResetClock() {
    gbStarted = false;
    gnBase = 0;
    gnLast = 0;
    gnSameReads = 0;
}

} // namespace sdlbackend

// The first reading starts the clock, so it is exactly the seed that a recording stores and a
// replay (or the headless runner's --seed) gives back.
DWORD timeGetTime() {
    if (!gbStarted)
        Start();
    DWORD nNow = sdlbackend::ClockTicks();
    if (nNow == gnLast && ++gnSameReads >= kSpinReads) {
        // A busy wait: show what it waits over, then sleep to the next tick. Inside a worked
        // frame the game only ever waits until 16 ms after the frame began, so the sleep goes
        // straight there.
        sdlbackend::PresentIfDirty();
        DWORD nWake = nNow + 1;
        DWORD nFrame = 0;
        if (sdlbackend::InWorkedFrame(nFrame) &&
            static_cast<LONG>(nFrame + kFrameWaitTicks - nWake) > 0 &&
            nFrame + kFrameWaitTicks - nWake <= kFrameWaitTicks)
            nWake = nFrame + kFrameWaitTicks;
        sdlbackend::WaitUntilTick(nWake);
        nNow = sdlbackend::ClockTicks();
    }
    if (nNow != gnLast) {
        gnLast = nNow;
        gnSameReads = 0;
    }
    return nNow;
}
