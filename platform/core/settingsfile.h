// The text of the settings file (quillobar.ini): "name = value" lines in the sections
// [display], [sound], [keys] and [pad], comments after '#' or ';'. The real backend reads the
// file and gives the names of its keys and pad buttons; the text itself needs no backend.
#pragma once

#include "../startup.h"

#include <string>
#include <vector>

// How the real backend puts the picture on the screen: the window's own picture scaled by the
// processor, a renderer's texture scaled by the renderer, or the texture where the renderer is
// the graphics hardware's and the window's picture elsewhere.
enum class RENDERERMODE { kAuto, kSurface, kTexture };

// "auto", "surface" or "texture" (lower case); false for anything else.
bool ParseRenderer(const std::string& s, RENDERERMODE& n);

// What the settings file can set. The reader changes only what the file names, so the fields
// hold the defaults on the way in.
struct SETTINGSFILE {
    bool bWindowed = false;
    int nWinW = 0, nWinH = 0; // 64x48 to 16384x16384
    sdlbackend::SCALE nScale = sdlbackend::SCALE::kFit;
    RENDERERMODE nRenderer = RENDERERMODE::kAuto;
    int nMusicVolume = 100;  // percent
    int nEffectVolume = 100; // percent
    // By the backend's key code: the game's scan code it gives, or -1.
    std::vector<short> anKeyDik;
    // By pad control (the backend's buttons, then the two triggers): the game's scan codes.
    std::vector<std::vector<int>> aPadDiks;
};

// The backend's names. Each look-up gives -1 for a name it does not know; codes past the ends
// of anKeyDik and aPadDiks count as unknown too.
struct SETTINGNAMES {
    int (*pfnKey)(const char* pszName);       // a key by its name ("Space", "Keypad 0")
    int (*pfnPadButton)(const char* pszName); // a pad button by its lower-case name ("dpleft")
    int nFullScreenKey;                       // the key that switches full screen (F11)
    int nLeftTrigger, nRightTrigger;          // the triggers' pad controls
};

// A line the reader skipped: its number (from 1) and what is wrong with it.
struct SETTINGERROR {
    int nLine;
    std::string sText;
};

// Reads the file's text into s, line by line; the lines it skips are in the result, in order.
std::vector<SETTINGERROR> ReadSettingsText(const std::string& sText, const SETTINGNAMES& names,
                                           SETTINGSFILE& s);
