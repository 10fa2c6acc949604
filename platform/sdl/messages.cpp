// SDL's events as the messages of the game thread's queue, the message box, the frame markers
// and the platform settings.
#include "../core/backend.h"
#include "../messages.h"
#include "state.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int gnFrame = 0;
bool gbInFrame = false;
bool gbFrameCalled = false;
// The clock reading that let the last worked frame pass its pacing.
DWORD gnFrameClock = 0;
bool gbFrameClock = false;
// When the last worked frame began, by the machine's clock.
std::chrono::steady_clock::time_point gFrameBegan;
// The worked frames counted when SDL's events were last looked at.
int gnPolledFrame = -1;

// A frame passes its pacing once the clock reads 17 ticks past the previous one.
constexpr DWORD kFrameTicks = 17;
constexpr std::chrono::milliseconds kFrameTime(16);

void HandleWindowEvent(const SDL_WindowEvent& e) {
    HWND hWnd = MainWindow();
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        PostMessage(hWnd, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The key-up events went elsewhere: nothing may stay held.
        sdlbackend::ReleaseAllKeys();
        sdlbackend::LoseSurface();
        PostMessage(hWnd, WM_ACTIVATEAPP, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        sdlbackend::LoseSurface();
        sdlbackend::Redraw();
        PostMessage(hWnd, WM_ACTIVATEAPP, 1, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        sdlbackend::LoseSurface();
        sdlbackend::Redraw();
        break;
    case SDL_WINDOWEVENT_ENTER:
        // As on the desktop the game was made for: the window chooses the pointer, and the
        // game's handler chooses none.
        SendMessage(hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hWnd), 1);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
        sdlbackend::Redraw();
        break;
    default:
        break;
    }
}

void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        PostMessage(MainWindow(), WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(e.window);
        break;
    case SDL_KEYDOWN:
        if (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
            ((e.key.keysym.scancode == SDL_SCANCODE_RETURN ||
              e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
             (e.key.keysym.mod & KMOD_ALT))) {
            if (!e.key.repeat)
                sdlbackend::ToggleFullscreen();
        } else {
            sdlbackend::KeyEvent(e.key.keysym.scancode, true);
        }
        break;
    case SDL_KEYUP:
        sdlbackend::KeyEvent(e.key.keysym.scancode, false);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        sdlbackend::PadEvent(e);
        break;
    default:
        break;
    }
}

// The tick before which the loop has nothing to do: the next frame's, while frames run.
DWORD WakeTick() {
    DWORD nNow = sdlbackend::ClockTicks();
    if (gbFrameClock) {
        DWORD nDue = gnFrameClock + kFrameTicks;
        LONG nAhead = static_cast<LONG>(nDue - nNow);
        if (nAhead > 0 && nAhead <= static_cast<LONG>(kFrameTicks))
            return nDue;
    }
    return nNow + 1;
}

void PumpEvents() {
    gnPolledFrame = gnFrame;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleEvent(e);
}

// Frames run while the last worked frame began at most two frames ago; a loop that has stopped
// working frames (or a clock not yet started) looks at the events at every call.
bool FramesRun() {
    return gbFrameClock && std::chrono::steady_clock::now() - gFrameBegan <= 2 * kFrameTime;
}

// Whether the next worked frame may begin: the clock has passed the last one's pacing.
bool FrameDue() {
    return static_cast<LONG>(gnFrameClock + kFrameTicks - sdlbackend::ClockTicks()) <= 0;
}

} // namespace

namespace sdlbackend {

bool GameFrameCalled() {
    return gbFrameCalled;
}

int WorkedFrames() {
    return gnFrame;
}

bool InWorkedFrame(DWORD& nClock) {
    nClock = gnFrameClock;
    return gbInFrame;
}

void Reset() {
    ResetRecording();
    ResetSettings();
    gnFrame = 0;
    gbInFrame = false;
    gbFrameCalled = false;
    gbFrameClock = false;
    gnPolledFrame = -1;
    ResetClock();
    ResetKeyboard();
}

} // namespace sdlbackend

namespace {

// A quit signal becomes the window's close request; the sound's notifications are passed on.
void TakeRequests() {
    if (MainWindow() && sdlbackend::TakeQuitRequest())
        PostMessage(MainWindow(), WM_CLOSE, 0, 0);
    sdlbackend::PumpSound();
}

} // namespace

void BackendPump(int bMayWait) {
    TakeRequests();
    bool bVideo = sdlbackend::VideoReady();
    // SDL's events are looked at once for each worked frame, just before it, while frames run:
    // the frame's keys are latched from everything that came before it, and the loop, which comes
    // here many times a frame, makes no system call for them the other times. A caller that will
    // not wait, and any call while no frames run, looks now.
    if (bVideo && (!bMayWait || !FramesRun() || (FrameDue() && gnPolledFrame != gnFrame)))
        PumpEvents();
    sdlbackend::PresentIfDirty();
    if (!bMayWait || !QueueEmpty())
        return;
    // Give the processor back until the clock reaches the next frame (or the next tick, when no
    // frame is on its way); what came in meanwhile is looked at once the frame is due.
    sdlbackend::WaitUntilTick(WakeTick());
    TakeRequests();
    // The frame that was waited for is due: what came in meanwhile counts for it. (While no frames
    // run the next call looks.)
    if (bVideo && FramesRun() && gnPolledFrame != gnFrame) {
        PumpEvents();
        sdlbackend::PresentIfDirty();
    }
}

int MessageBoxA(HWND, const char* pszText, const char* pszCaption, UINT) {
    std::string sCaption = Cp949ToUtf8(pszCaption ? pszCaption : "");
    std::string sText = Cp949ToUtf8(pszText ? pszText : "");
    fprintf(stderr, "%s: %s\n", sCaption.c_str(), sText.c_str());
    fflush(stderr);
    // The game's window draws the Korean text legibly on any desktop; before it is shown, SDL's
    // own box. Without a display SDL refuses the box at once and the line above is all there is.
    if (sdlbackend::ShowBoxInWindow(pszText, pszCaption)) {
        sdlbackend::ReleaseAllKeys();
    } else if (getenv("DISPLAY") || getenv("WAYLAND_DISPLAY")) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, sCaption.c_str(), sText.c_str(),
                                 sdlbackend::Window());
        // The key-up events went to the box.
        sdlbackend::ReleaseAllKeys();
    }
    return 1;
}

void TavuFrameStart() {
    ++gnFrame;
    gbInFrame = true;
    gnFrameClock = sdlbackend::LastReading();
    gbFrameClock = true;
    gFrameBegan = std::chrono::steady_clock::now();
    sdlbackend::FrameBegins();
    sdlbackend::LatchKeys(gnFrame);
}

void TavuFrameEnd(int nResult) {
    gbFrameCalled = true;
    if (!gbInFrame)
        return;
    gbInFrame = false;
    sdlbackend::LookAgain();
    sdlbackend::ReplayFrameEnded(gnFrame);
    int nLimit = sdlbackend::ReplayFrameLimit();
    if (nResult != 0 && nLimit > 0 && gnFrame >= nLimit)
        SendMessage(MainWindow(), WM_DESTROY, 0, 0);
}
