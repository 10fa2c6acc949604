// libFuzzer entry for the colour lists of rgb build (built by cmake/fuzz.cmake with clang).
#include "support/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
    FuzzColorList(p, n);
    return 0;
}
