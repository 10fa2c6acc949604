// Game controllers through SDL's game-controller API: every pad plugged in (at start or later)
// holds the game keys its buttons are bound to, and the d-pad and the left stick hold the
// arrows; the keyboard works alongside.
#include "../keyboard.h"
#include "state.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// How far a stick or trigger must move to count as pressed (of 32767).
constexpr int kStickThreshold = 16384;
constexpr int kTriggerThreshold = 16384;

struct PAD {
    SDL_GameController* pController = nullptr;
    SDL_JoystickID nId = -1;
    std::vector<bool> down = std::vector<bool>(sdlbackend::kPadControls, false);
    int nStickX = 0; // -1 left, 0 centred, 1 right
    int nStickY = 0; // -1 up, 0 centred, 1 down
};

bool gbTried = false;
bool gbReady = false;
std::vector<PAD> gaPads;

PAD* Find(SDL_JoystickID nId) {
    for (PAD& p : gaPads)
        if (p.nId == nId)
            return &p;
    return nullptr;
}

void Control(PAD& pad, int nControl, bool bDown) {
    if (nControl < 0 || nControl >= sdlbackend::kPadControls || pad.down[nControl] == bDown)
        return;
    pad.down[nControl] = bDown;
    for (int nDik : sdlbackend::Settings().aPadDiks[nControl])
        sdlbackend::HoldKey(nDik, bDown);
}

// One axis of the left stick as a pair of arrows.
void Stick(int& nState, int nValue, int nLess, int nMore) {
    int nNew = nValue <= -kStickThreshold ? -1 : nValue >= kStickThreshold ? 1 : 0;
    if (nNew == nState)
        return;
    if (nState != 0)
        sdlbackend::HoldKey(nState < 0 ? nLess : nMore, false);
    if (nNew != 0)
        sdlbackend::HoldKey(nNew < 0 ? nLess : nMore, true);
    nState = nNew;
}

void Open(int nIndex) {
    // The pads plugged in at start come as "added" events too.
    if (!SDL_IsGameController(nIndex) || Find(SDL_JoystickGetDeviceInstanceID(nIndex)))
        return;
    SDL_GameController* p = SDL_GameControllerOpen(nIndex);
    if (!p) {
        fprintf(stderr, "quillobar: cannot open the game controller: %s\n", SDL_GetError());
        return;
    }
    SDL_JoystickID nId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p));
    PAD pad;
    pad.pController = p;
    pad.nId = nId;
    gaPads.push_back(pad);
}

void Close(SDL_JoystickID nId) {
    for (size_t i = 0; i < gaPads.size(); ++i) {
        PAD& pad = gaPads[i];
        if (pad.nId != nId)
            continue;
        // SDL has let go of its buttons and centred its axes with events of their own.
        SDL_GameControllerClose(pad.pController);
        gaPads.erase(gaPads.begin() + static_cast<long>(i));
        return;
    }
}

} // namespace

namespace sdlbackend {

void InitPads() {
    if (gbTried)
        return;
    gbTried = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        fprintf(stderr, "quillobar: no game controllers (%s): the keyboard only\n", SDL_GetError());
        return;
    }
    gbReady = true;
    // The player's own mappings add to SDL's database (and SDL_GAMECONTROLLERCONFIG_FILE).
    std::string sFile = SettingsFile();
    if (!sFile.empty()) {
        sFile = sFile.substr(0, sFile.rfind('/') + 1) + "gamecontrollerdb.txt";
        if (FILE* f = fopen(sFile.c_str(), "rb")) {
            fclose(f);
            if (SDL_GameControllerAddMappingsFromFile(sFile.c_str()) < 0)
                fprintf(stderr, "quillobar: %s: %s\n", sFile.c_str(), SDL_GetError());
        }
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        Open(i);
}

void PadEvent(const SDL_Event& e) {
    if (!gbReady)
        return;
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        Open(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        Close(e.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (PAD* p = Find(e.cbutton.which))
            Control(*p, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (PAD* p = Find(e.caxis.which)) {
            switch (e.caxis.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX:
                Stick(p->nStickX, e.caxis.value, DIK_LEFT, DIK_RIGHT);
                break;
            case SDL_CONTROLLER_AXIS_LEFTY:
                Stick(p->nStickY, e.caxis.value, DIK_UP, DIK_DOWN);
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                Control(*p, kPadLeftTrigger, e.caxis.value >= kTriggerThreshold);
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                Control(*p, kPadRightTrigger, e.caxis.value >= kTriggerThreshold);
                break;
            default:
                break;
            }
        }
        break;
    default:
        break;
    }
}

} // namespace sdlbackend
