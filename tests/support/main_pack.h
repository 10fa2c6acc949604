// A main pack "Lumorian.Tdp" for tests of the fixed screens and start-up: every picture a flat
// block of its own size and palette index, so a test can tell which one was drawn where.
#pragma once

#include "support/run.h"

#include "platform/types.h"

#include <string>

struct MAINPICTURE {
    int nW, nH;
    int nIndex; // palette index of every pixel
};

// Entry n of the pack: 0 logo, 1 title, 2..5 menu, 6..10 status, 11..20 digits, 21 game over.
MAINPICTURE MainPicture(int nEntry);
// Builds DIR/Lumorian.Tdp with quill and returns its path (fails the test when quill fails).
std::string MakeMainPack(const TempDir& dir);

// The palette of the test colour map: a 6 x 6 x 6 cube (index 36 r + 6 g + b for levels of 51),
// then a ramp of greys; index 0 is black and 215 white.
PALENTRY TestColour(int nIndex);
// Writes that colour map as an .RGB file.
void WriteTestColourMap(const std::string& sPath);
