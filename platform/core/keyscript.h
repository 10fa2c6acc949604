// Key scripts: the headless runner's input and the real game's recordings. One key change a
// line ("120 +DIK_RETURN", "135 -DIK_RETURN"), '#' comments; a recording's comments
// "# seed N" and "# frames N" carry the clock's first reading and the number of worked frames.
// "# screenshot N FILE" asks the real game, replaying, for a picture at the end of frame N.
#pragma once

#include "../types.h"

#include <string>
#include <vector>

struct KEYCHANGE {
    int nFrame; // worked frame from whose key read on the change holds
    int nCode;  // scan code
    bool bDown; // held or let go
};

struct SHOTREQUEST {
    int nFrame;        // worked frame at whose end the picture is taken
    std::string sFile; // as written, the rest of the line
};

struct KEYSCRIPT {
    std::vector<KEYCHANGE> changes; // in frame order; changes of one frame keep their order
    bool bSeed = false;
    DWORD nSeed = 0;
    int nFrames = 0;                // 0 when the script does not say
    std::vector<SHOTREQUEST> shots; // in the order written
};

// False with "line N: ..." in sError when a line is not a key change.
bool ParseKeyScript(const std::string& sText, KEYSCRIPT& out, std::string& sError);
