// libFuzzer entry for whole game runs of generated scripts (built by cmake/fuzz.cmake with clang).
// With QUILL_FUZZ_SEEDS=DATA,OUT in the environment it writes seeds made from the compiled
// scripts of the data folder DATA into the folder OUT and ends.
#include "support/fuzz_targets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* psz = getenv("QUILL_FUZZ_SEEDS");
    if (!psz)
        return 0;
    std::string s = psz;
    size_t nComma = s.find(',');
    std::vector<std::string> seeds = ScriptPlaySeeds(s.substr(0, nComma));
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::string sPath = s.substr(nComma + 1) + "/demo-stage" + std::to_string(i + 1);
        FILE* f = fopen(sPath.c_str(), "wb");
        if (!f)
            exit(1);
        fwrite(seeds[i].data(), 1, seeds[i].size(), f);
        fclose(f);
    }
    exit(seeds.empty() ? 1 : 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
    FuzzScriptPlay(p, n);
    return 0;
}
