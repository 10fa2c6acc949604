// libFuzzer entry for the script-run reader (built by cmake/fuzz.cmake with clang).
#include "support/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
    FuzzScriptRun(p, n);
    return 0;
}
