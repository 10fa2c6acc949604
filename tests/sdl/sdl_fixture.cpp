/*
 * Gives each test a freshly reset backend whose settings, sound file and cache lie in the test's
 * own folder, and clears it away afterwards. The window made by MakeWindow hands its messages to
 * LoggingProc, which appends them to the shared log. The pump functions dispatch what is queued,
 * and Count and Notifications read the log, so a queued message shows up there once it has been
 * dispatched. Environment variables are set before each Reset, which makes the backend read them
 * again.
 */
#include "sdl_fixture.h"

#include <chrono>
#include <cstdlib>
#include <fstream>

std::vector<LOGGEDMSG> SdlTest::log;

namespace {

constexpr const char* kapszSettings[] = {"QUILLOBAR_WINDOW", "QUILLOBAR_RECORD", "QUILLOBAR_REPLAY",
                                         "QUILLOBAR_SOUNDFONT"};

// The thread is logged so that a test can tell on which one a message was handled.
LRESULT LoggingProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    SdlTest::log.push_back({nMsg, wParam, std::this_thread::get_id()});
    if (nMsg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

} // namespace

int Lines(const std::string& s, const std::string& sStart) {
    int n = 0;
    for (size_t i = 0; i < s.size();) {
        // The text may lack a final newline; its last line then ends at the end of the text and is
        // still counted.
        size_t j = s.find('\n', i);
        if (j == std::string::npos)
            j = s.size();
        n += s.compare(i, sStart.size(), sStart) == 0;
        i = j + 1;
    }
    return n;
}

void SdlTest::SetUp() {
    for (const char* p : kapszSettings)
        unsetenv(p);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // No settings file but the test's own.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    // Songs rendered in the background go to the test's own cache folder.
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", AudioFile().c_str(), 1);
    sdlbackend::Reset();
    QueueReset();
    log.clear();
}

void SdlTest::TearDown() {
    // The palette came from lpDD, so it is released before CloseDDraw.
    ReleasePalette();
    CloseDSound();
    CloseDDraw();
    sdlbackend::Reset();
    QueueReset();
    for (const char* p : kapszSettings)
        unsetenv(p);
    if (const char* psz = getenv("QUILL_SDL_TEST_CACHE"))
        setenv("XDG_CACHE_HOME", psz, 1);
}

void SdlTest::ShowPalette() {
    ASSERT_EQ(lpDD->CreatePalette(DDPCAPS_8BIT, aPal, &pPal, nullptr), DD_OK);
    ASSERT_TRUE(SetPalette(pPal));
}

void SdlTest::ReleasePalette() {
    if (pPal)
        pPal->Release();
    // Cleared so that the call in TearDown does nothing after a test's own release.
    pPal = nullptr;
}

void SdlTest::Setting(const char* pszName, const std::string& sValue) {
    setenv(pszName, sValue.c_str(), 1);
    sdlbackend::Reset();
}

HWND SdlTest::MakeWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = "Quillobar";
    EXPECT_TRUE(RegisterClass(&wc));
    hWnd = CreateWindowEx(0, "Quillobar", "Quillobar", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                          nullptr, nullptr);
    EXPECT_NE(hWnd, nullptr);
    return hWnd;
}

void SdlTest::PumpFor(int nMillis) {
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMillis);
    MSG msg{};
    while (std::chrono::steady_clock::now() < tEnd) {
        // The peek leaves the message in the queue, so GetMessage is called just when one is there
        // and does not block past the time limit.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            GetMessage(&msg, nullptr, 0, 0);
            DispatchMessage(&msg);
        }
    }
}

bool SdlTest::PumpUntil(UINT nMsg, int nMillis) {
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMillis);
    // A message logged before the call does not count, only one dispatched during it.
    int nBefore = Count(nMsg);
    MSG msg{};
    while (std::chrono::steady_clock::now() < tEnd) {
        if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            GetMessage(&msg, nullptr, 0, 0);
            DispatchMessage(&msg);
            if (Count(nMsg) > nBefore)
                return true;
        }
    }
    return false;
}

int SdlTest::Count(UINT nMsg) const {
    int n = 0;
    for (const auto& m : log)
        n += m.nMsg == nMsg;
    return n;
}

// The braces run in a child process, so the setting does not reach this one; a backend that
// accepts the file gets to exit(0) and fails the expectation. pszMessage is matched as a regular
// expression.
void SdlTest::ExpectReplayRefused(const BADREPLAY& c) {
    std::ofstream(dir / "replay.txt") << c.pszText;
    EXPECT_EXIT(
        {
            Setting("QUILLOBAR_REPLAY", dir / "replay.txt");
            sdlbackend::Replaying();
            exit(0);
        },
        testing::ExitedWithCode(2), c.pszMessage)
        << c.pszText;
}

std::vector<WPARAM> SdlTest::Notifications() const {
    std::vector<WPARAM> v;
    for (const auto& m : log)
        if (m.nMsg == MM_MCINOTIFY)
            v.push_back(m.wParam);
    return v;
}

std::vector<int> SdlTest::Frame() {
    TavuFrameStart();
    GetKeyState();
    TavuFrameEnd(1);
    std::vector<int> held;
    for (int i = 0; i < 256; ++i)
        if (gabKey[i])
            held.push_back(i);
    return held;
}

void MakePalette(PALENTRY* a) {
    for (int i = 0; i < 256; ++i)
        a[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    a[0] = {0, 0, 0, 0};
    a[1] = {255, 0, 0, 0};
    a[2] = {0, 255, 0, 0};
    a[3] = {0, 0, 255, 0};
}
