/*
 * Converts a stage name to code page 949 and stores it in gszFirstStage, which stays untouched on
 * failure.
 */
#include "first_stage.h"

#include "../platform/codepage.h"
#include "../shell/game.h"

#include <cstring>

bool SetFirstStage(const std::string& sName, std::string& sError) {
    bool bOk = true;
    std::string s = Utf8ToCp949(sName, &bOk);
    if (!bOk || s.empty()) {
        sError = "--stage: '" + sName + "' is not a stage name";
        return false;
    }
    // Counts converted bytes, not UTF-8 ones; an equal size fails too, since the closing zero
    // needs room.
    if (s.size() >= sizeof(gszFirstStage)) {
        sError = "--stage: '" + sName + "' is longer than a stage name can be (31 bytes)";
        return false;
    }
    memcpy(gszFirstStage, s.c_str(), s.size() + 1);
    return true;
}
