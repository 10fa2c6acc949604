// What a game program's main asks of the platform before it starts the game: where the data
// and the font are, and the real backend's settings from the command line (sdlbackend, only the
// programs on the real backend use them).
#pragma once

#include <string>

// The game's data folder: sOption (--data) when given, else QUILLOBAR_DATA, else the working
// directory when it holds "Kipo.KWI", else the first of the installed and built folders that
// holds it. False with a message naming every place looked at when there is none.
bool FindDataDir(const std::string& sOption, std::string& sDir, std::string& sError);

// The first font file that exists (QUILLOBAR_FONT alone when it is set), or empty with a
// message listing the places looked at.
std::string FindFontFile(std::string& sError);

namespace sdlbackend {

// How the picture fills the window: the largest whole multiple of its 4:3 size, the largest
// 4:3 area, or the whole window.
enum class SCALE { kInteger, kFit, kStretch };

// What the command line sets; it wins over the settings file and the environment.
struct OVERRIDES {
    int nWindowed = -1; // -1 not given, 0 full screen, 1 window
    int nScale = -1;    // -1 not given, else a SCALE
    std::string sRecord;
    std::string sReplay;
};
void SetOverrides(const OVERRIDES& o);
// The settings file's path (empty when neither XDG_CONFIG_HOME nor HOME is set).
std::string SettingsFile();
// Parses a scale name ("integer", "fit", "stretch"); false for anything else.
bool ParseScale(const std::string& s, SCALE& n);
// Whether the game's frame was ever called: a program that ends before it failed to start.
bool GameFrameCalled();
// Whether the display refused the game's requests while it ran (the exit code is then 1).
bool DisplayFailed();

} // namespace sdlbackend
