/*
 * Holds the two display profiles; gpProfile points at the 640 one until RunGame replaces it.
 */
#include "profile.h"

const DISPLAYPROFILE gProfile640 = {
    "640", 640, 480, 160, 140, 0, 1, 1, 160, 140, 165, 295, 160, 140, 232, 160, 120, 1,
};

const DISPLAYPROFILE gProfile320 = {
    "320", 320, 200, 0, 0, 1, 0, 0, 0, 0, 5, 155, 0, 0, 92, 0, 0, 0,
};

const DISPLAYPROFILE* gpProfile = &gProfile640;
