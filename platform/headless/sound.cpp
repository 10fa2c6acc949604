// Music and effects as logged events. A song plays until it is stopped, replaced, or the test
// ends it; every stop notifies the window as the real device does.
#include "../core/backend.h"
#include "../messages.h"
#include "../sound.h"
#include "state.h"

#include <cstring>
#include <string>

using headless::gState;

namespace {

void Notify(HWND hWnd) {
    if (hWnd)
        PostMessage(hWnd, MM_MCINOTIFY, 1, 0);
}

// The song that was playing stops: the window hears of it.
void CutSong() {
    if (gState.bSongPlaying) {
        gState.bSongPlaying = false;
        Notify(gState.hSongWnd);
    }
}

} // namespace

namespace headless {

void EndSong() {
    if (!gState.bSongPlaying)
        return;
    Event("music", {{"op", "end"}, {"name", Cp949ToUtf8(gState.sSong)}});
    CutSong();
}

} // namespace headless

int InitDSound(HWND, int, int, int) {
    return 1;
}
void CloseDSound() {}

CMIDI::CMIDI() = default;
CMIDI::~CMIDI() = default;

int CMIDI::Play(const char* pszName, HWND hWnd) {
    std::string sName = pszName ? pszName : "";
    CutSong();
    if (ResolveDataPath(sName.c_str()).empty()) {
        BackendOpenFailed(sName.c_str());
        headless::Event("music", {{"op", "failed"}, {"name", Cp949ToUtf8(sName)}});
        szName[0] = 0;
        gState.sSong.clear();
        return 0;
    }
    strncpy(szName, sName.c_str(), sizeof(szName) - 1);
    szName[sizeof(szName) - 1] = 0;
    hNotify = hWnd;
    bPlaying = 1;
    gState.sSong = szName;
    gState.hSongWnd = hWnd;
    gState.bSongPlaying = true;
    headless::Event("music", {{"op", "play"}, {"name", Cp949ToUtf8(sName)}});
    return 1;
}

int CMIDI::Stop() {
    headless::Event("music", {{"op", "stop"}, {"name", Cp949ToUtf8(szName)}});
    CutSong();
    szName[0] = 0;
    gState.sSong.clear();
    bPlaying = 0;
    return 1;
}

int CMIDI::Replay(HWND hWnd) {
    if (!szName[0])
        return 0;
    // Restarting is not a stop: no notification, so a replay never feeds itself.
    hNotify = hWnd;
    bPlaying = 1;
    gState.sSong = szName;
    gState.hSongWnd = hWnd;
    gState.bSongPlaying = true;
    headless::Event("music", {{"op", "replay"}, {"name", Cp949ToUtf8(szName)}});
    return 1;
}

CWAVE::CWAVE(int n) : nVoices(n) {}
CWAVE::~CWAVE() = default;

void BackendWaveFree(CWAVE*) {}

bool BackendWaveLoad(CWAVE*, const std::string&, const std::string&) {
    return true;
}

int BackendWavePlay(CWAVE* p) {
    headless::Event("wave", {{"name", Cp949ToUtf8(p->szName)}});
    return 1;
}
