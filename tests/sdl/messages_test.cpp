/*
 * Checks the Windows-style calls that the backend offers over SDL: desktop events arriving as
 * window messages, peeks and clock reads that sleep when polled, and a message box without a
 * display. Window tests push SDL events, pump them, and examine the messages that the fixture
 * collects in log. Tests that could be upset by the desktop's own events start with Open, which
 * empties that log once things are quiet. The timing tests measure in ticks of the backend's
 * clock, which runs slightly faster than milliseconds.
 */
#include "sdl_fixture.h"

#include <chrono>

namespace {

class MessagesTest : public SdlTest {
  protected:
    // The game window, shown and settled: the desktop's own first events (focus, exposure) are
    // handled, waiting until none has come for 150 ms (a loaded machine delivers them late).
    void Open() {
        MakeWindow();
        ASSERT_TRUE(InitDDraw(hWnd, 64, 48, 8, 3));
        // At most 20 rounds, about 3 seconds, so a restless desktop cannot hang the test.
        for (int i = 0; i < 20; ++i) {
            size_t nBefore = log.size();
            PumpFor(150);
            if (log.size() == nBefore)
                break;
        }
        // Activation messages from opening the window would otherwise be counted as the test's
        // own.
        log.clear();
    }
};

void PushWindowEvent(SDL_WindowEventID nEvent) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(sdlbackend::Window());
    e.window.event = nEvent;
    SDL_PushEvent(&e);
}

// Order and repeats are kept: close, paint, destroy filtered for close and destroy gives close,
// destroy, while a second close would stay in the list and fail the comparison.
std::vector<UINT> Sequence(const std::vector<LOGGEDMSG>& log, std::vector<UINT> keep) {
    std::vector<UINT> v;
    for (const auto& m : log)
        if (std::find(keep.begin(), keep.end(), m.nMsg) != keep.end())
            v.push_back(m.nMsg);
    return v;
}

TEST_F(MessagesTest, ClosingTheWindowGoesThroughCloseDestroyAndQuit) {
    MakeWindow();
    ASSERT_TRUE(InitDDraw(hWnd, 64, 48, 8, 3));
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    ASSERT_TRUE(PumpUntil(WM_DESTROY, 1000));
    EXPECT_EQ(Sequence(log, {WM_CLOSE, WM_DESTROY}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    MSG msg{};
    // The filter range holds WM_QUIT alone, so another waiting message cannot satisfy this check.
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "and the quit message";
}

TEST_F(MessagesTest, QuitRequestOfTheDesktopClosesTheWindowToo) {
    MakeWindow();
    ASSERT_TRUE(InitDDraw(hWnd, 64, 48, 8, 3));
    SDL_Event e{};
    // This event names no window, yet must lead to the same messages as closing the window itself.
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    ASSERT_TRUE(PumpUntil(WM_DESTROY, 1000));
    EXPECT_EQ(Sequence(log, {WM_CLOSE, WM_DESTROY}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
}

TEST_F(MessagesTest, FocusChangesReachTheWindowAsActivation) {
    Open();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PumpFor(50);
    std::vector<WPARAM> v;
    for (const auto& m : log)
        if (m.nMsg == WM_ACTIVATEAPP)
            v.push_back(m.wParam);
    EXPECT_EQ(v, (std::vector<WPARAM>{0, 1}));
}

TEST_F(MessagesTest, EmptyPeekGivesTheProcessorBackUntilTheClockMovesOn) {
    Open();
    timeGetTime();
    MSG msg{};
    int nEmpty = 0;
    for (int i = 0; i < 20; ++i) {
        // ClockTicks takes the measure because repeated timeGetTime calls may themselves wait for
        // the next tick, which would hide a peek that does not.
        DWORD nBefore = sdlbackend::ClockTicks();
        if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // A late event of the desktop's: handled like any other.
            GetMessage(&msg, nullptr, 0, 0);
            DispatchMessage(&msg);
            continue;
        }
        ++nEmpty;
        EXPECT_GT(sdlbackend::ClockTicks(), nBefore) << i;
    }
    // Rounds that met a late event checked nothing, so at least 15 of the 20 must have been empty.
    EXPECT_GE(nEmpty, 15);
}

TEST_F(MessagesTest, PeekWithAMessageWaitingReturnsAtOnce) {
    Open();
    timeGetTime();
    PostMessage(hWnd, WM_USER, 0, 0);
    MSG msg{};
    // PM_NOREMOVE leaves the posted message in place, so all 200 peeks find it and none has cause
    // to wait.
    DWORD nBefore = sdlbackend::ClockTicks();
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_LT(sdlbackend::ClockTicks() - nBefore, 150u) << "200 waits would be 200 ticks";
}

TEST_F(MessagesTest, BusyWaitOnTheClockSleepsFromTick) {
    DWORD nFirst = timeGetTime();
    DWORD nLast = nFirst;
    for (int i = 0; i < 20; ++i)
        nLast = timeGetTime();
    EXPECT_GE(nLast - nFirst, 5u) << "every few reads of one tick wait for the next";
}

TEST_F(MessagesTest, BusyWaitInsideAWorkedFrameSleepsToItsSixteenthTick) {
    DWORD nStart = timeGetTime();
    TavuFrameStart();
    int nReads = 0;
    DWORD nNow = nStart;
    // Between frame start and frame end one read may sleep through many ticks. The 48 reads named
    // below would be about three for each of 16 ticks.
    while (static_cast<LONG>(nNow - nStart) < 16) {
        nNow = timeGetTime();
        ++nReads;
    }
    TavuFrameEnd(1);
    EXPECT_LE(nReads, 8) << "one tick at a time would take some 48 reads";
}

TEST_F(MessagesTest, ClockMakesSeventeenTicksInSixteenMilliseconds) {
    timeGetTime();
    // The steady clock is read outside both tick readings, and the real elapsed time is used, so
    // oversleeping does no harm: 320 ms should give 340 ticks, 336 ms 357.
    auto t0 = std::chrono::steady_clock::now();
    DWORD n0 = sdlbackend::ClockTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(320));
    DWORD n1 = sdlbackend::ClockTicks();
    auto t1 = std::chrono::steady_clock::now();
    double fMillis = std::chrono::duration<double, std::milli>(t1 - t0).count();
    EXPECT_NEAR(static_cast<double>(n1 - n0), fMillis * 17 / 16, 3.0);
}

TEST_F(MessagesTest, ClockStartsBelowOneBillionSoSignedComparisonsHold) {
    DWORD n = timeGetTime();
    // A signed 32-bit value turns negative at 2147483648, so a start below one billion leaves over
    // 12 days of ticks before that.
    EXPECT_LT(n, 1000000000u);
}

TEST_F(MessagesTest, MessageBoxWithoutADisplayWritesOnlyToStandardError) {
    // This style runs the test program anew for the child instead of only forking, which matters
    // when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 문제발생 / 다이렉트 드로우 초기화에 실패했습니다
    const char* pszCaption = "\xb9\xae\xc1\xa6\xb9\xdf\xbb\xfd";
    // These bytes are not UTF-8 but the expected pattern is, so the text must be converted on its
    // way out.
    const char* pszText = "\xb4\xd9\xc0\xcc\xb7\xba\xc6\xae \xb5\xe5\xb7\xce\xbf\xec "
                          "\xc3\xca\xb1\xe2\xc8\xad\xbf\xa1 \xbd\xc7\xc6\xd0\xc7\xdf\xbd\xc0"
                          "\xb4\xcf\xb4\xd9";
    // The variables are unset in the child only. Exit code 7 proves that MessageBoxA returned to
    // its caller.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            MessageBoxA(nullptr, pszText, pszCaption, MB_OK);
            exit(7);
        },
        testing::ExitedWithCode(7), "문제발생: 다이렉트 드로우 초기화에 실패했습니다");
}

} // namespace
