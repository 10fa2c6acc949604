// Where a program finds its data folder, its font and the soundfont: beside the program in a
// build folder, under the install prefix the program sits in, or in the XDG data folders.
#pragma once

#include "../startup.h"

#include <string>
#include <vector>

// The folder of the running program; empty when it cannot be told.
std::string ExecutableDir();

// The font files to try, in order: QUILLOBAR_FONT alone when it is set.
std::vector<std::string> FontCandidates();
// FindDataDir and FindFontFile (the first candidate that exists) are in startup.h.

// The General MIDI soundfont: QUILLOBAR_SOUNDFONT, else the first that exists of Debian's fonts
// under the program's prefix and under /usr, else Debian's usual path (which the sound
// device then reports missing).
std::string FindSoundFont();
