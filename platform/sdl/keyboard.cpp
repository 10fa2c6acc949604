// The keyboard: SDL's key events through one table to the scan codes the game tests; the
// settings may bind other keys to them, and the pads hold them too. The state the game reads is
// taken once at the start of every worked frame, the moment a recording writes and a replay (or
// the headless runner) applies its key changes.
#include "../keyboard.h"
#include "state.h"

#include <cstring>

BYTE gabKey[256];

namespace {

struct KEYMAP {
    SDL_Scancode nScan;
    int nDik;
};

// Every key the game may read. F11 is missing on purpose: it toggles the window mode and the
// game never sees it.
constexpr KEYMAP kaKeyMap[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
    {SDL_SCANCODE_1, DIK_1},
    {SDL_SCANCODE_2, DIK_2},
    {SDL_SCANCODE_3, DIK_3},
    {SDL_SCANCODE_4, DIK_4},
    {SDL_SCANCODE_5, DIK_5},
    {SDL_SCANCODE_6, DIK_6},
    {SDL_SCANCODE_7, DIK_7},
    {SDL_SCANCODE_8, DIK_8},
    {SDL_SCANCODE_9, DIK_9},
    {SDL_SCANCODE_0, DIK_0},
    {SDL_SCANCODE_TAB, DIK_TAB},
    {SDL_SCANCODE_Q, DIK_Q},
    {SDL_SCANCODE_W, DIK_W},
    {SDL_SCANCODE_E, DIK_E},
    {SDL_SCANCODE_R, DIK_R},
    {SDL_SCANCODE_T, DIK_T},
    {SDL_SCANCODE_Y, DIK_Y},
    {SDL_SCANCODE_U, DIK_U},
    {SDL_SCANCODE_I, DIK_I},
    {SDL_SCANCODE_O, DIK_O},
    {SDL_SCANCODE_P, DIK_P},
    {SDL_SCANCODE_RETURN, DIK_RETURN},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
    {SDL_SCANCODE_A, DIK_A},
    {SDL_SCANCODE_S, DIK_S},
    {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_F, DIK_F},
    {SDL_SCANCODE_G, DIK_G},
    {SDL_SCANCODE_H, DIK_H},
    {SDL_SCANCODE_J, DIK_J},
    {SDL_SCANCODE_K, DIK_K},
    {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_Z, DIK_Z},
    {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_C, DIK_C},
    {SDL_SCANCODE_V, DIK_V},
    {SDL_SCANCODE_B, DIK_B},
    {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_M, DIK_M},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
    {SDL_SCANCODE_LALT, DIK_LMENU},
    {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_F1, DIK_F1},
    {SDL_SCANCODE_F2, DIK_F2},
    {SDL_SCANCODE_F3, DIK_F3},
    {SDL_SCANCODE_F4, DIK_F4},
    {SDL_SCANCODE_F5, DIK_F5},
    {SDL_SCANCODE_F6, DIK_F6},
    {SDL_SCANCODE_F7, DIK_F7},
    {SDL_SCANCODE_F8, DIK_F8},
    {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10},
    {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
    {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT},
    {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5},
    {SDL_SCANCODE_KP_6, DIK_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD},
    {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2},
    {SDL_SCANCODE_KP_3, DIK_NUMPAD3},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
    {SDL_SCANCODE_F12, DIK_F12},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
    {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
    {SDL_SCANCODE_RALT, DIK_RMENU},
    {SDL_SCANCODE_HOME, DIK_HOME},
    {SDL_SCANCODE_UP, DIK_UP},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
    {SDL_SCANCODE_LEFT, DIK_LEFT},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_END, DIK_END},
    {SDL_SCANCODE_DOWN, DIK_DOWN},
    {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_INSERT, DIK_INSERT},
    {SDL_SCANCODE_DELETE, DIK_DELETE},
    {SDL_SCANCODE_LGUI, DIK_LWIN},
    {SDL_SCANCODE_RGUI, DIK_RWIN},
};

// How many keys and pad controls hold each game key now, by its scan code.
int ganHeld[256];
bool gabScanDown[SDL_NUM_SCANCODES]; // keyboard keys down now, by SDL scan code
BYTE gabHeld[256];                   // held now, by scan code
BYTE gabPressed[256]; // went down since the last worked frame, so a short tap is not lost
BYTE gabLatched[256]; // what GetKeyState gives during the current worked frame

} // namespace

namespace sdlbackend {

std::vector<short> DefaultKeyMap() {
    std::vector<short> v(SDL_NUM_SCANCODES, -1);
    for (const auto& k : kaKeyMap)
        v[k.nScan] = static_cast<short>(k.nDik);
    return v;
}

int DikFromScancode(SDL_Scancode nScan) {
    const std::vector<short>& map = Settings().anKeyDik;
    if (nScan < 0 || static_cast<size_t>(nScan) >= map.size())
        return -1;
    return map[nScan];
}

void HoldKey(int nDik, bool bDown) {
    if (nDik < 0 || nDik > 255)
        return;
    if (bDown) {
        ++ganHeld[nDik];
        gabPressed[nDik] = 0x80;
    } else if (ganHeld[nDik] > 0) {
        --ganHeld[nDik];
    }
    gabHeld[nDik] = ganHeld[nDik] > 0 ? 0x80 : 0;
}

void KeyEvent(SDL_Scancode nScan, bool bDown) {
    // Key repeats, and the let-go of a key pressed before the focus came back, change nothing.
    if (nScan < 0 || nScan >= SDL_NUM_SCANCODES || gabScanDown[nScan] == bDown)
        return;
    gabScanDown[nScan] = bDown;
    HoldKey(DikFromScancode(nScan), bDown);
}

void ReleaseAllKeys() {
    memset(ganHeld, 0, sizeof(ganHeld));
    memset(gabScanDown, 0, sizeof(gabScanDown));
    memset(gabHeld, 0, sizeof(gabHeld));
    memset(gabPressed, 0, sizeof(gabPressed));
}

void LatchKeys(int nFrame) {
    BYTE abNew[256];
    if (Replaying()) {
        memcpy(abNew, gabLatched, sizeof(abNew));
        ReplayKeys(nFrame, abNew);
    } else {
        for (int i = 0; i < 256; ++i)
            abNew[i] = gabHeld[i] | gabPressed[i];
    }
    memset(gabPressed, 0, sizeof(gabPressed));
    for (int i = 0; i < 256; ++i)
        if ((abNew[i] != 0) != (gabLatched[i] != 0))
            RecordKey(nFrame, i, abNew[i] != 0);
    memcpy(gabLatched, abNew, sizeof(gabLatched));
}

void ResetKeyboard() {
    ReleaseAllKeys();
    memset(gabLatched, 0, sizeof(gabLatched));
    memset(gabKey, 0, sizeof(gabKey));
}

} // namespace sdlbackend

// The keyboard is SDL's and needs no set-up of its own; the pads start with it.
int InitDInput(HINSTANCE) {
    sdlbackend::InitPads();
    return 1;
}
int InstallKeyboard(HWND, int) {
    return 1;
}
void CloseDInput() {
    sdlbackend::ReleaseAllKeys();
}

void GetKeyState() {
    memcpy(gabKey, gabLatched, sizeof(gabKey));
}
