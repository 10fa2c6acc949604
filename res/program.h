// The real game programs' start: command line, data folder, font, then the game.
#pragma once

struct DISPLAYPROFILE;

// Runs the game with the given display profile; the exit code: 0 for every normal end, 1 when
// the game could not start, 2 for a bad command line.
int RunGame(int argc, char** argv, const char* pszProgram, const DISPLAYPROFILE* pProfile);
