// Requests from outside to end the program: the hang-up, interrupt and termination signals, and
// a display that refused the game's requests. Each reaches the game window as WM_CLOSE at the
// next turn of the message loop (or ends the message box that waits), so the program ends
// through the game's own shut-down and finishes what it writes.
#include "state.h"

#include <csignal>

namespace {

volatile sig_atomic_t gnRequests = 0;
sig_atomic_t gnTaken = 0;
bool gbWatching = false;
bool gbDisplayFailed = false;

extern "C" void OnQuitSignal(int) {
    gnRequests = gnRequests + 1;
}

} // namespace

namespace sdlbackend {

void WatchQuitSignals() {
    if (gbWatching)
        return;
    gbWatching = true;
    // A signal someone chose to ignore (nohup, a background job's interrupt) stays ignored. SDL
    // leaves handlers that are already there as they are.
    for (int nSignal : {SIGHUP, SIGINT, SIGTERM}) {
        struct sigaction old {};
        if (sigaction(nSignal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
            continue;
        struct sigaction sa {};
        sa.sa_handler = OnQuitSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(nSignal, &sa, nullptr);
    }
}

void RequestQuit() {
    gnRequests = gnRequests + 1;
}

bool TakeQuitRequest() {
    sig_atomic_t n = gnRequests;
    if (n == gnTaken)
        return false;
    gnTaken = n;
    return true;
}

void SetDisplayFailed() {
    gbDisplayFailed = true;
}

bool DisplayFailed() {
    return gbDisplayFailed;
}

} // namespace sdlbackend
