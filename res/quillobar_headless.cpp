// quillobar-headless: the game on the headless backend.
#include "../tools/headless/runner.h"

int main(int argc, char** argv) {
    return RunHeadless(argc, argv);
}
