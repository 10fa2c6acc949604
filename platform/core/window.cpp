// Window class, the one window and the message queue of the game thread.
#include "backend.h"
#include "../messages.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

// A window handle is the address of one of these records. The procedure and icon are copied from
// the class when the window is created.
struct WINDOWREC {
    std::string sClass;
    std::string sTitle;
    WNDPROC pfnProc = nullptr;
    HICON hIcon = nullptr;
};

struct ICONREC {
    std::string sName;
};

struct CURSORREC {
    int nKind = 0;
};

namespace {

struct ClassRec {
    std::string sName;
    WNDPROC pfnProc = nullptr;
    HICON hIcon = nullptr;
};

std::deque<ClassRec>& Classes() {
    static std::deque<ClassRec> classes;
    return classes;
}
// A deque, because push_back leaves existing elements where they are; a vector could move them and
// break the handles already given out.
std::deque<WINDOWREC>& Windows() {
    static std::deque<WINDOWREC> windows;
    return windows;
}
std::deque<MSG>& Queue() {
    static std::deque<MSG> queue;
    return queue;
}
HWND ghMainWindow = nullptr;
ICONREC gIcon;
CURSORREC gArrow{1};
HCURSOR ghCursor = nullptr;
int gbBlackBrush = 0;
long gnDefProcCalls = 0;

// A range of 0 to 0 means no filter, so it accepts every message; otherwise both ends are
// included.
bool InRange(UINT n, UINT nMin, UINT nMax) {
    return (nMin == 0 && nMax == 0) || (n >= nMin && n <= nMax);
}

} // namespace

int RegisterClass(const WNDCLASS* pClass) {
    if (!pClass || !pClass->lpfnWndProc || !pClass->lpszClassName)
        return 0;
    // A class name can be registered once; a second attempt returns 0 and the first procedure and
    // icon stay.
    for (auto& c : Classes())
        if (c.sName == pClass->lpszClassName)
            return 0;
    Classes().push_back({pClass->lpszClassName, pClass->lpfnWndProc, pClass->hIcon});
    return 1;
}

HWND CreateWindowEx(DWORD, const char* pszClass, const char* pszTitle, DWORD, int, int, int, int,
                    HWND, void*, HINSTANCE, void*) {
    if (!pszClass)
        return nullptr;
    for (auto& c : Classes()) {
        if (c.sName != pszClass)
            continue;
        Windows().push_back({c.sName, pszTitle ? pszTitle : "", c.pfnProc, c.hIcon});
        HWND hWnd = &Windows().back();
        // The first window becomes the main one, and does so before WM_CREATE, so its procedure
        // can already use MainWindow().
        if (!ghMainWindow)
            ghMainWindow = hWnd;
        BackendWindowCreated(hWnd);
        // Called directly rather than queued, so the procedure runs before the caller has the
        // handle. Its result is ignored.
        c.pfnProc(hWnd, WM_CREATE, 0, 0);
        return hWnd;
    }
    return nullptr;
}

int ShowWindow(HWND, int) {
    return 1;
}
int UpdateWindow(HWND) {
    return 1;
}

// There is a single icon record: a second call replaces the name and returns the same handle.
HICON LoadIcon(HINSTANCE, const char* pszName) {
    gIcon.sName = pszName ? pszName : "";
    BackendSetIcon(gIcon.sName.c_str());
    return &gIcon;
}
HCURSOR LoadArrowCursor() {
    return &gArrow;
}
HCURSOR SetCursor(HCURSOR hCursor) {
    HCURSOR hOld = ghCursor;
    ghCursor = hCursor;
    return hOld;
}
void* GetBlackBrush() {
    return &gbBlackBrush;
}

void QueuePost(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    Queue().push_back({hWnd, nMsg, wParam, lParam, 0});
}
int QueueEmpty() {
    return Queue().empty();
}
HWND MainWindow() {
    return ghMainWindow;
}
// Clearing the window records ends the life of every handle given out, so ghMainWindow is nulled
// with them and callers must drop their own copies.
void QueueReset() {
    Queue().clear();
    Windows().clear();
    Classes().clear();
    ghMainWindow = nullptr;
    ghCursor = nullptr;
}

// Takes the oldest message in the range, whatever window it is for. The backend is pumped first,
// so anything it posts there is seen by this search.
int PeekMessage(MSG* pMsg, HWND, UINT nMin, UINT nMax, UINT nRemove) {
    BackendPump(1);
    for (auto it = Queue().begin(); it != Queue().end(); ++it) {
        if (!InRange(it->message, nMin, nMax))
            continue;
        if (pMsg)
            *pMsg = *it;
        // The erase invalidates the iterator, so the loop must be left straight after it. Without
        // PM_REMOVE the same message is found again next time.
        if (nRemove & PM_REMOVE)
            Queue().erase(it);
        return 1;
    }
    return 0;
}

// Repeats until a message in the range turns up. pMsg must not be null here, although PeekMessage
// accepts that, because the return value is read from it.
int GetMessage(MSG* pMsg, HWND hWnd, UINT nMin, UINT nMax) {
    while (!PeekMessage(pMsg, hWnd, nMin, nMax, PM_REMOVE)) {
    }
    return pMsg->message != WM_QUIT;
}

int TranslateMessage(const MSG*) {
    return 0;
}

// Messages posted without a window, such as the one from PostQuitMessage, reach no procedure and
// give 0.
LRESULT DispatchMessage(const MSG* pMsg) {
    if (!pMsg || !pMsg->hwnd || !pMsg->hwnd->pfnProc)
        return 0;
    return pMsg->hwnd->pfnProc(pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam);
}

// Bypasses the queue: the procedure has finished by the time this returns, ahead of any message
// still waiting.
LRESULT SendMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (!hWnd || !hWnd->pfnProc)
        return 0;
    return hWnd->pfnProc(hWnd, nMsg, wParam, lParam);
}

int PostMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    QueuePost(hWnd, nMsg, wParam, lParam);
    return 1;
}

void PostQuitMessage(int nExitCode) {
    QueuePost(nullptr, WM_QUIT, nExitCode, 0);
}

long DefWindowProcCalls() {
    return gnDefProcCalls;
}

LRESULT DefWindowProc(HWND, UINT nMsg, WPARAM, LPARAM) {
    ++gnDefProcCalls;
    if (nMsg == WM_CLOSE) {
        // Closing the window ends the game the way its own end does.
        SendMessage(ghMainWindow, WM_DESTROY, 0, 0);
    }
    return 0;
}

int wvsprintfA(char* pBuf, size_t nSize, const char* pszFormat, va_list args) {
    if (!pBuf || nSize == 0)
        return 0;
    if (!pszFormat) {
        pBuf[0] = 0;
        return 0;
    }
    int n = vsnprintf(pBuf, nSize, pszFormat, args);
    if (n < 0) {
        pBuf[0] = 0;
        return 0;
    }
    // vsnprintf returns the length the whole text needed, so a value of nSize or more means it was
    // cut.
    if (static_cast<size_t>(n) >= nSize) {
        // Never leave half of a double-byte character at the cut.
        size_t nLen = nSize - 1;
        // Characters are stepped over from the start, since a trail byte can look like a lead byte
        // when seen alone. With nSize 4 and two double-byte characters, nLen is 3: i goes to 2,
        // the next character would need 4, and the text ends at 2.
        size_t i = 0;
        while (i < nLen) {
            unsigned char c = static_cast<unsigned char>(pBuf[i]);
            size_t nChar = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
            if (i + nChar > nLen)
                break;
            i += nChar;
        }
        pBuf[i] = 0;
        return static_cast<int>(i);
    }
    return n;
}

int wnsprintfA(char* pBuf, size_t nSize, const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int n = wvsprintfA(pBuf, nSize, pszFormat, args);
    va_end(args);
    return n;
}
