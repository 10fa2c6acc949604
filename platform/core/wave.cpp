// A sound effect's name and file, the same for every backend: the backend loads and plays it.
#include "../sound.h"
#include "backend.h"

#include <cstring>
#include <string>

int CWAVE::Load(const char* pszName) {
    std::string sName = pszName ? pszName : "";
    BackendWaveFree(this);
    szName[0] = 0;
    std::string sPath = ResolveDataPath(sName.c_str());
    if (sPath.empty()) {
        BackendOpenFailed(sName.c_str());
        return 0;
    }
    if (!BackendWaveLoad(this, sPath, sName))
        return 0;
    strncpy(szName, sName.c_str(), sizeof(szName) - 1);
    szName[sizeof(szName) - 1] = 0;
    return 1;
}

int CWAVE::Play() {
    if (!szName[0])
        return 0;
    return BackendWavePlay(this);
}
