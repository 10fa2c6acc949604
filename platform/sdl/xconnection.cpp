// A lost connection to the X server ends the program at once. Xlib's own handler of a broken
// connection calls exit(), whose handlers (SDL's among them) then wait on the dead connection for
// ever, at full speed; ours writes one line and leaves through _exit().
#include "state.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// Xlib's types as far as we use them: SDL loads the library, we only reach into it.
struct XDISPLAY;
using XIOERRORHANDLER = int (*)(XDISPLAY*);

std::string gsLostMessage;

int OnConnectionLost(XDISPLAY*) {
    // Only what is safe with a broken display and perhaps other threads inside Xlib.
    ssize_t n = write(2, gsLostMessage.data(), gsLostMessage.size());
    (void)n;
    _exit(1);
}

} // namespace

namespace sdlbackend {

void WatchDisplayConnection() {
    const char* pszDriver = SDL_GetCurrentVideoDriver();
    if (!pszDriver || strcmp(pszDriver, "x11") != 0)
        return;
    const char* pszDisplay = getenv("DISPLAY");
    gsLostMessage = std::string("quillobar: lost the connection to the display ") +
                    (pszDisplay ? pszDisplay : "") + ": the game ends\n";
    // The copy of Xlib that SDL's X11 driver loaded, or the one the program was linked with.
    void* pLib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    void* pSym = pLib ? dlsym(pLib, "XSetIOErrorHandler") : nullptr;
    if (!pSym)
        pSym = dlsym(RTLD_DEFAULT, "XSetIOErrorHandler");
    if (pSym) {
        XIOERRORHANDLER (*pSet)(XIOERRORHANDLER) = nullptr;
        static_assert(sizeof(pSet) == sizeof(pSym), "function and object pointers differ");
        memcpy(&pSet, &pSym, sizeof(pSet));
        pSet(OnConnectionLost);
    }
    if (pLib)
        dlclose(pLib);
}

} // namespace sdlbackend
