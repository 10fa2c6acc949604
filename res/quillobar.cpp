// quillobar: the game on the real backend.
#include "../shell/winmain.h"
#include "profile.h"

int main() {
    gpProfile = &gProfile640;
    return WinMain(nullptr, nullptr, "", 1);
}
