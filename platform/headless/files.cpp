// Files that could not be opened are logged as events.
#include "../core/backend.h"
#include "state.h"

void BackendOpenFailed(const char* pszName) {
    headless::Event("open-failed", {{"name", Cp949ToUtf8(pszName ? pszName : "")}});
}
