// Script operations before the script engine arrives: every run fails quietly.
#include "../shell/game.h"
#include "kwi.h"
#include "script.h"

#include <cstdarg>

// Lets the game run with no script engine: loading and running return 0, look-ups return -1 or
// null, and Dispatch returns 1. The error box and the two entry-name builders do real work.
CKWI::CKWI() : pEntry(nullptr), pPool(nullptr), nCount(0) {}
CKWI::~CKWI() {}
int CKWI::Load(const char*) { return 0; }
int CKWI::Find(const char*) const { return -1; }
KWIENTRY* CKWI::GetItem(int) const { return nullptr; }

int CGAME::LoadKeywords(const char*) { return 0; }
int CGAME::RunScript(const char*, const char*) { return 0; }
int CGAME::Dispatch(CSCRIPT*, int, int, int, int) { return 1; }
void CGAME::ScriptError(const char* pszFormat, ...) {
    char szText[256];
    va_list args;
    va_start(args, pszFormat);
    wvsprintfA(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    MessageBoxA(ghWnd, szText, "\xBD\xBA\xC5\xA9\xB8\xB3\xC6\xAE \xBF\xA1\xB7\xAF", MB_OK);
}
// The result is the shared szScriptName, so the next EntryName or EntryNameNum call overwrites it.
char* CGAME::EntryName(const char* pszText) {
    wsprintfA(szScriptName, "%s.%s", pszStage, pszText);
    return szScriptName;
}
char* CGAME::EntryNameNum(int nNumber) {
    wsprintfA(szScriptName, "%s.%d", pszStage, nNumber);
    return szScriptName;
}
