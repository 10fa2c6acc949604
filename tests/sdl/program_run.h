// The game programs themselves, run by the tests of the real backend: in a data folder, with
// settings of their own, standard error into a file.
#pragma once

#include "xdisplay.h"

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// A game program running in a data folder (the built test data set unless told) with settings
// of its own; killed with the object if it still runs.
class RealRun {
  public:
    RealRun(const std::string& sProgram,
            const std::vector<std::pair<std::string, std::string>>& env,
            const std::string& sErrFile, bool bDisplay = true,
            const std::string& sDataDir = QUILL_SDL_TESTDATA);
    // Any program, started in sCwd with the arguments (the program first).
    RealRun(const std::string& sCwd, const std::vector<std::string>& args,
            const std::vector<std::pair<std::string, std::string>>& env,
            const std::string& sErrFile, bool bDisplay = true);
    ~RealRun();
    RealRun(const RealRun&) = delete;
    RealRun& operator=(const RealRun&) = delete;
    bool Running();
    // The exit code (128 + the signal when a signal ended it), or -1 when the program still runs
    // after nMillis.
    int Wait(int nMillis);
    void Signal(int nSignal);
    // The id of the program's own window named "Quillobar" (found by its process id, so that a
    // window an earlier test left on the display is never taken), or an empty text. sDisplay
    // names another display than the test's.
    std::string WindowId(const std::string& sDisplay = "");

  private:
    static constexpr int kRunning = -1000;
    pid_t pid = -1;
    int nExit = kRunning;
};

// Waits up to 20 s for the program to be up and showing its logo: the sound device, opened after
// the display, has written a second of sound to sAudio. False when it did not.
bool WaitUntilSounding(RealRun& run, const std::string& sAudio);
// Kills the display the program runs on and checks that the program ends within five seconds,
// with exit code 1 and the line that names the display.
void ExpectEndOnLostDisplay(RealRun& run, OTHERXVFB& server, const std::string& sErrFile);

int Colours(const SHOT& s);
// The value of a "# KEY VALUE" comment of a key script, or an empty text.
std::string Comment(const std::string& sFile, const std::string& sKey);
bool HasTool(const char* pszName);
// What a shell command writes to its standard output.
std::string Output(const std::string& sCmd);
