/*
 * Runs WinMain from start to exit in a headless setting, then checks the exit code, the game
 * object's lifetime, message routing and the restarting of songs. A frame hook or a frame limit
 * brings each run to its end, since WinMain returns only after that. Hooks act on the live game
 * through gpGame, and the event log shows afterwards which songs were played or replayed. Two
 * tests go on to call WndProc directly with the ghWnd left by the finished run.
 */
#include "platform/core/backend.h"
#include "shell/winmain.h"
#include "support/minimal_game.h"
#include "support/script_fixture.h"
#include "support/game_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <memory>
#include <unistd.h>

namespace {

// Each test runs the whole program in a minimal data folder of its own.
class WinMainTest : public MinimalGameTest {};

// Counts events that contain the text, not matches, so an event holding it twice adds one.
int CountEvents(const std::string& sNeedle) {
    int n = 0;
    for (const auto& e : headless::Events())
        if (e.find(sNeedle) != std::string::npos)
            ++n;
    return n;
}

TEST_F(WinMainTest, FrameReturningZeroEndsThroughDestroyAndQuitWithExitCodeZero) {
    int nLastFrame = 0;
    bool bGameGoneAfterEnd = false;
    headless::SetFrameHook([&](int nFrame, int nResult) {
        nLastFrame = nFrame;
        // The hook receives the frame's result, so it runs after the frame: what is set in frame 3
        // is first seen by frame 4, which returns 0 and is the last.
        if (nFrame == 3) {
            gpGame->bPlay = 1;
            gpGame->bStageEnd = END_GAME;
        }
        // True means the game object still exists at this point.
        if (nResult == 0)
            bGameGoneAfterEnd = gpGame != nullptr;
    });
    int nExit = WinMain(nullptr, nullptr, "", 1);
    EXPECT_EQ(nExit, 0);
    EXPECT_EQ(nLastFrame, 4);
    EXPECT_TRUE(bGameGoneAfterEnd); // still there while the frame returns
    EXPECT_EQ(gpGame, nullptr);     // freed by DeleteGame before WinMain returned
}

TEST_F(WinMainTest, MessagesFromOneThousandTwentyFourOnGoToTheDefaultProcedure) {
    headless::SetFrameLimit(1);
    ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    HWND hWnd = ghWnd;
    ASSERT_NE(hWnd, nullptr);
    for (UINT nMsg : {1024u, 1025u, 0xC123u, 0xFFFFu}) {
        long nBefore = DefWindowProcCalls();
        EXPECT_EQ(WndProc(hWnd, nMsg, 1, 2), 0);
        EXPECT_EQ(DefWindowProcCalls(), nBefore + 1) << nMsg;
    }
    // Below 1024 the table decides: its own handlers do not forward.
    long nBefore = DefWindowProcCalls();
    WndProc(hWnd, WM_CREATE, 0, 0);
    WndProc(hWnd, WM_SETCURSOR, 0, 0);
    EXPECT_EQ(DefWindowProcCalls(), nBefore);
    // 1023 lies below the limit and still raises the count, so forwarding is not confined to the
    // high numbers.
    WndProc(hWnd, 1023, 0, 0);
    EXPECT_EQ(DefWindowProcCalls(), nBefore + 1);
}

TEST_F(WinMainTest, SongCutWhileSkipIsSetIsSwallowedAndTheNextEndReplays) {
    dir.Write("a.mid", "MThd");
    dir.Write("b.mid", "MThd");
    headless::SetFrameHook([&](int nFrame, int) {
        CGAME* g = gpGame;
        switch (nFrame) {
        // The flag goes up before Play, because Play cuts the running song and the notification of
        // that cut must find it set.
        case 1:
            g->bMidiSkip = 1;
            g->pMidi->Play("a.mid", ghWnd);
            break;
        case 2:
            // A new song replaces the first: its stop notification must be swallowed.
            g->bMidiSkip = 1;
            g->pMidi->Play("b.mid", ghWnd);
            break;
        case 3:
            headless::EndSong();
            break;
        case 4:
            g->bPlay = 1;
            g->bStageEnd = END_GAME;
            break;
        }
    });
    ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_EQ(CountEvents("\"op\":\"play\",\"name\":\"Open.Mid\""), 1);
    EXPECT_EQ(CountEvents("\"op\":\"play\",\"name\":\"a.mid\""), 1);
    EXPECT_EQ(CountEvents("\"op\":\"play\",\"name\":\"b.mid\""), 1);
    EXPECT_EQ(CountEvents("\"op\":\"replay\",\"name\":\"a.mid\""), 0);
    EXPECT_EQ(CountEvents("\"op\":\"replay\",\"name\":\"b.mid\""), 1);
}

TEST_F(WinMainTest, NotificationWithSkipSetClearsTheFlagAndReplaysNothing) {
    headless::SetFrameLimit(1);
    ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    dir.Write("song.mid", "MThd");
    // The game is a local object, so gpGame must be cleared before the test returns or it would
    // point at a dead object.
    CGAME game;
    game.pMidi = new CMIDI;
    gpGame = &game;
    game.pMidi->Play("song.mid", ghWnd);
    game.bMidiSkip = 1;
    // The first notification uses up the flag, the second finds it clear and replays, and the
    // third follows Stop and leaves the total at 1.
    WndProc(ghWnd, MM_MCINOTIFY, 1, 0);
    EXPECT_EQ(game.bMidiSkip, 0);
    EXPECT_EQ(CountEvents("\"op\":\"replay\""), 0);
    WndProc(ghWnd, MM_MCINOTIFY, 1, 0);
    EXPECT_EQ(CountEvents("\"op\":\"replay\""), 1);
    game.pMidi->Stop();
    WndProc(ghWnd, MM_MCINOTIFY, 1, 0);
    EXPECT_EQ(CountEvents("\"op\":\"replay\""), 1) << "no song to restart after Stop";
    gpGame = nullptr;
    // Without a game object the notification is ignored.
    EXPECT_EQ(WndProc(ghWnd, MM_MCINOTIFY, 1, 0), 0);
    game.Close();
}

} // namespace
