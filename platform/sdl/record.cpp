// Recording and replay of the keyboard as the game reads it, in the headless runner's input
// format: one key change a line, keyed by worked frame, with the clock's first reading (the
// random seed) and the number of worked frames as comments.
#include "../keyboard.h"
#include "../core/keyscript.h"
#include "state.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Recording: written as it goes beside the final name, so a crash leaves the ".part" file for a
// bug report, and moved into place when the program ends.
FILE* gpRecord = nullptr;
std::string gsRecordPart;
// Kept across ResetRecording, so FinishRecording is registered with atexit once however often a
// recording is opened.
bool gbAtExit = false;

// Replay.
bool gbReplayLoaded = false;
bool gbReplaying = false;
std::vector<KEYCHANGE> gaReplay;
// Index of the first change in gaReplay not yet applied; it moves forward until ResetRecording
// sets it back to 0.
size_t gnReplayNext = 0;
bool gbReplaySeed = false;
DWORD gnReplaySeed = 0;
int gnReplayFrames = 0;
std::vector<SHOTREQUEST> gaShots;

// Ends the program with status 2. exit runs the atexit handlers, so a recording that is already
// open is still closed and renamed.
[[noreturn]] void Fail(const std::string& sFile, const std::string& sWhat) {
    fprintf(stderr, "quillobar: %s: error: %s\n", sFile.c_str(), sWhat.c_str());
    exit(2);
}

void LoadReplay() {
    // Set before the early return, so a run without a replay also looks at the setting just once.
    gbReplayLoaded = true;
    const std::string& sFile = sdlbackend::Settings().sReplay;
    if (sFile.empty())
        return;
    std::ifstream in(sFile, std::ios::binary);
    if (!in)
        Fail(sFile, std::string("cannot read the replay: ") + strerror(errno));
    std::stringstream ss;
    ss << in.rdbuf();
    KEYSCRIPT script;
    std::string sError;
    if (!ParseKeyScript(ss.str(), script, sError))
        Fail(sFile, sError);
    gaReplay = script.changes;
    gbReplaySeed = script.bSeed;
    gnReplaySeed = script.nSeed;
    gnReplayFrames = script.nFrames;
    // Pictures with relative names go beside the replay.
    gaShots = script.shots;
    // A replay "runs/a.txt" turns the picture "one.png" into "runs/one.png". A replay named
    // without a slash leaves the name relative to the working directory, and a name that begins
    // with a slash stays as it is.
    size_t nSlash = sFile.rfind('/');
    for (SHOTREQUEST& shot : gaShots)
        if (shot.sFile[0] != '/' && nSlash != std::string::npos)
            shot.sFile = sFile.substr(0, nSlash + 1) + shot.sFile;
    gbReplaying = true;
}

void EnsureReplay() {
    if (!gbReplayLoaded)
        LoadReplay();
}

// The Record functions call this first, so the file is made by whichever comes first. Without a
// record setting gpRecord stays null and they write nothing.
void OpenRecording() {
    if (gpRecord)
        return;
    const std::string& sFile = sdlbackend::Settings().sRecord;
    if (sFile.empty())
        return;
    gsRecordPart = sFile + ".part";
    gpRecord = fopen(gsRecordPart.c_str(), "wb");
    if (!gpRecord)
        Fail(gsRecordPart, std::string("cannot write the recording: ") + strerror(errno));
    fputs("# quillobar recording: the keys as the game read them, by worked frame\n", gpRecord);
    if (!gbAtExit) {
        gbAtExit = true;
        atexit(sdlbackend::FinishRecording);
    }
}

} // namespace

namespace sdlbackend {

void RecordSeed(DWORD nSeed) {
    OpenRecording();
    if (gpRecord) {
        fprintf(gpRecord, "# seed %lu\n", static_cast<unsigned long>(nSeed));
        // Flushed after every line: what still sits in the stdio buffer is lost in a crash.
        fflush(gpRecord);
    }
}

void RecordDisplay(int nW, int nH) {
    OpenRecording();
    if (gpRecord) {
        fprintf(gpRecord, "# display %dx%d\n", nW, nH);
        fflush(gpRecord);
    }
}

void RecordKey(int nFrame, int nCode, bool bDown) {
    OpenRecording();
    const char* pszName = KeyNameByCode(nCode);
    // A key without a script name is left out, since the line could not be written in the replay's
    // format.
    if (gpRecord && pszName) {
        fprintf(gpRecord, "%d %c%s\n", nFrame, bDown ? '+' : '-', pszName);
        fflush(gpRecord);
    }
}

void FinishRecording() {
    if (!gpRecord)
        return;
    // Known only at the end, so a ".part" file left by a crash lacks this line.
    fprintf(gpRecord, "# frames %d\n", WorkedFrames());
    bool bOk = fclose(gpRecord) == 0;
    gpRecord = nullptr;
    const std::string& sFile = Settings().sRecord;
    // A failed close skips the rename, so the final name is not given to a file whose last write
    // failed.
    if (!bOk || rename(gsRecordPart.c_str(), sFile.c_str()) != 0)
        fprintf(stderr, "quillobar: %s: error: cannot write the recording: %s\n", sFile.c_str(),
                strerror(errno));
}

bool Replaying() {
    EnsureReplay();
    return gbReplaying;
}

// Leaves nSeed untouched when it returns false, so the caller's own value stands.
bool ReplaySeed(DWORD& nSeed) {
    EnsureReplay();
    if (gbReplaySeed)
        nSeed = gnReplaySeed;
    return gbReplaySeed;
}

void ReplayKeys(int nFrame, BYTE* pabHeld) {
    EnsureReplay();
    // Applies what is due up to and including nFrame, so skipped frames lose no change. With
    // changes at frames 3, 5, 5 and 9, a call for 5 applies the first three and leaves the last.
    // Only changed keys are written: the caller must keep pabHeld from call to call.
    while (gnReplayNext < gaReplay.size() && gaReplay[gnReplayNext].nFrame <= nFrame) {
        const KEYCHANGE& c = gaReplay[gnReplayNext++];
        // pabHeld is indexed by key code and needs 256 entries; a code outside that range is
        // consumed without effect.
        if (c.nCode >= 0 && c.nCode < 256)
            pabHeld[c.nCode] = c.bDown ? 0x80 : 0;
    }
}

int ReplayFrameLimit() {
    EnsureReplay();
    return gnReplayFrames;
}

void ReplayFrameEnded(int nFrame) {
    EnsureReplay();
    // Looks through the whole list, so several pictures may share a frame and their order does not
    // matter. A failed picture is reported and the replay goes on.
    for (const SHOTREQUEST& shot : gaShots) {
        std::string sError;
        if (shot.nFrame == nFrame && !WriteScreenshot(shot.sFile, sError))
            fprintf(stderr, "quillobar: %s\n", sError.c_str());
    }
}

void ResetRecording() {
    // Comes first, while the recording is still open, so it is completed under its final name.
    // Clearing gbReplayLoaded then makes the next query read the replay setting afresh.
    FinishRecording();
    gbReplayLoaded = false;
    gbReplaying = false;
    gaReplay.clear();
    gnReplayNext = 0;
    gbReplaySeed = false;
    gnReplaySeed = 0;
    gnReplayFrames = 0;
    gaShots.clear();
}

} // namespace sdlbackend
