// Recording and replay of the keyboard as the game reads it, in the headless runner's input
// format: one key change a line, keyed by worked frame, with the clock's first reading (the
// random seed) and the number of worked frames as comments.
#include "../keyboard.h"
#include "state.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CHANGE {
    int nFrame;
    int nCode;
    bool bDown;
};

// Recording: written as it goes beside the final name, so a crash leaves the ".part" file for a
// bug report, and moved into place when the program ends.
FILE* gpRecord = nullptr;
std::string gsRecordPart;
bool gbAtExit = false;

// Replay.
bool gbReplayLoaded = false;
bool gbReplaying = false;
std::vector<CHANGE> gaReplay;
size_t gnReplayNext = 0;
bool gbReplaySeed = false;
DWORD gnReplaySeed = 0;
int gnReplayFrames = 0;

[[noreturn]] void Fail(const std::string& sFile, const std::string& sWhat) {
    fprintf(stderr, "quillobar: %s: error: %s\n", sFile.c_str(), sWhat.c_str());
    exit(2);
}

// "# seed N" and "# frames N" carry what a replay needs besides the keys.
bool CommentNumber(const std::string& sComment, const char* pszKey, long long& nOut) {
    std::istringstream in(sComment);
    std::string sKey;
    long long n = 0;
    std::string sRest;
    if (!(in >> sKey) || sKey != pszKey || !(in >> n) || (in >> sRest))
        return false;
    nOut = n;
    return true;
}

void LoadReplay() {
    gbReplayLoaded = true;
    const std::string& sFile = sdlbackend::Settings().sReplay;
    if (sFile.empty())
        return;
    std::ifstream in(sFile, std::ios::binary);
    if (!in)
        Fail(sFile, std::string("cannot read the replay: ") + strerror(errno));
    std::string sLine;
    int nLine = 0;
    while (std::getline(in, sLine)) {
        ++nLine;
        std::string sWhere = "line " + std::to_string(nLine) + ": ";
        size_t nHash = sLine.find('#');
        if (nHash != std::string::npos) {
            long long n = 0;
            std::string sComment = sLine.substr(nHash + 1);
            if (CommentNumber(sComment, "seed", n)) {
                if (n < 0 || n > 0xFFFFFFFFLL)
                    Fail(sFile, sWhere + "seed " + std::to_string(n) + " is not 0 to 4294967295");
                gbReplaySeed = true;
                gnReplaySeed = static_cast<DWORD>(n);
            } else if (CommentNumber(sComment, "frames", n)) {
                if (n < 1 || n > 100000000)
                    Fail(sFile, sWhere + "frames " + std::to_string(n) + " is not 1 to 100000000");
                gnReplayFrames = static_cast<int>(n);
            }
            sLine.resize(nHash);
        }
        std::istringstream ls(sLine);
        std::string sFrame, sKey, sRest;
        if (!(ls >> sFrame))
            continue;
        char* pEnd = nullptr;
        long nFrame = strtol(sFrame.c_str(), &pEnd, 10);
        if (*pEnd || nFrame < 1 || nFrame > 100000000)
            Fail(sFile, sWhere + "bad frame number '" + sFrame + "'");
        if (!(ls >> sKey) || sKey.size() < 2 || (sKey[0] != '+' && sKey[0] != '-'))
            Fail(sFile, sWhere + "expected +KEY or -KEY after the frame");
        int nCode = KeyCodeByName(sKey.c_str() + 1);
        if (nCode < 0)
            Fail(sFile, sWhere + "unknown key '" + sKey.substr(1) + "'");
        if (ls >> sRest)
            Fail(sFile, sWhere + "unexpected '" + sRest + "'");
        gaReplay.push_back({static_cast<int>(nFrame), nCode, sKey[0] == '+'});
    }
    // Changes of one frame keep their order; frames may come in any order, as in the runner.
    std::stable_sort(gaReplay.begin(), gaReplay.end(),
                     [](const CHANGE& a, const CHANGE& b) { return a.nFrame < b.nFrame; });
    gbReplaying = true;
}

void EnsureReplay() {
    if (!gbReplayLoaded)
        LoadReplay();
}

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
    if (gpRecord && pszName) {
        fprintf(gpRecord, "%d %c%s\n", nFrame, bDown ? '+' : '-', pszName);
        fflush(gpRecord);
    }
}

void FinishRecording() {
    if (!gpRecord)
        return;
    fprintf(gpRecord, "# frames %d\n", WorkedFrames());
    bool bOk = fclose(gpRecord) == 0;
    gpRecord = nullptr;
    const std::string& sFile = Settings().sRecord;
    if (!bOk || rename(gsRecordPart.c_str(), sFile.c_str()) != 0)
        fprintf(stderr, "quillobar: %s: error: cannot write the recording: %s\n", sFile.c_str(),
                strerror(errno));
}

bool Replaying() {
    EnsureReplay();
    return gbReplaying;
}

bool ReplaySeed(DWORD& nSeed) {
    EnsureReplay();
    if (gbReplaySeed)
        nSeed = gnReplaySeed;
    return gbReplaySeed;
}

void ReplayKeys(int nFrame, BYTE* pabHeld) {
    EnsureReplay();
    while (gnReplayNext < gaReplay.size() && gaReplay[gnReplayNext].nFrame <= nFrame) {
        const CHANGE& c = gaReplay[gnReplayNext++];
        if (c.nCode >= 0 && c.nCode < 256)
            pabHeld[c.nCode] = c.bDown ? 0x80 : 0;
    }
}

int ReplayFrameLimit() {
    EnsureReplay();
    return gnReplayFrames;
}

void ResetRecording() {
    FinishRecording();
    gbReplayLoaded = false;
    gbReplaying = false;
    gaReplay.clear();
    gnReplayNext = 0;
    gbReplaySeed = false;
    gnReplaySeed = 0;
    gnReplayFrames = 0;
}

} // namespace sdlbackend
