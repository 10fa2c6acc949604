// libFuzzer entry for the tools' animation and hit-table decoders (built by cmake/fuzz.cmake with
// clang).
#include "support/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
    FuzzAniDecode(p, n);
    return 0;
}
