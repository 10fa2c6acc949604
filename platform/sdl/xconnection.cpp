// What the X server does to the program from outside. A lost connection ends the program at
// once: Xlib's own handler of a broken connection calls exit(), whose handlers (SDL's among
// them) then wait on the dead connection for ever, at full speed; ours finishes the recording,
// writes one line and leaves through _exit(). A request the server refuses (the game's window
// destroyed by another program) would end the program inside Xlib with Xlib's own report; ours
// writes one line and asks the game to end through its own shut-down, with exit code 1.
#include "state.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace {

// Xlib's types as far as we use them: SDL loads the library, we only reach into it.
struct XDISPLAY;
struct XERROREVENT {
    int type;
    XDISPLAY* pDisplay;
    unsigned long nResource;
    unsigned long nSerial;
    unsigned char nErrorCode;
    unsigned char nRequestCode;
    unsigned char nMinorCode;
};
using XIOERRORHANDLER = int (*)(XDISPLAY*);
using XERRORHANDLER = int (*)(XDISPLAY*, XERROREVENT*);
using XGETERRORTEXT = int (*)(XDISPLAY*, int, char*, int);

std::string gsDisplay;
std::string gsLostMessage;
pthread_t gGameThread;
XGETERRORTEXT gpGetErrorText = nullptr;
bool gbRefused = false;

int OnConnectionLost(XDISPLAY*) {
    // Only what is safe with a broken display and perhaps other threads inside Xlib. On the game
    // thread, the only one that writes the recording, the recording is finished first.
    ssize_t n = write(2, gsLostMessage.data(), gsLostMessage.size());
    (void)n;
    if (pthread_equal(pthread_self(), gGameThread))
        sdlbackend::FinishRecording();
    _exit(1);
}

int OnRequestRefused(XDISPLAY* pDisplay, XERROREVENT* pError) {
    if (gbRefused)
        return 0;
    gbRefused = true;
    char aText[256] = "";
    if (gpGetErrorText)
        gpGetErrorText(pDisplay, pError->nErrorCode, aText, sizeof(aText));
    if (!aText[0])
        strcpy(aText, "an X error");
    std::string s = "quillobar: the display " + gsDisplay + " refused the game's request (" +
                    aText + "): the game ends\n";
    ssize_t n = write(2, s.data(), s.size());
    (void)n;
    sdlbackend::SetDisplayFailed();
    sdlbackend::RequestQuit();
    return 0;
}

template <typename F> F Function(void* pLib, const char* pszName) {
    void* pSym = pLib ? dlsym(pLib, pszName) : nullptr;
    if (!pSym)
        pSym = dlsym(RTLD_DEFAULT, pszName);
    F pF = nullptr;
    static_assert(sizeof(pF) == sizeof(pSym), "function and object pointers differ");
    if (pSym)
        memcpy(&pF, &pSym, sizeof(pF));
    return pF;
}

} // namespace

namespace sdlbackend {

void WatchDisplayConnection() {
    const char* pszDriver = SDL_GetCurrentVideoDriver();
    if (!pszDriver || strcmp(pszDriver, "x11") != 0)
        return;
    const char* pszDisplay = getenv("DISPLAY");
    gsDisplay = pszDisplay ? pszDisplay : "";
    gsLostMessage =
        "quillobar: lost the connection to the display " + gsDisplay + ": the game ends\n";
    gGameThread = pthread_self();
    // The copy of Xlib that SDL's X11 driver loaded, or the one the program was linked with.
    void* pLib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (auto pSet = Function<XIOERRORHANDLER (*)(XIOERRORHANDLER)>(pLib, "XSetIOErrorHandler"))
        pSet(OnConnectionLost);
    // SDL's own handler only passes the error on to Xlib's, which ends the program; SDL puts in
    // handlers of its own around the requests that may fail and puts this one back after.
    gpGetErrorText = Function<XGETERRORTEXT>(pLib, "XGetErrorText");
    if (auto pSet = Function<XERRORHANDLER (*)(XERRORHANDLER)>(pLib, "XSetErrorHandler"))
        pSet(OnRequestRefused);
    if (pLib)
        dlclose(pLib);
}

} // namespace sdlbackend
