// The real backend's shared state: what its device files ask of one another.
#pragma once

#include "../startup.h"
#include "../types.h"
#include "../core/settingsfile.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace sdlbackend {

// Pad controls: SDL's game-controller buttons, then the two triggers.
constexpr int kPadLeftTrigger = SDL_CONTROLLER_BUTTON_MAX;
constexpr int kPadRightTrigger = SDL_CONTROLLER_BUTTON_MAX + 1;
constexpr int kPadControls = SDL_CONTROLLER_BUTTON_MAX + 2;

// The command line's settings (SCALE, OVERRIDES, SetOverrides, SettingsFile, ParseScale) and
// GameFrameCalled are in startup.h, for the programs' main.

// Platform settings (settings.cpp): the defaults, then the settings file
// ($XDG_CONFIG_HOME/quillobar/quillobar.ini), then the environment, then the command line, read
// once (again after Reset).
// What the settings file sets (platform/core/settingsfile.h), then what only the command line
// and the environment set.
struct SETTINGS : SETTINGSFILE {
    // bWindowed: QUILLOBAR_WINDOW=1, --window; nScale: --scale; nRenderer: QUILLOBAR_RENDERER;
    // nWinW, nWinH: 0 for the largest whole multiple that fits; anKeyDik by SDL scan code.
    std::string sRecord;    // QUILLOBAR_RECORD=FILE, --record
    std::string sReplay;    // QUILLOBAR_REPLAY=FILE, --replay
    std::string sSoundFont; // QUILLOBAR_SOUNDFONT=FILE, else Debian's General MIDI font
    int nGeneration = 0;    // grows every time the settings are read again
};
// The volumes of the settings, given to the mixer once it is open.
void ApplyVolumes();
void ResetSettings();
const SETTINGS& Settings();

// Clock (clock.cpp). A tick is one millisecond of the game's clock.
DWORD ClockTicks();              // the clock now, without the side effects of a read
void WaitUntilTick(DWORD nTick); // sleeps without looking at events
DWORD LastReading();             // what timeGetTime returned last

// Display (display.cpp).
bool VideoReady();     // the SDL video device is up
SDL_Window* Window();  // null before the device window exists
void PresentIfDirty(); // shows what changed on the visible screen or palette
// A worked frame begins; at its end, unless it showed a picture, the game may have drawn on the
// visible screen without unlocking it: look again.
void FrameBegins();
void LookAgain();
void Redraw(); // the whole window is drawn again at the next present
// "surface" (the window's own picture, scaled by the processor) or "texture NAME" (SDL's renderer
// NAME scales a texture), as chosen when the display was last opened.
const std::string& DisplayPath();
// The largest 4:3 area of a window of nW x nH, centred.
SDL_Rect FourByThree(int nW, int nH);
// On the texture path: shows the picture of nW x nH, its pixels indexes of pColours, in the
// largest 4:3 area of the window, nearest-neighbour, black around it; false on the surface path.
bool ShowOnRenderer(const BYTE* const* ppLine, int nW, int nH, const SDL_Color* pColours);
void ToggleFullscreen();
void LoseSurface(); // the visible surface reports itself lost once
// Writes the visible screen, with the palette shown, as an indexed PNG file; false with a
// message naming the file when it cannot.
bool WriteScreenshot(const std::string& sFile, std::string& sError);
// On X11: a lost connection to the display ends the program at once, with one line; a request
// the display refuses (the window destroyed by another program) ends it through the game's
// shut-down, with one line (xconnection.cpp).
void WatchDisplayConnection();

// Requests to end the program (quitsignals.cpp): SIGHUP, SIGINT and SIGTERM (unless ignored)
// and RequestQuit each make one, taken once by the message loop or the message box.
void WatchQuitSignals();
void RequestQuit();
bool TakeQuitRequest();
void SetDisplayFailed(); // the display failed while the game ran: the exit code is 1

// Keyboard (keyboard.cpp).
void KeyEvent(SDL_Scancode nScan, bool bDown);
void ReleaseAllKeys();
void LatchKeys(int nFrame);              // at the start of every worked frame
int DikFromScancode(SDL_Scancode nScan); // -1 for keys the game never reads
// The keyboard as the game was made for, by SDL scan code: the game's scan code or -1.
std::vector<short> DefaultKeyMap();
// A source other than the keyboard (the pads) holds or lets go of a game key.
void HoldKey(int nDik, bool bDown);

// Game controllers (gamepad.cpp).
void InitPads();                   // at the keyboard's start; later pads plug in as they come
void PadEvent(const SDL_Event& e); // device added or removed, button or axis moved

// A message box drawn in the game window (msgbox_window.cpp); waits for Return or a click. False
// when there is no shown window or no font to draw it with. Texts are code-page-949 bytes.
bool ShowBoxInWindow(const char* pszText, const char* pszCaption);

// Sound (sound.cpp): posts the notification for a song that ended on the audio thread.
void PumpSound();

// Recording and replay (record.cpp).
void RecordSeed(DWORD nSeed);
void RecordDisplay(int nW, int nH);
void RecordKey(int nFrame, int nCode, bool bDown);
void FinishRecording();
bool Replaying();
bool ReplaySeed(DWORD& nSeed);              // false when the replay names no seed
void ReplayKeys(int nFrame, BYTE* pabHeld); // applies the changes up to nFrame
int ReplayFrameLimit();                     // 0: the replay ends when the game ends
void ReplayFrameEnded(int nFrame);          // takes the pictures the replay asks for there
int WorkedFrames();
// Whether a worked frame runs now, and the clock reading that let it pass its pacing.
bool InWorkedFrame(DWORD& nClock);

// Back to a fresh start: settings read again, clock restarted, keys up, recording finished.
// For the tests; a program starts fresh anyway.
void Reset();
void ResetClock();
void ResetKeyboard();
void ResetRecording();

} // namespace sdlbackend
