// Where a program finds its data folder, its font and the soundfont: beside the program in a
// build folder, under the install prefix the program sits in, or in the XDG data folders.
#pragma once

#include <string>
#include <vector>

// The folder of the running program; empty when it cannot be told.
std::string ExecutableDir();

// The game's data folder: sOption (--data) when given, else QUILLOBAR_DATA, else the working
// directory when it holds "Kipo.KWI", else the first of the installed and built folders that
// holds it. False with a message naming every place looked at when there is none.
bool FindDataDir(const std::string& sOption, std::string& sDir, std::string& sError);

// The font files to try, in order: QUILLOBAR_FONT alone when it is set.
std::vector<std::string> FontCandidates();
// The first candidate that exists, or empty with a message listing them.
std::string FindFontFile(std::string& sError);

// The General MIDI soundfont: QUILLOBAR_SOUNDFONT, else the first that exists of Debian's fonts
// under the program's prefix and under /usr, else Debian's usual path (which the sound
// device then reports missing).
std::string FindSoundFont();
