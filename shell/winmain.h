// The program's entry and message loop.
#pragma once

#include "../platform/tavu.h"

typedef LRESULT (*MSGHANDLER)(HWND, UINT, WPARAM, LPARAM);
extern MSGHANDLER gafnMsg[1024];

int WinMain(HINSTANCE hInst, HINSTANCE hPrev, const char* pszCmdLine, int nCmdShow);
int InitApp(const char* pszCmdLine);
// Returns 0 when the class, window or game could not be set up, otherwise the wParam of WM_QUIT,
// which OnDestroy also makes 0.
int RunApp(const char* pszName, HICON hIcon);
LRESULT WndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
int GameIdle();
int CreateGame();
void DeleteGame();
