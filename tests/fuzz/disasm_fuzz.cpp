// libFuzzer entry for the disassembler's reader of a keyword table and script file (built by
// cmake/fuzz.cmake with clang).
#include "support/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
    FuzzDisasm(p, n);
    return 0;
}
