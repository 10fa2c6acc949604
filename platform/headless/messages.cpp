// Message boxes answered at once, frame markers, events, input scripts and the machine reset.
#include "../core/backend.h"
#include "../keyboard.h"
#include "../messages.h"
#include "state.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace headless {

MACHINE gState;

std::string JsonQuote(const std::string& s) {
    std::string out = "\"";
    // The bytes must be unsigned: as signed values, UTF-8 bytes from 0x80 up would be negative and
    // fall into the control-character branch. Here they pass through unchanged, while byte 1
    // becomes a six-character escape.
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char a[8];
                snprintf(a, sizeof(a), "\\u%04x", c);
                out += a;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

void Event(const char* pszKind, const std::vector<std::pair<std::string, std::string>>& strings,
           const std::vector<std::pair<std::string, long long>>& numbers) {
    // The frame number is the last one started, so events before the first worked frame carry 0.
    std::string s =
        "{\"frame\":" + std::to_string(gState.nFrame) + ",\"event\":" + JsonQuote(pszKind);
    for (auto& kv : strings)
        s += "," + JsonQuote(kv.first) + ":" + JsonQuote(kv.second);
    for (auto& kv : numbers)
        s += "," + JsonQuote(kv.first) + ":" + std::to_string(kv.second);
    s += "}";
    // Stored before the sink runs, so the sink finds the event in Events(). It is handed the local
    // string, which stays valid even if it clears the list.
    gState.events.push_back(s);
    if (gState.fnEventSink)
        gState.fnEventSink(s);
}

const std::vector<std::string>& Events() {
    return gState.events;
}
void ClearEvents() {
    gState.events.clear();
}
void SetEventSink(std::function<void(const std::string&)> fn) {
    gState.fnEventSink = std::move(fn);
}
void SetFrameHook(std::function<void(int, int)> fn) {
    gState.fnFrameHook = std::move(fn);
}
void SetFrameLimit(int nFrames) {
    gState.nFrameLimit = nFrames;
}
int WorkedFrames() {
    return gState.nFrame;
}

// Hook, sink, frame limit and input are dropped too, so a run must set them after this call. The
// song's window handle is cleared because QueueReset has ended the window it named.
void Reset(DWORD nClock) {
    ResetDisplay();
    QueueReset();
    ResetDataPathCache();
    gState.nClock = nClock;
    memset(gState.abHeld, 0, sizeof(gState.abHeld));
    memset(gabKey, 0, sizeof(gabKey));
    gState.input.clear();
    gState.nNextInput = 0;
    gState.nFrame = 0;
    gState.bInFrame = false;
    gState.nFrameLimit = 0;
    gState.fnFrameHook = nullptr;
    gState.sSong.clear();
    gState.hSongWnd = nullptr;
    gState.bSongPlaying = false;
    gState.events.clear();
    gState.fnEventSink = nullptr;
}

// Passing one result as h for the next call hashes several buffers as if they were joined. Zero
// bytes return h unchanged.
uint32_t Hash(const void* p, size_t n, uint32_t h) {
    const BYTE* b = static_cast<const BYTE*>(p);
    for (size_t i = 0; i < n; ++i) {
        h ^= b[i];
        h *= 16777619u;
    }
    return h;
}

} // namespace headless

using headless::gState;

void BackendPump(int) {}
void BackendWindowCreated(HWND) {}
void BackendSetIcon(const char*) {}

int MessageBoxA(HWND, const char* pszText, const char* pszCaption, UINT) {
    std::string sCaption = Cp949ToUtf8(pszCaption ? pszCaption : "");
    std::string sText = Cp949ToUtf8(pszText ? pszText : "");
    headless::Event("messagebox", {{"caption", sCaption}, {"text", sText}});
    fprintf(stderr, "%s: %s\n", sCaption.c_str(), sText.c_str());
    return 1;
}

// The count goes up first, so the first worked frame is 1 and input is applied up to the frame now
// starting.
void TavuFrameStart() {
    ++gState.nFrame;
    gState.bInFrame = true;
    headless::ApplyInputUpTo(gState.nFrame);
}

void TavuFrameEnd(int nResult) {
    // The message loop also calls this for frames that never reached TavuFrameStart; those are not
    // reported or counted.
    if (!gState.bInFrame)
        return;
    gState.bInFrame = false;
    if (gState.fnFrameHook)
        gState.fnFrameHook(gState.nFrame, nResult);
    // Checked after the hook, so the last frame is still reported. With a limit of 3, frame 3
    // sends the message if its result is not 0; otherwise a later frame does.
    if (nResult != 0 && gState.nFrameLimit > 0 && gState.nFrame >= gState.nFrameLimit)
        SendMessage(MainWindow(), WM_DESTROY, 0, 0);
}
