// quillobar320: the game on the real backend.
#include "../shell/winmain.h"
#include "profile.h"

int main() {
    gpProfile = &gProfile320;
    return WinMain(nullptr, nullptr, "", 1);
}
