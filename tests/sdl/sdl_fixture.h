// A fresh real backend for each test: no settings, the disk audio driver writing into the test's
// own folder, a game window whose procedure logs what it is sent.
#pragma once

#include "platform/core/backend.h"
#include "platform/sdl/state.h"
#include "platform/tavu.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

struct LOGGEDMSG {
    UINT nMsg;
    WPARAM wParam;
    std::thread::id thread;
};

// How many lines of the text begin with sStart.
int Lines(const std::string& s, const std::string& sStart);
// A palette where index i is (i, 255 - i, i / 2) except for a few plain colours.
void MakePalette(PALENTRY* a);

// A replay file the backend refuses, and what its message says.
struct BADREPLAY {
    const char* pszText;
    const char* pszMessage;
};

class SdlTest : public ::testing::Test {
  public:
    static std::vector<LOGGEDMSG> log; // every message the window procedure was given

  protected:
    void SetUp() override;
    void TearDown() override;

    // Sets a platform setting (QUILLOBAR_...) and lets the backend read the settings again.
    void Setting(const char* pszName, const std::string& sValue);
    // The game window, as the program makes it.
    HWND MakeWindow();
    // Runs the message loop for about nMillis: peek, take, dispatch, as the game does.
    void PumpFor(int nMillis);
    // Pumps until a message nMsg has been dispatched or nMillis have passed.
    bool PumpUntil(UINT nMsg, int nMillis);
    int Count(UINT nMsg) const;
    // The wParam of every MM_MCINOTIFY the window procedure was given, in order.
    std::vector<WPARAM> Notifications() const;
    // One worked frame that reads the keys; the keys held in it.
    std::vector<int> Frame();
    // Writes the replay file and expects the backend, told to replay it, to stop the program with
    // exit code 2 and the message.
    void ExpectReplayRefused(const BADREPLAY& c);
    std::string AudioFile() const { return dir / "audio.raw"; }
    // Makes a palette of aPal and shows it; it is released by ReleasePalette or at the test's end.
    void ShowPalette();
    void ReleasePalette();

    TempDir dir;
    HWND hWnd = nullptr;
    PALENTRY aPal[256] = {};
    CDDPALETTE* pPal = nullptr;
};
