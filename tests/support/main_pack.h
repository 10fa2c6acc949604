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
// Entries of that map the tests draw with or look for, with the colours they are nearest to
// (the cube's levels are 0, 51, 102, 153, 204, 255; the greys 5, 11, ..., 239 from entry 216).
constexpr int kTestBlack = 0;      // (0,0,0)
constexpr int kTestWhite = 215;    // (255,255,255): 36*5 + 6*5 + 5
constexpr int kTestNavy = 45;      // (51,51,153) = 36 + 6 + 3, nearest to (64,64,128)
constexpr int kTestMaroon = 115;   // (153,51,51) = 108 + 6 + 1, nearest to (128,64,64)
constexpr int kTestMidGrey = 236;  // (125,125,125), nearest to (128,128,128): 3 off in each
                                   // channel as (131,131,131) at 237 is, and the lower index wins
constexpr int kTestDarkGrey = 226; // (65,65,65), nearest to (64,64,64)
// Writes that colour map as an .RGB file.
void WriteTestColourMap(const std::string& sPath);
