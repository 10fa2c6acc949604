// libFuzzer entry for the script compiler's sources (built by cmake/fuzz.cmake with clang).
#include "support/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
    FuzzCompiler(p, n);
    return 0;
}
