/*
 * Sends made-up key events through SDL's queue and the backend, then compares the DIK codes that a
 * worked frame sees as held with the expected list. Key pushes an event and pumps it at once,
 * while Deliver only pushes, leaving NextFrame's peek loop to find it as in play. Key state is
 * taken when a frame starts, so a test sends its events first and calls Frame or NextFrame after.
 * Expected lists stand in ascending DIK order, not in the order of pressing.
 */
#include "sdl_fixture.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

class KeyboardTest : public SdlTest {
  protected:
    // The window comes first because the drawing and keyboard setup both take its handle. A failed
    // assertion here keeps the test body from running.
    void SetUp() override {
        SdlTest::SetUp();
        MakeWindow();
        ASSERT_TRUE(InitDDraw(hWnd, 64, 48, 8, 3));
        ASSERT_TRUE(InitDInput(nullptr));
        ASSERT_TRUE(InstallKeyboard(hWnd, 16));
    }
    void TearDown() override {
        CloseDInput();
        SdlTest::TearDown();
    }
    // SDL_PushEvent returns 1 only when the event was queued, so a filtered or refused event fails
    // here and not as a puzzling empty frame. The assertion leaves this helper alone; the calling
    // test goes on.
    void Key(SDL_Scancode nScan, bool bDown) {
        SDL_Event e{};
        e.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(sdlbackend::Window());
        e.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = nScan;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        BackendPump(0);
    }
    // As the desktop delivers a key: into SDL's queue, for the loop to find.
    static void Deliver(SDL_Scancode nScan, bool bDown) {
        // No pumping and no assertion here: the tap thread calls this while the main thread runs
        // the message loop, and SDL_PushEvent may be called from another thread.
        SDL_Event e{};
        e.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(sdlbackend::Window());
        e.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = nScan;
        SDL_PushEvent(&e);
    }
    // The game's loop up to its next worked frame: peek (taking and dispatching what comes) until
    // the clock passes the last frame's reading plus 16, then a frame that reads the keys.
    std::vector<int> NextFrame(DWORD& nLast) {
        MSG msg{};
        for (;;) {
            // The peek leaves the message in the queue, so the GetMessage that follows has one to
            // take and does not block. The clock is checked after each message, so a stream of
            // them cannot hold up the frame.
            if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                GetMessage(&msg, nullptr, 0, 0);
                DispatchMessage(&msg);
            }
            DWORD nNow = timeGetTime();
            // With a last reading of 100, a reading of 116 still waits and 117 starts the frame.
            // The signed difference stays right when the 32-bit clock wraps.
            if (static_cast<LONG>(nNow - nLast) > 16) {
                nLast = nNow;
                return Frame();
            }
        }
    }
};

struct KEYCASE {
    SDL_Scancode nScan;
    int nDik;
};

// The keys the game reads, as a player presses them.
const KEYCASE kaGameKeys[] = {
    {SDL_SCANCODE_UP, DIK_UP},
    {SDL_SCANCODE_DOWN, DIK_DOWN},
    {SDL_SCANCODE_LEFT, DIK_LEFT},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2},
    {SDL_SCANCODE_KP_3, DIK_NUMPAD3},
    {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5},
    {SDL_SCANCODE_KP_6, DIK_NUMPAD6},
    {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
    {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
    {SDL_SCANCODE_RETURN, DIK_RETURN},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
    {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_TAB, DIK_TAB},
    {SDL_SCANCODE_END, DIK_END},
    {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
    {SDL_SCANCODE_LALT, DIK_LMENU},
    {SDL_SCANCODE_LGUI, DIK_LWIN},
    {SDL_SCANCODE_A, DIK_A},
    {SDL_SCANCODE_C, DIK_C},
    {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_S, DIK_S},
    {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_Z, DIK_Z},
};

TEST_F(KeyboardTest, EveryKeyTheGameReadsArrivesUnderItsScanCode) {
    for (const KEYCASE& k : kaGameKeys) {
        Key(k.nScan, true);
        // Comparing the whole list also catches a second code reported for the same key.
        EXPECT_EQ(Frame(), std::vector<int>{k.nDik}) << SDL_GetScancodeName(k.nScan);
        Key(k.nScan, false);
        EXPECT_TRUE(Frame().empty()) << SDL_GetScancodeName(k.nScan);
    }
}

TEST_F(KeyboardTest, EveryLetterHasItsScanCode) {
    // DIK codes follow the rows of the keyboard, not the alphabet, so they need a table; SDL's
    // letter scancodes are consecutive and can be counted up from A.
    const int aLetters[26] = {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I,
                              DIK_J, DIK_K, DIK_L, DIK_M, DIK_N, DIK_O, DIK_P, DIK_Q, DIK_R,
                              DIK_S, DIK_T, DIK_U, DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z};
    for (int i = 0; i < 26; ++i) {
        SDL_Scancode nScan = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i);
        Key(nScan, true);
        EXPECT_EQ(Frame(), std::vector<int>{aLetters[i]}) << char('A' + i);
        Key(nScan, false);
    }
}

TEST_F(KeyboardTest, HeldKeysStayHeldUntilLetGo) {
    Key(SDL_SCANCODE_RIGHT, true);
    Key(SDL_SCANCODE_LCTRL, true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Frame(), (std::vector<int>{DIK_LCONTROL, DIK_RIGHT})) << i;
    Key(SDL_SCANCODE_LCTRL, false);
    EXPECT_EQ(Frame(), std::vector<int>{DIK_RIGHT});
}

TEST_F(KeyboardTest, TapBetweenTwoFramesIsHeldForOneFrame) {
    // This frame gives the tap a frame before it. Press and release are then both handled before
    // the next frame reads the keys, so the press must be remembered past its own release.
    Frame();
    Key(SDL_SCANCODE_SPACE, true);
    Key(SDL_SCANCODE_SPACE, false);
    EXPECT_EQ(Frame(), std::vector<int>{DIK_SPACE});
    EXPECT_TRUE(Frame().empty());
}

TEST_F(KeyboardTest, KeysAreTakenAtTheStartOfEachWorkedFrame) {
    TavuFrameStart();
    Key(SDL_SCANCODE_RETURN, true);
    // The key is already pumped, yet this second read within the frame must not pick it up; it
    // shows only once the frame has ended and another begins.
    GetKeyState();
    EXPECT_EQ(gabKey[DIK_RETURN], 0) << "a key read later in the same frame sees the same state";
    TavuFrameEnd(1);
    EXPECT_EQ(Frame(), std::vector<int>{DIK_RETURN});
}

TEST_F(KeyboardTest, KeysThatComeWhileTheLoopWaitsCountForTheNextFrame) {
    DWORD nLast = timeGetTime();
    NextFrame(nLast);
    // The second call leaves a fresh reading in nLast, so the next wait is a full one of 17 ticks,
    // about 16 ms, and a tap after 6 ms falls inside it.
    NextFrame(nLast);
    // One key pressed as the frame ends, one tapped while the loop waits for the next frame.
    Deliver(SDL_SCANCODE_RIGHT, true);
    std::thread tap([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(6));
        Deliver(SDL_SCANCODE_SPACE, true);
        Deliver(SDL_SCANCODE_SPACE, false);
    });
    std::vector<int> held = NextFrame(nLast);
    tap.join();
    EXPECT_EQ(held, (std::vector<int>{DIK_SPACE, DIK_RIGHT}));
    EXPECT_EQ(NextFrame(nLast), std::vector<int>{DIK_RIGHT});
    Deliver(SDL_SCANCODE_RIGHT, false);
    EXPECT_TRUE(NextFrame(nLast).empty());
}

TEST_F(KeyboardTest, LosingFocusLetsGoOfEveryKey) {
    Key(SDL_SCANCODE_UP, true);
    ASSERT_EQ(Frame(), std::vector<int>{DIK_UP});
    // No key-up is sent, so only the loss of focus can empty the next frame. The assertion above
    // proves that the key was held before.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(sdlbackend::Window());
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    BackendPump(0);
    EXPECT_TRUE(Frame().empty());
}

TEST_F(KeyboardTest, KeysOutsideTheTableAreNotSeen) {
    for (SDL_Scancode nScan : {SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_F11, SDL_SCANCODE_PRINTSCREEN,
                               SDL_SCANCODE_MENU, SDL_SCANCODE_NUMLOCKCLEAR}) {
        Key(nScan, true);
        EXPECT_TRUE(Frame().empty()) << SDL_GetScancodeName(nScan);
        Key(nScan, false);
    }
}

} // namespace
