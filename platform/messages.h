// Windows, the message queue, message boxes, text formatting and the millisecond clock.
#pragma once

#include "types.h"

#include <cstdarg>
#include <cstddef>

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT MM_MCINOTIFY = 0x03B9;
constexpr UINT WM_USER = 0x0400;

constexpr DWORD WS_POPUP = 0x80000000u;
constexpr int SW_SHOWNORMAL = 1;
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT MB_OK = 0x0000;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    void* hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

// Window class and window.
int RegisterClass(const WNDCLASS* pClass);
HWND CreateWindowEx(DWORD dwExStyle, const char* pszClass, const char* pszTitle, DWORD dwStyle,
                    int x, int y, int w, int h, HWND hParent, void* hMenu, HINSTANCE hInst,
                    void* pParam);
int ShowWindow(HWND hWnd, int nCmdShow);
int UpdateWindow(HWND hWnd);

// Resources of the program itself.
HICON LoadIcon(HINSTANCE hInst, const char* pszName);
HCURSOR LoadArrowCursor();
HCURSOR SetCursor(HCURSOR hCursor);
void* GetBlackBrush();

// The message queue of the one thread.
int PeekMessage(MSG* pMsg, HWND hWnd, UINT nMin, UINT nMax, UINT nRemove);
int GetMessage(MSG* pMsg, HWND hWnd, UINT nMin, UINT nMax); // 0 for WM_QUIT
int TranslateMessage(const MSG* pMsg);
LRESULT DispatchMessage(const MSG* pMsg);
LRESULT SendMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
int PostMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
LRESULT DefWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// A modal box with an OK button. Caption and text are code-page-949 bytes.
int MessageBoxA(HWND hOwner, const char* pszText, const char* pszCaption, UINT nStyle);

// printf-style formatting of %s %d %i %u %x %X %c %% (with flags, width and precision) into a
// buffer of nSize bytes; the result is always terminated and cut to fit. Returns the length.
int wvsprintfA(char* pBuf, size_t nSize, const char* pszFormat, va_list args);
int wnsprintfA(char* pBuf, size_t nSize, const char* pszFormat, ...);
// The fixed-buffer form: bounded to the array it is given.
template <size_t N> int wsprintfA(char (&aBuf)[N], const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int n = wvsprintfA(aBuf, N, pszFormat, args);
    va_end(args);
    return n;
}

// Millisecond clock.
DWORD timeGetTime();

// Frame markers: the game calls TavuFrameStart when a frame passed its pacing and the message
// loop calls TavuFrameEnd after every game frame call. Backends use them for recording, replay
// and the scripted runs of the headless runner.
void TavuFrameStart();
void TavuFrameEnd(int nResult);
