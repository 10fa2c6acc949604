// A virtual millisecond clock: every read moves it on by one, so busy waits end and every run
// with the same input sees the same times.
#include "../messages.h"
#include "headless.h"
#include "state.h"

DWORD timeGetTime() {
    return headless::gState.nClock++;
}

namespace headless {

DWORD Clock() {
    return gState.nClock;
}
void SetClock(DWORD nClock) {
    gState.nClock = nClock;
}

} // namespace headless
