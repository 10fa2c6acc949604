// quillobar: the game on the real backend, 640x480.
#include "profile.h"
#include "program.h"

int main(int argc, char** argv) {
    return RunGame(argc, argv, "quillobar", &gProfile640);
}
