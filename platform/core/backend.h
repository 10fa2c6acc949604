// What the shared parts of the platform layer ask of the backend linked into a program.
// Game code never includes this.
#pragma once

#include "../codepage.h"
#include "../types.h"

#include <string>

// Called by PeekMessage before it looks at the queue: turn device events into messages. With
// bMayWait the backend may give the processor back briefly when nothing is waiting.
void BackendPump(int bMayWait);
// A window was created; the real backend opens its device window for it.
void BackendWindowCreated(HWND hWnd);
// A data file could not be found or opened.
void BackendOpenFailed(const char* pszName);
// The program icon "KIPOICON" was asked for.
void BackendSetIcon(const char* pszName);

// A sound effect (wave.cpp keeps its name and finds its file): free what the object holds, load
// the file found at sPath for it (false, with a message, when that fails), play what it loaded.
class CWAVE;
void BackendWaveFree(CWAVE* p);
bool BackendWaveLoad(CWAVE* p, const std::string& sPath, const std::string& sName);
int BackendWavePlay(CWAVE* p);

// Shared helpers implemented in platform/core for every backend.
void QueuePost(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
int QueueEmpty();
HWND MainWindow();
// How often DefWindowProc was called: lets tests see which messages reach it.
long DefWindowProcCalls();
void QueueReset();

// The data file layer: the path on disk for a name as the data writes it ('\' folders, any
// letter case, code-page-949 bytes). Empty when nothing matches.
std::string ResolveDataPath(const char* pszName);
// Forget cached directory listings (after a test writes files).
void ResetDataPathCache();
