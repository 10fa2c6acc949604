// libFuzzer entry for the settings-file reader (built by cmake/fuzz.cmake with clang).
#include "support/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
    FuzzSettings(p, n);
    return 0;
}
