// The headless machine's state, shared by its device files.
#pragma once

#include "../display.h"
#include "../types.h"
#include "headless.h"

#include <functional>
#include <string>
#include <vector>

namespace headless {

struct MACHINE {
    DWORD nClock = 0;
    // Keyboard.
    BYTE abHeld[256] = {0};
    std::vector<KeyChange> input;
    size_t nNextInput = 0;
    // Frames.
    int nFrame = 0;
    bool bInFrame = false;
    int nFrameLimit = 0;
    std::function<void(int, int)> fnFrameHook;
    // Sound.
    std::string sSong;
    HWND hSongWnd = nullptr;
    bool bSongPlaying = false;
    // Events.
    std::vector<std::string> events;
    std::function<void(const std::string&)> fnEventSink;
};

extern MACHINE gState;

void ApplyInputUpTo(int nFrame);
void ResetDisplay();

} // namespace headless
