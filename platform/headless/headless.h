// Control of the headless backend, for the headless runner and the tests.
#pragma once

#include "../core/keyscript.h"
#include "../types.h"

#include <functional>
#include <string>
#include <vector>

namespace headless {

// Key changes by worked frame, as key scripts give them (platform/keyscript.h).
using KeyChange = KEYCHANGE;

// Back to a fresh machine: clock at nClock, no keys, no screens, no events, empty queue.
void Reset(DWORD nClock);
void SetInput(const std::vector<KeyChange>& changes);
// After this many worked frames the run ends through the window's destroy message; 0: never.
void SetFrameLimit(int nFrames);
// Called after every worked frame has returned, with its number.
void SetFrameHook(std::function<void(int nFrame, int nResult)> fn);
// Every event as one JSON line, also handed to the sink when one is set.
void SetEventSink(std::function<void(const std::string&)> fn);
const std::vector<std::string>& Events();
void ClearEvents();
// Adds an event with string fields (UTF-8) and integer fields.
void Event(const char* pszKind, const std::vector<std::pair<std::string, std::string>>& strings,
           const std::vector<std::pair<std::string, long long>>& numbers = {});

int WorkedFrames();
DWORD Clock();
void SetClock(DWORD nClock);

// Unit-test controls.
void HoldKey(int nCode, bool bDown);
void LoseSurface(); // the visible surface reports itself lost once
void EndSong();     // the playing song reaches its end

struct SCREENVIEW {
    int nW = 0;
    int nH = 0;
    const BYTE* pPixels = nullptr;
};
SCREENVIEW Visible();
SCREENVIEW Screen(int nChainIndex); // 0 visible, 1.. the back screens in flipping order
const PALENTRY* ShownPalette();     // 256 entries
int FlipCount();

// A JSON string literal of UTF-8 text, with quotes and escapes.
std::string JsonQuote(const std::string& s);

// FNV-1a over bytes, for the state dumps.
uint32_t Hash(const void* p, size_t n, uint32_t h = 2166136261u);

} // namespace headless
