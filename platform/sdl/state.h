// The real backend's shared state: what its device files ask of one another.
#pragma once

#include "../types.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace sdlbackend {

// Platform settings, read from the environment once (again after Reset).
struct SETTINGS {
    bool bWindowed = false; // QUILLOBAR_WINDOW=1
    std::string sRecord;    // QUILLOBAR_RECORD=FILE
    std::string sReplay;    // QUILLOBAR_REPLAY=FILE
    std::string sSoundFont; // QUILLOBAR_SOUNDFONT=FILE, else Debian's General MIDI font
};
const SETTINGS& Settings();

// Clock (clock.cpp). A tick is one millisecond of the game's clock.
DWORD ClockTicks();              // the clock now, without the side effects of a read
void WaitUntilTick(DWORD nTick); // sleeps without looking at events
int WholeMillisecondsBeforeTick(DWORD nTick);
DWORD LastReading(); // what timeGetTime returned last

// Display (display.cpp).
bool VideoReady();     // the SDL video device is up
SDL_Window* Window();  // null before the device window exists
void PresentIfDirty(); // shows what changed on the visible screen or palette
// A worked frame begins; at its end, unless it showed a picture, the game may have drawn on the
// visible screen without unlocking it: look again.
void FrameBegins();
void LookAgain();
void Redraw(); // the whole window is drawn again at the next present
void ToggleFullscreen();
void LoseSurface(); // the visible surface reports itself lost once

// Keyboard (keyboard.cpp).
void KeyEvent(SDL_Scancode nScan, bool bDown);
void ReleaseAllKeys();
void LatchKeys(int nFrame);              // at the start of every worked frame
int DikFromScancode(SDL_Scancode nScan); // -1 for keys the game never reads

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
