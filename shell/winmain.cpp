// The program's entry, the window procedure with its handler table, and the message loop.
#include "winmain.h"

#include "game.h"

// Indexed directly by message number. WinMain fills it before RunApp creates the window, because
// messages reach WndProc while CreateWindowEx is still running, and a null entry would be called
// there.
MSGHANDLER gafnMsg[1024];

namespace {

LRESULT DefMsg(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

LRESULT OnCreate(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

LRESULT OnDestroy(HWND, UINT, WPARAM, LPARAM) {
    PostQuitMessage(0);
    return 0;
}

LRESULT OnSetCursor(HWND, UINT, WPARAM, LPARAM) {
    // The window class has an arrow cursor, which DefWindowProc would set again on this message;
    // handling it here keeps the pointer hidden over the window.
    SetCursor(nullptr);
    return 0;
}

LRESULT OnMciNotify(HWND, UINT, WPARAM, LPARAM) {
    if (gpGame)
        gpGame->ReplayMusic();
    return 0;
}

} // namespace

LRESULT WndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    // Messages from 1024 (WM_USER) up have no entry and bypass the table; nMsg is unsigned and
    // needs no lower check.
    if (nMsg >= 1024)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    return gafnMsg[nMsg](hWnd, nMsg, wParam, lParam);
}

int GameIdle() {
    int nResult = gpGame ? gpGame->Frame() : 1;
    TavuFrameEnd(nResult);
    // SendMessage runs OnDestroy before it returns, so the quit is already posted when RunApp next
    // looks at the queue. GameIdle returns 1 even then; the loop ends through GetMessage.
    if (nResult == 0)
        SendMessage(ghWnd, WM_DESTROY, 0, 0);
    return 1;
}

int CreateGame() {
    gpGame = new CGAME;
    if (gpGame->Start())
        return 1;
    // A failed start is undone here, and the null pointer makes the later DeleteGame in WinMain do
    // nothing.
    gpGame->Close();
    delete gpGame;
    gpGame = nullptr;
    return 0;
}

void DeleteGame() {
    if (!gpGame)
        return;
    gpGame->Close();
    delete gpGame;
    gpGame = nullptr;
}

int RunApp(const char* pszName, HICON hIcon) {
    WNDCLASS wc;
    wc.style = 0;
    wc.lpfnWndProc = WndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = ghInst;
    wc.hIcon = hIcon;
    wc.hCursor = LoadArrowCursor();
    wc.hbrBackground = GetBlackBrush();
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = pszName;
    if (!RegisterClass(&wc))
        return 0;
    ghWnd = CreateWindowEx(0, pszName, pszName, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, ghInst,
                           nullptr);
    if (!ghWnd)
        return 0;
    ShowWindow(ghWnd, gnCmdShow);
    UpdateWindow(ghWnd);
    if (!CreateGame())
        return 0;
    MSG msg{};
    for (;;) {
        // PM_NOREMOVE only looks, so GetMessage, which would wait on an empty queue, is called
        // just when something is there. One message at most is handled between two frames.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!GetMessage(&msg, nullptr, 0, 0))
                break;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (!GameIdle())
            break;
    }
    return static_cast<int>(msg.wParam);
}

int InitApp(const char*) {
    gafnMsg[WM_CREATE] = OnCreate;
    gafnMsg[WM_DESTROY] = OnDestroy;
    gafnMsg[MM_MCINOTIFY] = OnMciNotify;
    gafnMsg[WM_SETCURSOR] = OnSetCursor;
    HICON hIcon = LoadIcon(ghInst, "KIPOICON");
    return RunApp("Quillobar", hIcon);
}

int WinMain(HINSTANCE hInst, HINSTANCE, const char* pszCmdLine, int nCmdShow) {
    ghInst = hInst;
    gnCmdShow = nCmdShow;
    // Must come before InitApp, which overwrites single entries; filling the table afterwards
    // would erase its handlers.
    for (auto& fn : gafnMsg)
        fn = DefMsg;
    gafnMsg[WM_DESTROY] = OnDestroy;
    int nResult = InitApp(pszCmdLine);
    DeleteGame();
    return nResult;
}
