// The platform settings: the defaults, the settings file, the environment and the command line,
// in that order, each overriding the one before.
#include "../keyboard.h"
#include "../core/paths.h"
#include "../core/settingsfile.h"
#include "state.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <SDL_mixer.h>

namespace {

bool gbRead = false;
sdlbackend::SETTINGS gSettings;
// Kept apart from gSettings so that the command line's choices are applied again at each new
// reading.
sdlbackend::OVERRIDES gOverrides;
int gnGeneration = 0;

// An unset variable and an empty one look the same, so an empty variable counts as not given.
std::string Env(const char* pszName) {
    const char* p = getenv(pszName);
    return p ? p : "";
}

// SDL's names of keys and pad buttons, for the settings file.
int KeyByName(const char* pszName) {
    SDL_Scancode n = SDL_GetScancodeFromName(pszName);
    return n == SDL_SCANCODE_UNKNOWN ? -1 : static_cast<int>(n);
}

int PadButtonByName(const char* pszName) {
    SDL_GameControllerButton n = SDL_GameControllerGetButtonFromString(pszName);
    return n == SDL_CONTROLLER_BUTTON_INVALID ? -1 : static_cast<int>(n);
}

const SETTINGNAMES kSdlNames = {KeyByName, PadButtonByName, SDL_SCANCODE_F11,
                                sdlbackend::kPadLeftTrigger, sdlbackend::kPadRightTrigger};

void DefaultPad(sdlbackend::SETTINGS& s) {
    // One list for each control, the triggers included, all empty at first: a control not set
    // below presses no key. A list with two keys stands for both of them.
    s.aPadDiks.assign(sdlbackend::kPadControls, {});
    auto Set = [&](int n, std::vector<int> v) { s.aPadDiks[n] = std::move(v); };
    Set(SDL_CONTROLLER_BUTTON_DPAD_UP, {DIK_UP});
    Set(SDL_CONTROLLER_BUTTON_DPAD_DOWN, {DIK_DOWN});
    Set(SDL_CONTROLLER_BUTTON_DPAD_LEFT, {DIK_LEFT});
    Set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {DIK_RIGHT});
    Set(SDL_CONTROLLER_BUTTON_A, {DIK_LCONTROL});
    Set(SDL_CONTROLLER_BUTTON_X, {DIK_LSHIFT});
    Set(SDL_CONTROLLER_BUTTON_B, {DIK_LMENU});
    Set(SDL_CONTROLLER_BUTTON_Y, {DIK_RETURN});
    Set(SDL_CONTROLLER_BUTTON_BACK, {DIK_ESCAPE});
    Set(SDL_CONTROLLER_BUTTON_START, {DIK_END});
    Set(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {DIK_H, DIK_E});
    Set(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {DIK_H, DIK_A});
    Set(sdlbackend::kPadLeftTrigger, {DIK_C, DIK_X});
    Set(sdlbackend::kPadRightTrigger, {DIK_RSHIFT});
}

void ReadFile(sdlbackend::SETTINGS& s, const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    if (!in)
        return; // no settings file: the defaults
    std::string sText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Bad lines come back as a list and are only reported; the others have already gone into s,
    // over the defaults set before.
    for (const SETTINGERROR& e : ReadSettingsText(sText, kSdlNames, s))
        fprintf(stderr, "quillobar: %s: line %d: %s; the line is skipped\n", sPath.c_str(), e.nLine,
                e.sText.c_str());
}

} // namespace

namespace sdlbackend {

// XDG_CONFIG_HOME wins; otherwise HOME "/home/u" gives "/home/u/.config/quillobar/quillobar.ini".
// With neither, the empty result makes Settings skip the file.
std::string SettingsFile() {
    std::string sDir = Env("XDG_CONFIG_HOME");
    if (sDir.empty()) {
        if (Env("HOME").empty())
            return "";
        sDir = Env("HOME") + "/.config";
    }
    return sDir + "/quillobar/quillobar.ini";
}

void SetOverrides(const OVERRIDES& o) {
    gOverrides = o;
    // The next call of Settings reads everything again with the new overrides.
    gbRead = false;
}

// The reference is to the one gSettings, so a later reading changes what its holders see.
const SETTINGS& Settings() {
    if (gbRead)
        return gSettings;
    gbRead = true;
    SETTINGS s;
    s.anKeyDik = DefaultKeyMap();
    DefaultPad(s);
    std::string sFile = SettingsFile();
    if (!sFile.empty())
        ReadFile(s, sFile);
    if (!Env("QUILLOBAR_WINDOW").empty())
        s.bWindowed = Env("QUILLOBAR_WINDOW") == "1";
    std::string sRenderer = Env("QUILLOBAR_RENDERER");
    // Lower case first, so "Texture" is accepted too; the message below asks Env again to show the
    // text as the user typed it.
    for (char& c : sRenderer)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (!sRenderer.empty() && !ParseRenderer(sRenderer, s.nRenderer))
        fprintf(stderr,
                "quillobar: QUILLOBAR_RENDERER must be auto, surface or texture, not '%s'; it is "
                "ignored\n",
                Env("QUILLOBAR_RENDERER").c_str());
    s.sRecord = Env("QUILLOBAR_RECORD");
    s.sReplay = Env("QUILLOBAR_REPLAY");
    s.sSoundFont = FindSoundFont();
    // A negative number or an empty string marks an override that was not given, so the earlier
    // value stays.
    if (gOverrides.nWindowed >= 0)
        s.bWindowed = gOverrides.nWindowed == 1;
    if (gOverrides.nScale >= 0)
        s.nScale = static_cast<SCALE>(gOverrides.nScale);
    if (!gOverrides.sRecord.empty())
        s.sRecord = gOverrides.sRecord;
    if (!gOverrides.sReplay.empty())
        s.sReplay = gOverrides.sReplay;
    // Each reading gets a new number, by which a copy taken from an earlier one can be told apart.
    s.nGeneration = ++gnGeneration;
    gSettings = std::move(s);
    return gSettings;
}

void ResetSettings() {
    gbRead = false;
}

void ApplyVolumes() {
    const SETTINGS& s = Settings();
    // Percent to the mixer's scale, whose top is 128: 50 gives 64, and 33 gives 4224 / 100 = 42.
    // The multiplication must come first, as 33 / 100 is 0 in integers.
    Mix_VolumeMusic(s.nMusicVolume * MIX_MAX_VOLUME / 100);
    Mix_MasterVolume(s.nEffectVolume * MIX_MAX_VOLUME / 100);
}

} // namespace sdlbackend
