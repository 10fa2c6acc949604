// The display profile: everything that differs between the 640x480 and the 320x200 programs.
#pragma once

struct DISPLAYPROFILE {
    const char* pszName;
    int nWidth, nHeight;        // display mode, 8 bits
    int nFieldX, nFieldY;       // play field on the back screen
    int bShake;                 // screen shake while copying the play field
    int bClearAfterStart;       // visible screen cleared to index 0 after the start scripts
    int bClearAfterLogo;        // visible and three back screens cleared at the logo's end
    int nTitleX, nTitleY;       // title picture
    int nMenuX, nMenuY;         // menu picture
    int nGameOverX, nGameOverY; // game-over picture
    int nPauseY;                // pause text line
    int nTallyX, nTallyY;       // stage-clear tally picture
    int bClearOnNextStage;      // screens blanked before a stage begins
};

extern const DISPLAYPROFILE gProfile640;
extern const DISPLAYPROFILE gProfile320;
// The profile of the running program; set by its entry file before anything else runs.
extern const DISPLAYPROFILE* gpProfile;
