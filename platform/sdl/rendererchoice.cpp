// The display's choice between the window's own picture and a renderer's texture.
#include "rendererchoice.h"

#include <cstring>
#include <dirent.h>
#include <strings.h>

namespace {

bool Contains(const char* pszText, const char* pszWord) {
    // Tries the word at each position without regard to case, so "LLVMPIPE (LLVM)" contains
    // "llvmpipe".
    for (size_t n = strlen(pszWord); *pszText; ++pszText)
        if (strncasecmp(pszText, pszWord, n) == 0)
            return true;
    return false;
}

} // namespace

bool HardwareRenderer(const char* pszName, bool bAccelerated, const char* pszGlRenderer) {
    if (!pszName || !*pszName || !bAccelerated || strcmp(pszName, "software") == 0)
        return false;
    // The six-letter prefix also takes in "opengles" and "opengles2". Other accelerated renderers
    // are accepted here without a look at the GL text.
    if (strncmp(pszName, "opengl", 6) != 0)
        return true;
    if (!pszGlRenderer || !*pszGlRenderer)
        return false;
    for (const char* pszSoft : {"llvmpipe", "softpipe", "swrast", "software"})
        if (Contains(pszGlRenderer, pszSoft))
            return false;
    return true;
}

bool RenderNodePresent(const std::string& sDir) {
    DIR* pDir = opendir(sDir.c_str());
    // A folder that is missing or cannot be opened counts as having no render node.
    if (!pDir)
        return false;
    bool bFound = false;
    // An entry such as "renderD128" matches; "card0" does not.
    while (const dirent* e = readdir(pDir))
        if (strncmp(e->d_name, "renderD", 7) == 0) {
            bFound = true;
            break;
        }
    closedir(pDir);
    return bFound;
}
