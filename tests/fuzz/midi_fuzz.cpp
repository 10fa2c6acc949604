// libFuzzer entry for the MIDI song reader (built by cmake/fuzz.cmake with clang).
#include "support/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
    FuzzMidi(p, n);
    return 0;
}
