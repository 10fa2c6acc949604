// quillobar320: the game on the real backend, 320x200 with screen shake.
#include "profile.h"
#include "program.h"

int main(int argc, char** argv) {
    return RunGame(argc, argv, "quillobar320", &gProfile320);
}
