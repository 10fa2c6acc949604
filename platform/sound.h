// Music and sound effects.
#pragma once

#include "types.h"

int InitDSound(HWND hWnd, int nRate, int nBits, int nChannels);
void CloseDSound();

// One song at a time. The window gets MM_MCINOTIFY whenever playback stops: at the end of the
// song, and when Stop or a new Play cuts it.
class CMIDI {
  public:
    CMIDI();
    ~CMIDI();
    CMIDI(const CMIDI&) = delete;
    CMIDI& operator=(const CMIDI&) = delete;

    int Play(const char* pszName, HWND hWnd);
    int Stop();
    int Replay(HWND hWnd); // restarts the current song; none after Stop

    char szName[260] = {0};
    HWND hNotify = nullptr;
    int bPlaying = 0;
    void* pImpl = nullptr; // backend state
};

// A sound effect; Play on one that is playing starts it again.
class CWAVE {
  public:
    explicit CWAVE(int nVoices);
    ~CWAVE();
    CWAVE(const CWAVE&) = delete;
    CWAVE& operator=(const CWAVE&) = delete;

    int Load(const char* pszName);
    int Play();

    char szName[260] = {0};
    int nVoices = 0;
    void* pImpl = nullptr; // backend state
};
