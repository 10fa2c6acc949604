// Files that could not be opened are named on standard error, once each: the game opens some
// files every frame.
#include "../core/backend.h"

#include <cstdio>
#include <set>
#include <string>

void BackendOpenFailed(const char* pszName) {
    static std::set<std::string> reported;
    std::string sName = pszName ? pszName : "";
    if (reported.insert(sName).second)
        fprintf(stderr, "quillobar: %s: cannot open the file\n", Cp949ToUtf8(sName).c_str());
}
