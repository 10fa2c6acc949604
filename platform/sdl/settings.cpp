// The platform settings: the defaults, the settings file, the environment and the command line,
// in that order, each overriding the one before.
#include "../keyboard.h"
#include "../core/paths.h"
#include "state.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <SDL_mixer.h>

namespace {

bool gbRead = false;
sdlbackend::SETTINGS gSettings;
sdlbackend::OVERRIDES gOverrides;
int gnGeneration = 0;

std::string Env(const char* pszName) {
    const char* p = getenv(pszName);
    return p ? p : "";
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Pieces of a value separated by sep (spaces and tabs around each are dropped, empty ones too).
std::vector<std::string> Pieces(const std::string& s, char sep) {
    std::vector<std::string> v;
    size_t nFrom = 0;
    while (nFrom <= s.size()) {
        size_t nTo = s.find(sep, nFrom);
        if (nTo == std::string::npos)
            nTo = s.size();
        std::string t = Trim(s.substr(nFrom, nTo - nFrom));
        if (!t.empty())
            v.push_back(t);
        nFrom = nTo + 1;
    }
    return v;
}

// A game key by its scan-code name, with or without "DIK_".
int GameKey(const std::string& s) {
    std::string sName = s;
    for (char& c : sName)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (sName.rfind("DIK_", 0) != 0)
        sName = "DIK_" + sName;
    return KeyCodeByName(sName.c_str());
}

// A pad control by SDL's name ("a", "dpleft", "leftshoulder", "lefttrigger", ...).
int PadControl(const std::string& s) {
    std::string sName = Lower(s);
    if (sName == "lefttrigger")
        return sdlbackend::kPadLeftTrigger;
    if (sName == "righttrigger")
        return sdlbackend::kPadRightTrigger;
    SDL_GameControllerButton n = SDL_GameControllerGetButtonFromString(sName.c_str());
    return n == SDL_CONTROLLER_BUTTON_INVALID ? -1 : static_cast<int>(n);
}

bool Number(const std::string& s, long nMin, long nMax, long& n) {
    char* pEnd = nullptr;
    errno = 0;
    long v = strtol(s.c_str(), &pEnd, 10);
    if (errno || s.empty() || *pEnd || v < nMin || v > nMax)
        return false;
    n = v;
    return true;
}

void DefaultPad(sdlbackend::SETTINGS& s) {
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

// One "name = value" line of a section; an empty result when it was taken, else what is wrong.
std::string SettingLine(sdlbackend::SETTINGS& s, const std::string& sSection,
                        const std::string& sName, const std::string& sValue,
                        std::vector<bool>& keysRebound) {
    std::string sKey = Lower(sName);
    if (sSection == "display") {
        if (sKey == "mode") {
            std::string v = Lower(sValue);
            if (v != "window" && v != "fullscreen")
                return "mode must be window or fullscreen, not '" + sValue + "'";
            s.bWindowed = v == "window";
            return "";
        }
        if (sKey == "size") {
            size_t x = Lower(sValue).find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !Number(sValue.substr(0, x), 64, 16384, w) ||
                !Number(sValue.substr(x + 1), 48, 16384, h))
                return "size must be WIDTHxHEIGHT (64x48 to 16384x16384), not '" + sValue + "'";
            s.nWinW = static_cast<int>(w);
            s.nWinH = static_cast<int>(h);
            return "";
        }
        if (sKey == "scale") {
            if (!sdlbackend::ParseScale(Lower(sValue), s.nScale))
                return "scale must be integer, fit or stretch, not '" + sValue + "'";
            return "";
        }
    } else if (sSection == "sound") {
        if (sKey == "music" || sKey == "effects") {
            long n = 0;
            if (!Number(sValue, 0, 100, n))
                return sKey + " must be a volume from 0 to 100, not '" + sValue + "'";
            (sKey == "music" ? s.nMusicVolume : s.nEffectVolume) = static_cast<int>(n);
            return "";
        }
    } else if (sSection == "keys") {
        int nDik = GameKey(sName);
        if (nDik < 0)
            return "'" + sName + "' is not a key the game reads";
        std::vector<SDL_Scancode> scans;
        for (const std::string& sPiece : Pieces(sValue, ',')) {
            SDL_Scancode n = SDL_GetScancodeFromName(sPiece.c_str());
            if (n == SDL_SCANCODE_UNKNOWN)
                return "'" + sPiece + "' is not a key name";
            if (n == SDL_SCANCODE_F11)
                return "F11 switches full screen and cannot be bound";
            scans.push_back(n);
        }
        // The first binding of a game key takes its default keys away from it.
        if (!keysRebound[nDik]) {
            keysRebound[nDik] = true;
            for (short& d : s.anKeyDik)
                if (d == nDik)
                    d = -1;
        }
        for (SDL_Scancode n : scans)
            s.anKeyDik[n] = static_cast<short>(nDik);
        return "";
    } else if (sSection == "pad") {
        int nControl = PadControl(sName);
        if (nControl < 0)
            return "'" + sName + "' is not a pad button";
        std::vector<int> diks;
        for (const std::string& sPiece : Pieces(sValue, ' ')) {
            int nDik = GameKey(sPiece);
            if (nDik < 0)
                return "'" + sPiece + "' is not a key the game reads";
            diks.push_back(nDik);
        }
        s.aPadDiks[nControl] = diks;
        return "";
    } else {
        return "a setting outside a known section";
    }
    return "'" + sName + "' is not a setting of [" + sSection + "]";
}

void ReadFile(sdlbackend::SETTINGS& s, const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    if (!in)
        return; // no settings file: the defaults
    std::vector<bool> keysRebound(256, false);
    std::string sSection;
    std::string sLine;
    for (int nLine = 1; std::getline(in, sLine); ++nLine) {
        // A comment starts a line, or follows blanks after a setting.
        for (size_t k = 1; k < sLine.size(); ++k)
            if (sLine[k] == '#' && (sLine[k - 1] == ' ' || sLine[k - 1] == '\t')) {
                sLine.resize(k);
                break;
            }
        std::string t = Trim(sLine);
        std::string sError;
        if (t.empty() || t[0] == '#' || t[0] == ';')
            continue;
        if (t[0] == '[') {
            std::string sName = Lower(Trim(t.substr(1, t.size() - 1 - (t.back() == ']'))));
            if (t.back() != ']')
                sError = "a section name needs its closing ']'";
            else if (sName != "display" && sName != "sound" && sName != "keys" && sName != "pad")
                sError = "unknown section [" + sName + "]";
            sSection = sError.empty() ? sName : "?";
        } else {
            size_t eq = t.find('=');
            if (eq == std::string::npos)
                sError = "expected 'name = value'";
            else if (sSection == "?")
                continue; // the section's own line was reported
            else if (sSection.empty())
                sError = "a setting before the first [section]";
            else
                sError = SettingLine(s, sSection, Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)),
                                     keysRebound);
        }
        if (!sError.empty())
            fprintf(stderr, "quillobar: %s: line %d: %s; the line is skipped\n", sPath.c_str(),
                    nLine, sError.c_str());
    }
}

} // namespace

namespace sdlbackend {

std::string SettingsFile() {
    std::string sDir = Env("XDG_CONFIG_HOME");
    if (sDir.empty()) {
        if (Env("HOME").empty())
            return "";
        sDir = Env("HOME") + "/.config";
    }
    return sDir + "/quillobar/quillobar.ini";
}

bool ParseScale(const std::string& s, SCALE& n) {
    if (s == "integer")
        n = SCALE::kInteger;
    else if (s == "fit")
        n = SCALE::kFit;
    else if (s == "stretch")
        n = SCALE::kStretch;
    else
        return false;
    return true;
}

void SetOverrides(const OVERRIDES& o) {
    gOverrides = o;
    gbRead = false;
}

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
    s.sRecord = Env("QUILLOBAR_RECORD");
    s.sReplay = Env("QUILLOBAR_REPLAY");
    s.sSoundFont = FindSoundFont();
    if (gOverrides.nWindowed >= 0)
        s.bWindowed = gOverrides.nWindowed == 1;
    if (gOverrides.nScale >= 0)
        s.nScale = static_cast<SCALE>(gOverrides.nScale);
    if (!gOverrides.sRecord.empty())
        s.sRecord = gOverrides.sRecord;
    if (!gOverrides.sReplay.empty())
        s.sReplay = gOverrides.sReplay;
    s.nGeneration = ++gnGeneration;
    gSettings = std::move(s);
    return gSettings;
}

void ResetSettings() {
    gbRead = false;
}

void ApplyVolumes() {
    const SETTINGS& s = Settings();
    Mix_VolumeMusic(s.nMusicVolume * MIX_MAX_VOLUME / 100);
    Mix_MasterVolume(s.nEffectVolume * MIX_MAX_VOLUME / 100);
}

} // namespace sdlbackend
