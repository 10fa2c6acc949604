// Keys from the input script: each change holds from the key read of its worked frame on.
#include "../keyboard.h"
#include "state.h"

#include <algorithm>
#include <cstring>

// Feeds scripted or held keys to the program in two stages. Input changes update gState.abHeld,
// and GetKeyState copies that into gabKey, so a change stays unseen until the next key read.
BYTE gabKey[256];

namespace headless {

void SetInput(const std::vector<KeyChange>& changes) {
    gState.input = changes;
    // The stable sort keeps the script's order within a frame, so the later of two changes to one
    // key wins.
    std::stable_sort(gState.input.begin(), gState.input.end(),
                     [](const KeyChange& a, const KeyChange& b) { return a.nFrame < b.nFrame; });
    gState.nNextInput = 0;
}

void ApplyInputUpTo(int nFrame) {
    while (gState.nNextInput < gState.input.size() &&
           gState.input[gState.nNextInput].nFrame <= nFrame) {
        const KeyChange& c = gState.input[gState.nNextInput++];
        // A code outside the table is skipped, but its change is still consumed.
        if (c.nCode >= 0 && c.nCode < 256)
            gState.abHeld[c.nCode] = c.bDown ? 0x80 : 0;
    }
}

void HoldKey(int nCode, bool bDown) {
    if (nCode >= 0 && nCode < 256)
        gState.abHeld[nCode] = bDown ? 0x80 : 0;
}

} // namespace headless

int InitDInput(HINSTANCE) {
    return 1;
}
int InstallKeyboard(HWND, int) {
    return 1;
}
void CloseDInput() {}

void GetKeyState() {
    memcpy(gabKey, headless::gState.abHeld, sizeof(gabKey));
}
